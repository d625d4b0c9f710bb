/*
 * Answers questions about packages from dpkg's plain text files. Installed versions come from one
 * pass over the status file, which gathers the fields of a stanza and judges them at its end. The
 * owner of a file is found by searching the .list files in name order until one has the path. The
 * constructor fixes both locations below the system root; nothing is kept between calls, so each
 * call reads the files again.
 */
#include "log/sources/pc/linux/cdpkgdatabase.h"

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/csystemroot.h"

#include <QDir>
#include <QSet>

namespace {

// The folders that merged /usr makes links into /usr.
constexpr const char* mergedFolders[] = {"/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/",
                                         "/libx32/"};

// An absent field and an empty one both give an empty array.
QByteArray fieldValue(const QByteArray& line, const QByteArray& field)
{
    return line.startsWith(field) ? line.mid(field.size()).trimmed() : QByteArray();
}

// The names the file may have in a file list: with merged /usr, /lib/x and /usr/lib/x are one.
QSet<QByteArray> spellingsOf(const QStringList& systemPaths)
{
    QSet<QByteArray> spellings;
    for (const QString& systemPath : systemPaths) {
        // The lists are compared byte for byte, so the path is first freed of doubled slashes and
        // "..".
        const QByteArray path = QDir::cleanPath(systemPath).toUtf8();
        spellings.insert(path);
        // The closing slash in each folder name keeps "/lib/" from matching "/lib64/x". For
        // "/lib/a.so" this adds "/usr/lib/a.so"; for "/usr/lib/a.so", mid(4) cuts off "/usr" and
        // adds "/lib/a.so".
        for (const char* folder : mergedFolders) {
            const QByteArray plain(folder);
            const QByteArray usr = QByteArray("/usr") + plain;
            if (path.startsWith(plain))
                spellings.insert(QByteArray("/usr") + path);
            else if (path.startsWith(usr))
                spellings.insert(path.mid(4));
        }
    }
    return spellings;
}

} // namespace

CDpkgDatabase::CDpkgDatabase(const CSystemRoot& system)
    : m_statusPath(system.filePath(QStringLiteral("/var/lib/dpkg/status")))
    , m_infoFolder(system.filePath(QStringLiteral("/var/lib/dpkg/info")))
{
}

bool CDpkgDatabase::isReadable() const
{
    // Opening checks the file's type and size; no line is read.
    CBoundedFile file(m_statusPath, MaxStatusBytes, MaxStatusLineBytes);
    return file.open();
}

QHash<QString, QString> CDpkgDatabase::installedVersions(const QStringList& packages) const
{
    QHash<QString, QString> versions;
    const QSet<QString> wanted(packages.begin(), packages.end());
    CBoundedFile file(m_statusPath, MaxStatusBytes, MaxStatusLineBytes);
    if (!file.open() || wanted.isEmpty())
        return versions;

    QByteArray package;
    QByteArray version;
    bool installed = false;
    // Judged only when the stanza is complete, so the order of its fields does not matter. All
    // three variables are reset, or a stanza without a version would take over the one before it.
    const auto endOfStanza = [&] {
        if (installed && !package.isEmpty() && !version.isEmpty()) {
            const QString name = QString::fromUtf8(package);
            // The first installed entry of a name is kept; later ones, such as another
            // architecture's, do not replace it.
            if (wanted.contains(name) && !versions.contains(name))
                versions.insert(name, QString::fromUtf8(version));
        }
        package.clear();
        version.clear();
        installed = false;
    };
    QByteArray line;
    for (CBoundedFile::LineResult result; (result = file.readLine(line)) != CBoundedFile::End;) {
        if (result != CBoundedFile::Line)
            continue;
        // The field names are looked for at the very start of the untrimmed line, so an indented
        // continuation line that mentions "Version:" is not taken for the field.
        if (line.trimmed().isEmpty()) {
            endOfStanza();
        } else if (line.startsWith("Package:")) {
            package = fieldValue(line, "Package:");
        } else if (line.startsWith("Version:")) {
            version = fieldValue(line, "Version:");
        } else if (line.startsWith("Status:")) {
            // "want flag status": only a package in the state "installed" is installed.
            const QList<QByteArray> words = fieldValue(line, "Status:").split(' ');
            // "install ok installed" counts; "deinstall ok config-files", a removed package whose
            // settings remain, does not.
            installed = words.size() == 3 && words.at(2) == "installed";
        }
    }
    // The last stanza need not be followed by a blank line. After one this call does nothing, as
    // the variables are empty.
    endOfStanza();
    // Half a database could name the wrong version of a package listed twice.
    if (file.status() != CBoundedFile::Ok)
        versions.clear();
    return versions;
}

QString CDpkgDatabase::owner(const QStringList& systemPaths) const
{
    const QSet<QByteArray> spellings = spellingsOf(systemPaths);
    const QStringList lists =
        QDir(m_infoFolder).entryList({QStringLiteral("*.list")}, QDir::Files, QDir::Name);
    int seen = 0;
    for (const QString& name : lists) {
        if (++seen > MaxListFiles)
            break;
        CBoundedFile file(m_infoFolder + QLatin1Char('/') + name, MaxListBytes);
        if (!file.open())
            continue;
        QByteArray line;
        for (CBoundedFile::LineResult result;
             (result = file.readLine(line)) != CBoundedFile::End;) {
            // The whole line has to equal one of the spellings. When several packages list the
            // path, the first list by name decides.
            if (result == CBoundedFile::Line && spellings.contains(line)) {
                // "libmtp9:amd64.list" belongs to the package libmtp9.
                QString package = name.chopped(5);
                return package.section(QLatin1Char(':'), 0, 0);
            }
        }
    }
    return QString();
}
