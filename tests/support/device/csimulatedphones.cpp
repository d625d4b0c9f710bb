/*
 * Keeps a directory tree in which every folder under "phones" stands for a phone, and points
 * environment variables at it and at a registry file naming the library to load. Phones come and
 * go by a single rename: they are built under a staging name and moved to "gone" before deletion,
 * so a reader of the folder does not meet a half-made one. The destructor puts the environment
 * back.
 */
#include "csimulatedphones.h"

#include "testdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

CSimulatedPhones::CSimulatedPhones()
{
    const QDir root(m_dir.path());
    m_valid = m_dir.isValid() && root.mkpath(QStringLiteral("phones")) &&
              root.mkpath(QStringLiteral("events")) && root.mkpath(QStringLiteral("gone"));
    // mkpath() follows the umask, so access for the owner alone is set explicitly.
    QFile::setPermissions(root.filePath(QStringLiteral("events")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString registryPath = root.filePath(QStringLiteral("registry.ini"));
    m_valid = m_valid && setLibrary(substituteLibrary());

    setEnvironment("DIAGNOVA_SIM_PHONES", QFile::encodeName(phonesPath()));
    setEnvironment("DIAGNOVA_EVENT_DIR",
                   QFile::encodeName(root.filePath(QStringLiteral("events"))));
    setEnvironment("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(registryPath));
    setEnvironment("DIAGNOVA_SIM_POLL_MS", "20");
}

CSimulatedPhones::~CSimulatedPhones()
{
    for (const auto& saved : std::as_const(m_saved))
        qputenv(saved.first.constData(), saved.second);
    for (const auto& name : std::as_const(m_unset))
        qunsetenv(name.constData());
}

// The old state goes into one of two lists, so that the destructor can tell a variable to restore
// from one to remove, even if its old value was empty.
void CSimulatedPhones::setEnvironment(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsSet(name))
        m_saved.append({name, qgetenv(name)});
    else
        m_unset.append(name);
    qputenv(name, value);
}

// All three modules are mapped to the same library. Opening for writing truncates the file, so a
// later call replaces the earlier choice.
bool CSimulatedPhones::setLibrary(const QString& library)
{
    const QByteArray path = QFile::encodeName(library);
    const QByteArray text =
        "[SOFTWARE\\Tethra\\API]\nFSAPI=" + path + "\nDMAPI=" + path + "\nMCAPI=" + path + '\n';
    QFile registry(m_dir.filePath(QStringLiteral("registry.ini")));
    return registry.open(QIODevice::WriteOnly) && registry.write(text) == text.size();
}

QString CSimulatedPhones::substituteLibrary()
{
    return QStringLiteral(DIAGNOVA_SUBSTITUTE_LIBRARY);
}

QString CSimulatedPhones::phonesPath() const
{
    return m_dir.filePath(QStringLiteral("phones"));
}

// A null description leaves its line out, while an empty but non-null one writes the key without a
// value. Each entry of connections gets a line of its own, in the given order.
QByteArray CSimulatedPhones::description(const QString& serial, const QStringList& connections,
                                         const QString& description)
{
    QByteArray text = "serial = " + serial.toUtf8() + "\nfriendlyName = Phone " + serial.toUtf8() +
                      "\nmanufacturer = Trovane\nmodel = T-900\n";
    if (!description.isNull())
        text += "description = " + description.toUtf8() + '\n';
    for (const QString& connection : connections)
        text += "connection = " + connection.toUtf8() + '\n';
    return text;
}

// For a folder that is already plugged in, only phone.conf is replaced and the phone's files stay;
// otherwise a new phone with an empty C drive is made.
bool CSimulatedPhones::plug(const QString& folder, const QByteArray& description)
{
    const QString target = phonesPath() + QLatin1Char('/') + folder;
    if (QFileInfo::exists(target)) {
        // Only the description changes: the new file replaces the old one in one rename.
        const QString next = target + QStringLiteral("/phone.conf.next");
        QFile file(next);
        if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size())
            return false;
        // Closing writes out the buffered data, so the file is complete before it takes its final
        // name.
        file.close();
        // std::rename() replaces an existing file, which QFile::rename() refuses to do.
        return std::rename(QFile::encodeName(next).constData(),
                           QFile::encodeName(target + QStringLiteral("/phone.conf")).constData()) ==
               0;
    }
    // A folder starting with '.' is not a phone; it becomes one by its rename.
    const QString staging = phonesPath() + QStringLiteral("/.staging-") + folder;
    if (!QDir().mkpath(staging + QStringLiteral("/fs/C")))
        return false;
    QFile file(staging + QStringLiteral("/phone.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size())
        return false;
    file.close();
    return QDir().rename(staging, target);
}

// The whole source tree is copied under the staging name first, so the phone appears together with
// all its files.
bool CSimulatedPhones::plugCopy(const QString& folder, const QString& source)
{
    const QString staging = phonesPath() + QStringLiteral("/.staging-") + folder;
    return QDir().mkpath(staging) && copyFolderTree(source, staging) &&
           QDir().rename(staging, phonesPath() + QLatin1Char('/') + folder);
}

// The rename makes the phone vanish at once; deleting it in place would show it losing file after
// file. Emptying "gone" again lets the same folder name be unplugged another time.
bool CSimulatedPhones::unplug(const QString& folder)
{
    const QString gone = m_dir.filePath(QStringLiteral("gone/") + folder);
    return QDir().rename(phonesPath() + QLatin1Char('/') + folder, gone) &&
           QDir(gone).removeRecursively();
}

// Expects a path with a drive letter and colon, as the character at index 1 is removed whatever it
// is. For the folder "a", "C:\Data\x" ends up as phones/a/fs/C/Data/x.
QString CSimulatedPhones::filePath(const QString& folder, const QString& devicePath) const
{
    QString relative = devicePath;
    relative.remove(1, 1); // "C:\Data\x" becomes "C\Data\x"
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return phonesPath() + QLatin1Char('/') + folder + QStringLiteral("/fs/") + relative;
}

// Creates the parent folders as needed and overwrites an existing file in place, without the
// staging that plug() uses.
bool CSimulatedPhones::writeFile(const QString& folder, const QString& devicePath,
                                 const QByteArray& data)
{
    const QString path = filePath(folder, devicePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
