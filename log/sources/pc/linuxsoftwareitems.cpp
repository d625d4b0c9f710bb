#include "log/sources/pc/linuxsoftwareitems.h"

#include "base/core/appidentity.h"
#include "device/middleware/cmiddlewaremodule.h"
#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/sources/pc/linux/cdpkgdatabase.h"
#include "log/sources/pc/linux/cprocesstable.h"
#include "log/sources/pc/linux/csystemroot.h"
#include "log/sources/pc/linux/cudevrules.h"
#include "log/sources/pc/linux/cusbdevices.h"
#include "log/sources/pc/softwareitems.h"
#include "middleware/api/middlewareapi.h"
#include "platform/native/nativelibrary.h"
#include "platform/registry.h"
#include "platform/registrystandin.h"
#include "substitute/phones/csimphonescanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A phones folder holds a handful of phones; a list longer than this is cut.
constexpr int MaxListedPhones = 64;
constexpr qsizetype MaxSeenPhoneFolders = 4096;
constexpr quint16 DefaultAdbPort = 5037;

// The phone software the program can use, each with the names Debian's packages have had.
struct CPhonePackage
{
    const char* label;
    // Names tried in order; the first installed one is reported. Slots without a name are null
    // pointers, so loops over the array must test for null.
    const char* packages[3];
};
constexpr CPhonePackage phonePackages[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "usbmuxd"), {"usbmuxd"}},
    {QT_TRANSLATE_NOOP("CProgressReporter", "libimobiledevice"),
     {"libimobiledevice6", "libimobiledevice-1.0-6"}},
    {QT_TRANSLATE_NOOP("CProgressReporter", "libusbmuxd"), {"libusbmuxd6", "libusbmuxd-2.0-7"}},
    {QT_TRANSLATE_NOOP("CProgressReporter", "libmtp"), {"libmtp9", "libmtp9t64"}},
    {QT_TRANSLATE_NOOP("CProgressReporter", "adb"), {"adb"}},
};

// The udev rules that start usbmuxd and give the user at the seat access to phones, with the
// package that brings each.
struct CPhoneRules
{
    const char* label;
    const char* file;
    const char* package;
};
constexpr CPhoneRules phoneRules[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "usbmuxd (iPhones)"), "39-usbmuxd.rules", "usbmuxd"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "libmtp (MTP devices)"), "69-libmtp.rules",
     "libmtp-common"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "adb (Android)"), "51-android.rules",
     "android-sdk-platform-tools-common"},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Seat access (uaccess)"), "73-seat-late.rules", "udev"},
};

// Pairs a log label with the function that gives its module. The table holds functions, so filling
// it touches no module; the calls happen in loadedLibraries().
struct CModulePath
{
    const char* label;
    CMiddlewareModule& (*module)();
};
// The order counts: primaryLibrary() takes the first path that is not empty, so the device
// manager's library wins over the others. middlewareLibraryItem() also uses a position in
// loadedLibraries() as an index here, so the two must stay in step.
const CModulePath modulePaths[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "Device manager (DMAPI)"), dmapiModule},
    {QT_TRANSLATE_NOOP("CProgressReporter", "File system (FSAPI)"), fsapiModule},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Media (MCAPI)"), mcapiModule},
};

QString notAvailable()
{
    return CProgressReporter::tr("Not available");
}

QString notSet()
{
    return CProgressReporter::tr("(not set)");
}

// Shows the absolute form of the path, also when a relative one came in. The kind must match too:
// with folder false, a directory of that name counts as not existing. Symbolic links are followed,
// so a dangling link does not exist either.
QString existenceText(const QString& given, bool folder)
{
    const QFileInfo info(given);
    const QString path = info.absoluteFilePath();
    const bool exists = folder ? info.isDir() : info.isFile();
    return exists ? CProgressReporter::tr("%1 (exists)").arg(path)
                  : CProgressReporter::tr("%1 (does not exist)").arg(path);
}

QString fromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// The library the registry stand-in names for the device manager; empty when it names none.
QString registryLibrary()
{
    std::u16string path;
    if (!Platform::readRegistryString(MwRegistryKey, u"DMAPI", path))
        return QString();
    return fromU16(path);
}

