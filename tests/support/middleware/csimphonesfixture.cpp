/*
 * Builds a temporary tree with phones, events and scratch folders and points four environment
 * variables into it until the destructor puts the old values back. Phones come and go by renaming
 * whole folders, so a process that polls the phones folder finds a phone complete or not at all.
 * The environment belongs to the whole process, so fixtures whose lives overlap have to end in
 * reverse order of their creation.
 */
#include "csimphonesfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

CSimPhonesFixture::CSimPhonesFixture()
{
    // The scratch folder lies in the same temporary folder as the phones, which lets removePhone()
    // move a phone there by a plain rename.
    m_valid = m_dir.isValid() && QDir(m_dir.path()).mkpath(QStringLiteral("phones")) &&
              QDir(m_dir.path()).mkpath(QStringLiteral("events")) &&
              QDir(m_dir.path()).mkpath(QStringLiteral("scratch"));
    // Access for the owner alone; a folder needs the execute bit to be entered.
    QFile::setPermissions(eventPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnvironment("DIAGNOVA_SIM_PHONES", QFile::encodeName(phonesPath()));
    setEnvironment("DIAGNOVA_EVENT_DIR", QFile::encodeName(eventPath()));
    setEnvironment("DIAGNOVA_SIM_POLL_MS", "40");
    // Only the path is set here; the file appears with the first writeRegistry().
    setEnvironment("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(m_dir.filePath("registry.ini")));
}

CSimPhonesFixture::~CSimPhonesFixture()
{
    for (const auto& saved : std::as_const(m_savedEnvironment)) {
        qputenv(saved.first.constData(), saved.second);
    }
    // Variables that did not exist before are removed, not set to an empty value, because code can
    // tell the two apart.
    for (const auto& name : std::as_const(m_unsetEnvironment)) {
        qunsetenv(name.constData());
    }
}

// Notes the old state before it sets the value. Call it once for a name: if the variable existed
// before, a second call would save the fixture's own value last, and the destructor would restore
// that.
void CSimPhonesFixture::setEnvironment(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsSet(name)) {
        m_savedEnvironment.append({name, qgetenv(name)});
    } else {
        m_unsetEnvironment.append(name);
    }
    qputenv(name, value);
}

QString CSimPhonesFixture::phonesPath() const
{
    return m_dir.filePath(QStringLiteral("phones"));
}

QString CSimPhonesFixture::eventPath() const
{
    return m_dir.filePath(QStringLiteral("events"));
}

QString CSimPhonesFixture::scratchPath() const
{
    return m_dir.filePath(QStringLiteral("scratch"));
}

bool CSimPhonesFixture::addPhone(const QString& folder, const QByteArray& description)
{
    const QString staging = phonesPath() + QStringLiteral("/.staging-") + folder;
    // Clears what an earlier failed attempt may have left behind.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging + QStringLiteral("/fs/C"))) {
        return false;
    }
    QFile file(staging + QStringLiteral("/phone.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size()) {
        return false;
    }
    // Closing writes out the buffer, so the file is complete before it is moved.
    file.close();
    const QString target = phonesPath() + QLatin1Char('/') + folder;
    // A folder cannot be renamed onto an existing one, so a known phone keeps its folder and its
    // files. The new description first moves next to the old one, and std::rename() then replaces
    // the old file in one step, which QFile::rename() refuses to do.
    if (QFileInfo::exists(target)) {
        // Only the description changes: swap in the new file.
        const bool moved =
            QFile::rename(file.fileName(), target + QStringLiteral("/phone.conf.new")) &&
            std::rename(QFile::encodeName(target + QStringLiteral("/phone.conf.new")).constData(),
                        QFile::encodeName(target + QStringLiteral("/phone.conf")).constData()) == 0;
        QDir(staging).removeRecursively();
        return moved;
    }
    return QDir().rename(staging, target);
}

// The model takes the last three characters of the serial: "123456" gives "T-456". The extra lines
// are appended as they are and need their own line ends.
QByteArray CSimPhonesFixture::description(const QString& serial, const QByteArray& extraLines)
{
    return "serial = " + serial.toUtf8() + "\nfriendlyName = Phone " + serial.toUtf8() +
           "\nmanufacturer = Trovane\nmodel = T-" + serial.right(3).toUtf8() +
           "\ndescription = Trovane test phone\n" + extraLines;
}

// Expects a drive letter and a colon in front, as the second character is dropped whatever it is.
// "C:\Data\x.xml" in the folder "a" becomes "a/fs/C/Data/x.xml" below the phones folder.
QString CSimPhonesFixture::phoneFilePath(const QString& folder, const QString& devicePath) const
{
    QString relative = devicePath;
    relative.remove(1, 1); // "C:\Data\x" -> "C\Data\x"
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return phonesPath() + QLatin1Char('/') + folder + QStringLiteral("/fs/") + relative;
}

bool CSimPhonesFixture::writePhoneFile(const QString& folder, const QString& devicePath,
                                       const QByteArray& data)
{
    const QString path = phoneFilePath(folder, devicePath);
    // Opening a file for writing does not make its folders, so they come first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool CSimPhonesFixture::removePhone(const QString& folder)
{
    // Moved out of the phones folder in one step, then deleted.
    const QString gone = scratchPath() + QStringLiteral("/removed-") + folder;
    // The rename needs a free target name; deleting the folder afterwards lets a phone of the same
    // name be removed again.
    return QDir().rename(phonesPath() + QLatin1Char('/') + folder, gone) &&
           QDir(gone).removeRecursively();
}

bool CSimPhonesFixture::writeRegistry(const QByteArray& text)
{
    QFile file(m_dir.filePath(QStringLiteral("registry.ini")));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray CSimPhonesFixture::registryNaming(const QString& library)
{
    // One library serves all three modules, so the same path stands under each key.
    const QByteArray path = library.toUtf8();
    return "[SOFTWARE\\Tethra\\API]\nFSAPI=" + path + "\nDMAPI=" + path + "\nMCAPI=" + path + '\n';
}

QString CSimPhonesFixture::substituteLibrary()
{
    return QStringLiteral(DIAGNOVA_SUBSTITUTE_LIBRARY);
}

QString CSimPhonesFixture::simTool()
{
    return QStringLiteral(DIAGNOVA_SIM_TOOL);
}

QString CSimPhonesFixture::stubLibrary(const QString& kind)
{
    if (kind == QLatin1String("partial")) {
        return QStringLiteral(DIAGNOVA_STUB_PARTIAL);
    }
    if (kind == QLatin1String("failing")) {
        return QStringLiteral(DIAGNOVA_STUB_FAILING);
    }
    // Any other kind, a misspelt one included, gets this library.
    return QStringLiteral(DIAGNOVA_STUB_NOINIT);
}
