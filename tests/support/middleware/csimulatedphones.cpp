/*
 * Keeps a temporary set of phone folders that the substitute middleware takes for connected
 * phones. The constructor makes the folders, writes a registry file naming the substitute library
 * and sets the variables that lead to them. plug() and plugCopy() prepare a phone under a dotted
 * name and show it by a rename, and unplug() moves it out to the scratch folder before deleting
 * it. Each of these steps reports failure by its result alone, so a test has to check it, and
 * isValid() before the first.
 */
#include "tests/support/middleware/csimulatedphones.h"

#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

CSimulatedPhones::CSimulatedPhones()
{
    const QDir root(m_dir.path());
    m_valid = m_dir.isValid() && root.mkpath(QStringLiteral("phones")) &&
              root.mkpath(QStringLiteral("events")) && root.mkpath(QStringLiteral("scratch"));
    // The folder of the named events is open to its owner alone; the execute bit is needed to
    // enter it.
    QFile::setPermissions(eventPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The registry file is written only when the folders exist. A test that wants another library
    // calls setLibrary() afterwards.
    m_valid = m_valid && setLibrary(substituteLibrary());

    // The variables are set even when the folders could not be made; only isValid() tells.
    m_environment.set("DIAGNOVA_SIM_PHONES", QFile::encodeName(phonesPath()));
    m_environment.set("DIAGNOVA_EVENT_DIR", QFile::encodeName(eventPath()));
    m_environment.set("DIAGNOVA_REGISTRY_FILE",
                      QFile::encodeName(root.filePath(QStringLiteral("registry.ini"))));
    m_environment.set("DIAGNOVA_SIM_POLL_MS", "20");
}

QString CSimulatedPhones::phonesPath() const
{
    return m_dir.filePath(QStringLiteral("phones"));
}

QString CSimulatedPhones::phonePath(const QString& folder) const
{
    return phonesPath() + QLatin1Char('/') + folder;
}

QString CSimulatedPhones::eventPath() const
{
    return m_dir.filePath(QStringLiteral("events"));
}

QString CSimulatedPhones::scratchPath() const
{
    return m_dir.filePath(QStringLiteral("scratch"));
}

QByteArray CSimulatedPhones::phoneText(const QString& serial, const QString& model,
                                       const QString& description, const QByteArray& lines)
{
    QByteArray text = "serial = " + serial.toUtf8() + "\nfriendlyName = Phone " + serial.toUtf8() +
                      "\nmanufacturer = Trovane\nmodel = " + model.toUtf8() + '\n';
    // Null and empty differ here: a null description leaves the line out, an empty one writes
    // "description = " with nothing after it.
    if (!description.isNull())
        text += "description = " + description.toUtf8() + '\n';
    return text + lines;
}

QByteArray CSimulatedPhones::description(const QString& serial, const QStringList& connections,
                                         const QString& description)
{
    QByteArray lines;
    // Entries are copied unchanged and in order, so "medium, id" becomes the line "connection =
    // medium, id".
    for (const QString& connection : connections)
        lines += "connection = " + connection.toUtf8() + '\n';
    return phoneText(serial, QStringLiteral("T-900"), description, lines);
}

QByteArray CSimulatedPhones::descriptionWithLines(const QString& serial,
                                                  const QByteArray& extraLines)
{
    // The serial "123456" gives the model "T-456"; a serial of fewer than three characters is used
    // whole.
    return phoneText(serial, QStringLiteral("T-") + serial.right(3),
                     QStringLiteral("Trovane test phone"), extraLines);
}

bool CSimulatedPhones::plug(const QString& folder, const QByteArray& description)
{
    const QString target = phonePath(folder);
    // A phone that is already there keeps its folder and files, as a folder cannot be renamed onto
    // an existing one.
    if (QFileInfo::exists(target)) {
        // Only the description changes: the new file replaces the old one in one rename.
        const QString next = target + QStringLiteral("/phone.conf.next");
        // The leading colons are needed: the member writeFile(), which takes three arguments,
        // hides the free function of that name.
        if (!::writeFile(next, description))
            return false;
        // std::rename() is used because QFile::rename() does not replace an existing file. Both
        // names lie in the same folder, so the move stays within one file system.
        return std::rename(QFile::encodeName(next).constData(),
                           QFile::encodeName(target + QStringLiteral("/phone.conf")).constData()) ==
               0;
    }
    // A folder starting with '.' is not a phone; it becomes one by its rename.
    const QString staging = phonesPath() + QStringLiteral("/.staging-") + folder;
    // Without this, files left by an earlier failed attempt would become part of the new phone.
    QDir(staging).removeRecursively();
    // The order counts: the rename comes last and runs only when the folder and its description
    // are complete. The phone starts with an empty drive C.
    return QDir().mkpath(staging + QStringLiteral("/fs/C")) &&
           ::writeFile(staging + QStringLiteral("/phone.conf"), description) &&
           QDir().rename(staging, target);
}

// Only for a phone that is not there yet: unlike plug(), it has no branch for an existing folder,
// and the rename then fails. The source folder stays as it is.
bool CSimulatedPhones::plugCopy(const QString& folder, const QString& source)
{
    const QString staging = phonesPath() + QStringLiteral("/.staging-") + folder;
    return QDir().mkpath(staging) && copyFolderTree(source, staging) &&
           QDir().rename(staging, phonePath(folder));
}

bool CSimulatedPhones::unplug(const QString& folder)
{
    // Moved out of the phones folder in one step, then deleted.
    const QString gone = scratchPath() + QStringLiteral("/removed-") + folder;
    // False can also mean that the phone is already gone from the phones folder and only deleting
    // the moved folder failed.
    return QDir().rename(phonePath(folder), gone) && QDir(gone).removeRecursively();
}

// Expects a path with a drive letter and a colon. For the folder "a", "C:\Data\x.xml" leads to
// "fs/C/Data/x.xml" inside that phone's folder.
QString CSimulatedPhones::filePath(const QString& folder, const QString& devicePath) const
{
    QString relative = devicePath;
    relative.remove(1, 1); // "C:\Data\x" becomes "C\Data\x"
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return phonePath(folder) + QStringLiteral("/fs/") + relative;
}

bool CSimulatedPhones::writeFile(const QString& folder, const QString& devicePath,
                                 const QByteArray& data)
{
    const QString path = filePath(folder, devicePath);
    // The file goes straight to its place, without the rename that plug() uses, so a reader may
    // meet it before it is complete.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && ::writeFile(path, data);
}

bool CSimulatedPhones::writeRegistry(const QByteArray& text)
{
    return ::writeFile(m_dir.filePath(QStringLiteral("registry.ini")), text);
}

QByteArray CSimulatedPhones::registryNaming(const QString& library)
{
    // The path is encoded as file names are on this system, the same way as the paths in the
    // environment variables.
    const QByteArray path = QFile::encodeName(library);
    return "[SOFTWARE\\Tethra\\API]\nFSAPI=" + path + "\nDMAPI=" + path + "\nMCAPI=" + path + '\n';
}

bool CSimulatedPhones::setLibrary(const QString& library)
{
    return writeRegistry(registryNaming(library));
}

QString CSimulatedPhones::substituteLibrary()
{
    return QStringLiteral(DIAGNOVA_SUBSTITUTE_LIBRARY);
}

QString CSimulatedPhones::simTool()
{
    return QStringLiteral(DIAGNOVA_SIM_TOOL);
}

QString CSimulatedPhones::stubLibrary(const QString& kind)
{
    if (kind == QLatin1String("partial"))
        return QStringLiteral(DIAGNOVA_STUB_PARTIAL);
    if (kind == QLatin1String("failing"))
        return QStringLiteral(DIAGNOVA_STUB_FAILING);
    if (kind == QLatin1String("blocking"))
        return QStringLiteral(DIAGNOVA_STUB_BLOCKING);
    // Reached for "noinit" and for any name not listed above, so a misspelt kind does not show as
    // an error here.
    return QStringLiteral(DIAGNOVA_STUB_NOINIT);
}
