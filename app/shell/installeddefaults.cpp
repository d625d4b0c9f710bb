#include "app/shell/installeddefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace InstalledDefaults {

namespace {

// The platform layer reads this file when the environment names none.
constexpr char systemRegistryFile[] = "/etc/diagnova/registry.ini";
// The common application data folder of the platform layer when the environment names none.
constexpr char systemCommonAppData[] = "/var/lib";

constexpr int MaxEntries = 1024;
constexpr qint64 MaxBytes = 64 * 1024 * 1024;

bool isUnset(const char* variable)
{
    return qEnvironmentVariableIsEmpty(variable);
}

void setVariable(const char* variable, const QString& value)
{
    qputenv(variable, QFile::encodeName(value));
}

/** The substitute's own phones folder of the user, as it finds it without the variable. */
QString userPhonesFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/diagnova-sim/phones");
}

} // namespace

Middleware middlewareFrom(const QString& text, bool* valid)
{
    if (valid)
        *valid = true;
    if (text == QLatin1String("phones"))
        return Middleware::Phones;
    if (text == QLatin1String("demo"))
        return Middleware::Demo;
    if (valid)
        *valid = text.isEmpty();
    return Middleware::Default;
}

QString phoneLibraryRegistry(const QString& dataFolder)
{
    // The phone library's package puts its stand-in beside the program's data folder.
    if (!dataFolder.isEmpty()) {
        const QString installed =
            QDir(dataFolder).filePath(QStringLiteral("../diagnova-phones/registry.ini"));
        if (QFileInfo(installed).isFile())
            return QDir::cleanPath(installed);
    }
#if defined(DIAGNOVA_BUILD_PHONES_REGISTRY)
    // The build tree's own, which an installed program never finds beside it.
    const QString built = QStringLiteral(DIAGNOVA_BUILD_PHONES_REGISTRY);
    if (QFileInfo(built).isFile())
        return built;
#endif
    return QString();
}

bool copyTree(const QString& source, const QString& target)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir() || sourceInfo.isSymLink() || QFileInfo::exists(target))
        return false;
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        return false;

    // A half-made copy never stands at the name: it is made beside it and renamed at the end.
    QTemporaryDir work(parent + QStringLiteral("/.") + QFileInfo(target).fileName() +
                       QStringLiteral("-XXXXXX"));
    if (!work.isValid())
        return false;
    const QDir from(source);
    const QDir to(work.path());
    int entries = 0;
    qint64 bytes = 0;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (++entries > MaxEntries)
            return false;
        const QString relative = from.relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!to.mkpath(relative))
                return false;
        } else if (entry.isFile()) {
            bytes += entry.size();
            if (bytes > MaxBytes || !to.mkpath(QFileInfo(relative).path()) ||
                !QFile::copy(entry.filePath(), to.filePath(relative)))
                return false;
        }
    }
    if (!QDir().rename(work.path(), target))
        return false;
    work.setAutoRemove(false);
    return true;
}

void apply(const QString& dataFolder, Middleware choice)
{
    if (choice == Middleware::Phones) {
        const QString phones = phoneLibraryRegistry(dataFolder);
        if (phones.isEmpty()) {
            std::fprintf(stderr, "diagnova: the phone library is not installed (package "
                                 "diagnova-phones); using what the system names\n");
        } else {
            setVariable("DIAGNOVA_REGISTRY_FILE", phones);
            return;
        }
    }
    if (dataFolder.isEmpty())
        return;
    const QDir data(dataFolder);
    // Only an installed phone library is the default, not the build tree's.
    const QString installedPhones =
        data.filePath(QStringLiteral("../diagnova-phones/registry.ini"));
    const QString phones =
        QFileInfo(installedPhones).isFile() ? QDir::cleanPath(installedPhones) : QString();

    const QString registry = data.filePath(QStringLiteral("registry.ini"));
    const bool named =
        !isUnset("DIAGNOVA_REGISTRY_FILE") || QFileInfo::exists(QLatin1String(systemRegistryFile));
    if (choice == Middleware::Default && !named && !phones.isEmpty()) {
        // Installed with the phone library: real phones unless told otherwise.
        setVariable("DIAGNOVA_REGISTRY_FILE", phones);
        return;
    }
    if ((choice == Middleware::Demo || !named) && QFileInfo(registry).isFile())
        setVariable("DIAGNOVA_REGISTRY_FILE", registry);

    const QString demoPhones = data.filePath(QStringLiteral("demo/phones"));
    const QString userPhones = userPhonesFolder();
    if (isUnset("DIAGNOVA_SIM_PHONES") && !userPhones.isEmpty() && !QFileInfo::exists(userPhones) &&
        QFileInfo(demoPhones).isDir() && !copyTree(demoPhones, userPhones))
        std::fprintf(stderr, "diagnova: could not copy the demo phones to %s\n",
                     QFile::encodeName(QDir::toNativeSeparators(userPhones)).constData());

    const QString demoAppData = data.filePath(QStringLiteral("demo/appdata"));
    const QDir common{QLatin1String(systemCommonAppData)};
    if (isUnset("DIAGNOVA_COMMON_APPDATA") && !common.exists(QStringLiteral("Syncora")) &&
        !common.exists(QStringLiteral("Trovane")) && QFileInfo(demoAppData).isDir())
        setVariable("DIAGNOVA_COMMON_APPDATA", demoAppData);
}

} // namespace InstalledDefaults