// The library each module has loaded, the device manager's first.
QStringList loadedLibraries()
{
    QStringList paths;
    for (const CModulePath& entry : modulePaths)
        paths.append(fromU16(entry.module().libraryPath()));
    return paths;
}

QString primaryLibrary(const QStringList& loaded)
{
    for (const QString& path : loaded) {
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// The substitute is the library of the middleware's own name in a folder "substitute": the
// build's and the installed program's private one.
bool isSubstitute(const QString& path)
{
    if (path.isEmpty())
        return false;
    // File name and parent folder must both match: the same library name in a folder "lib" is a
    // phone library here, and so is another file name inside "substitute".
    const QFileInfo file(path);
    return file.fileName() == fromU16(Platform::nativeLibraryFileName(MwDefaultLibraryName)) &&
           file.absoluteDir().dirName() == QLatin1String("substitute");
}

// The library the program uses: the loaded one, else the one it would load.
QString libraryInUse()
{
    const QString loaded = primaryLibrary(loadedLibraries());
    return loaded.isEmpty() ? registryLibrary() : loaded;
}

// Only the package manager installs files as root; anything else belongs to no package, and
// the package lists need not be read for it.
bool mayBelongToPackage(const QString& path)
{
    struct stat status = {};
    // stat() follows symbolic links, so the owner tested is that of the file the path leads to. A
    // path that cannot be examined counts as belonging to no package.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid == 0;
}

// The version of the package the library file at \a path belongs to. The path is the one the
// loader opened, so it lies below the described system's root.
QString packageVersionText(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return notAvailable();
    const CSystemRoot& system = CSystemRoot::current();
    QStringList names;
    // The package lists may know the file by the path used or by the one behind its symbolic
    // links, so both are looked up, each as the described system names it. Where the two are
    // equal, the second is dropped.
    for (const QString& name : {system.systemPath(file.absoluteFilePath()),
                                system.systemPath(file.canonicalFilePath())}) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty() || !mayBelongToPackage(path))
        return CProgressReporter::tr("Not installed from a package");
    const CDpkgDatabase packages(system);
    const QString owner = packages.owner(names);
    if (owner.isEmpty())
        return CProgressReporter::tr("Not installed from a package");
    const QString version = packages.installedVersions({owner}).value(owner);
    if (version.isEmpty())
        return CProgressReporter::tr("Package %1").arg(owner);
    return CProgressReporter::tr("%1 (package %2)").arg(version, owner);
}

// Tells whether this process could open the device file for reading and writing, without opening
// it. It settles first who opens the phone at all, then whether there is a device file to test,
// and last the rights on it; a refusal carries its reason.
QString accessText(const CUsbDevices::Device& device)
{
    // usbmuxd, not the user, opens an iPhone.
    if (device.phoneKinds == CUsbDevices::Iphone)
        return CProgressReporter::tr("Not needed: usbmuxd opens iPhones for every user");
    if (device.devnode.isEmpty())
        return CProgressReporter::tr("No: the phone has no device file");
    const QString file = CSystemRoot::current().filePath(device.devnode);
    const QByteArray encoded = QFile::encodeName(file);
    // AT_EACCESS tests with the effective user and groups, as a real open would, where plain
    // access() takes the real ones. Both rights are required: a file that may only be read gives a
    // refusal.
    if (::faccessat(AT_FDCWD, encoded.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return CProgressReporter::tr("yes");
    if (errno == ENOENT)
        return CProgressReporter::tr("No: %1 does not exist").arg(device.devnode);
    return CProgressReporter::tr("No: this user may not open %1 (%2)")
        .arg(device.devnode, QString::fromLocal8Bit(std::strerror(errno)));
}

// A failed read of the USB devices gives a line "Not available" without children, so it is not
// mistaken for a bus without phones, which yields "No phones connected".
CLogItem* accessItem()
{
    QList<CUsbDevices::Device> devices;
    if (!CUsbDevices::read(CSystemRoot::current(), devices))
        return new CLogItem(CProgressReporter::tr("Access to phones"), notAvailable());
    auto* section = new CLogItem(CProgressReporter::tr("Access to phones"));
    for (const CUsbDevices::Device& device : std::as_const(devices)) {
        if (device.phoneKinds == CUsbDevices::NoPhone)
            continue;
        // The label falls back step by step: ownProduct, then product, then the two ids, such as
        // "1234:abcd". The port keeps two phones of one model apart.
        const QString model = device.ownProduct.isEmpty() ? device.product : device.ownProduct;
        const QString label =
            CProgressReporter::tr("%1 (port %2)")
                .arg(model.isEmpty() ? device.vendorId + QLatin1Char(':') + device.productId
                                     : model,
                     device.position);
        section->appendChild(new CLogItem(label, accessText(device)));
    }
    if (section->children().isEmpty())
        section->setValue(CProgressReporter::tr("No phones connected"));
    return section;
}

CLogItem* rulesItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("udev rules"));
    for (const CPhoneRules& rules : phoneRules) {
        QString path;
        QString value;
        // find() answers with a state and hands back the path through its last argument. For
        // missing rules there is no path to show, so the package that brings them is named
        // instead.
        switch (CUdevRules::find(CSystemRoot::current(), QLatin1String(rules.file), path)) {
        case CUdevRules::Installed:
            value = CProgressReporter::tr("Installed: %1").arg(path);
            break;
        case CUdevRules::Disabled:
            value = CProgressReporter::tr("Switched off: %1").arg(path);
            break;
        case CUdevRules::NotInstalled:
            value = CProgressReporter::tr("Not installed (package %1)")
                        .arg(QLatin1String(rules.package));
            break;
        }
        section->appendChild(new CLogItem(CProgressReporter::tr(rules.label), value));
    }
    return section;
}

} // namespace

CLogItem* programVersionItem()
{
    return new CLogItem(CProgressReporter::tr("%1 version").arg(APPLICATION_NAME),
                        QStringLiteral(DIAGNOVA_VERSION));
}

CLogItem* middlewareLibraryItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Middleware library"));
    const QStringList loaded = loadedLibraries();
    const QString primary = primaryLibrary(loaded);
    const QString library = libraryInUse();
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Path"),
                     primary.isEmpty() ? CProgressReporter::tr("Not loaded") : primary));
    // Modules of one library share one path; one loaded from elsewhere is named.
    for (int i = 0; i < loaded.size(); ++i) {
        // Both lists run in the same order, so i picks the label. With loaded paths A, A, B only
        // the third module gets a line of its own.
        if (!loaded.at(i).isEmpty() && loaded.at(i) != primary)
            section->appendChild(
                new CLogItem(CProgressReporter::tr(modulePaths[i].label), loaded.at(i)));
    }
    QString kind = notAvailable();
    if (!library.isEmpty())
        kind = isSubstitute(library)
                   ? CProgressReporter::tr("Substitute middleware (simulated phones)")
                   : CProgressReporter::tr("Phone library");
    section->appendChild(new CLogItem(CProgressReporter::tr("Kind"), kind));
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Version"),
                     library.isEmpty() ? notAvailable() : packageVersionText(library)));
    const QString standIn = QFile::decodeName(Platform::registryStandInPath().c_str());
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Registry stand-in"), existenceText(standIn, false)));
    if (primary.isEmpty()) {
        const QString named = registryLibrary();
        section->appendChild(new CLogItem(CProgressReporter::tr("Library named there"),
                                          named.isEmpty() ? notSet() : named));
    }
    return section;
}

CLogItem* demoSetItem()
{
    if (!isSubstitute(libraryInUse()))
        return nullptr;
    auto* section = new CLogItem(CProgressReporter::tr("Demo set"));
    const QString folder = QString::fromStdU16String(CSimPhoneScanner::phonesFolder().u16string());
    if (folder.isEmpty()) {
        section->appendChild(new CLogItem(CProgressReporter::tr("Phones folder"), notSet()));
        return section;
    }
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Phones folder"), existenceText(folder, true)));
    // The user's folder may hold anything; only so many entries are looked at.
    QStringList phones;
    // True when the loop stopped with entries left. A folder of exactly 4096 leaves it false,
    // because hasNext() ends the loop first.
    bool cut = false;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        if (phones.size() == MaxSeenPhoneFolders) {
            cut = true;
            break;
        }
        it.next();
        phones.append(it.fileName());
    }
    // QDirIterator promises no order, so the names are sorted before the list is shortened. After
    // an early stop the sort covers just the entries seen.
    std::sort(phones.begin(), phones.end());
    // Taken before the resize, as the remainder is counted from it: 70 phones show 64 names and
    // "and 6 more", and a reading cut at 4096 shows "and more than 4032 more".
    const qsizetype all = phones.size();
    if (all > MaxListedPhones) {
        phones.resize(MaxListedPhones);
        phones.append(
            cut ? CProgressReporter::tr("and more than %1 more").arg(all - MaxListedPhones)
                : CProgressReporter::tr("and %1 more").arg(all - MaxListedPhones));
    }
    section->appendChild(new CLogItem(CProgressReporter::tr("Simulated phones"),
                                      phones.isEmpty() ? CProgressReporter::tr("None")
                                                       : phones.join(QLatin1String(", "))));
    return section;
}

CLogItem* phoneSoftwareItem()
{
    const CSystemRoot& system = CSystemRoot::current();
    auto* section = new CLogItem(CProgressReporter::tr("Phone connection software"));

    const CDpkgDatabase packages(system);
    // An unreadable package database must not look like missing packages, so the default text of
    // each line depends on this.
    const bool readable = packages.isReadable();
    QStringList wanted;
    for (const CPhonePackage& entry : phonePackages) {
        for (const char* name : entry.packages) {
            if (name)
                wanted.append(QLatin1String(name));
        }
    }
    const QHash<QString, QString> versions = packages.installedVersions(wanted);
    for (const CPhonePackage& entry : phonePackages) {
        QString value = readable ? CProgressReporter::tr("Not installed") : notAvailable();
        for (const char* name : entry.packages) {
            const QString package = name ? QLatin1String(name) : QString();
            if (versions.contains(package)) {
                value =
                    CProgressReporter::tr("%1 (package %2)").arg(versions.value(package), package);
                break;
            }
        }
        section->appendChild(new CLogItem(CProgressReporter::tr(entry.label), value));
    }

    const CProcessTable processes(system);
    // value() gives an empty list when no such process was found, so the emptiness test must come
    // before first(). Further processes are not listed.
    const QList<qint64> usbmuxd =
        processes.processesNamed({QStringLiteral("usbmuxd")}).value(QStringLiteral("usbmuxd"));
    section->appendChild(new CLogItem(
        CProgressReporter::tr("usbmuxd service"),
        usbmuxd.isEmpty() ? CProgressReporter::tr("Not running")
                          : CProgressReporter::tr("Running (process %1)").arg(usbmuxd.first())));
    bool portGiven = false;
    const int chosenPort = qEnvironmentVariableIntValue("ANDROID_ADB_SERVER_PORT", &portGiven);
    // Text that is no number, or a number outside 1 to 65535, falls back to the default: 5038 is
    // taken, while 0 and 70000 give 5037. The range is tested before the cast, which would turn
    // 70000 into 4464.
    const quint16 port =
        portGiven && chosenPort > 0 && chosenPort < 65536 ? quint16(chosenPort) : DefaultAdbPort;
    section->appendChild(new CLogItem(
        CProgressReporter::tr("adb server"),
        processes.listensOnTcpPort(port)
            ? CProgressReporter::tr("Running, listening on port %1").arg(port)
            : CProgressReporter::tr("Not running (nothing listens on port %1)").arg(port)));

    section->appendChild(rulesItem());
    section->appendChild(accessItem());
    return section;
}

// Null when uninstallDisplayVersion() gives an empty version, so a caller must test the result
// before adding it to a section.
CLogItem* registeredTethraVersionItem()
{
    const QString version = uninstallDisplayVersion(QStringLiteral("Tethra"));
    return version.isEmpty() ? nullptr
                             : new CLogItem(CProgressReporter::tr("Tethra version"), version);
}

CLogItem* registeredWireletVersionItem()
{
    const QString version = uninstallDisplayVersion(QStringLiteral("Wirelet"));
    return version.isEmpty() ? nullptr
                             : new CLogItem(CProgressReporter::tr("Wirelet version"), version);
}
