// The Linux system files the PC log reads, each given the same input: os-release, the user's
// user-dirs.dirs, the package database's status file and a socket table of /proc.

#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linux/cdpkgdatabase.h"
#include "log/sources/pc/linux/cosrelease.h"
#include "log/sources/pc/linux/cprocesstable.h"
#include "log/sources/pc/linux/csystemroot.h"
#include "log/sources/pc/linux/cuserdirs.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The system root of the run, with the folders the readers look in.
const QTemporaryDir& rootFolder()
{
    // Created on the first call and removed at process exit. All inputs of a run share this one
    // folder, so each must overwrite the files of the input before it.
    static const QTemporaryDir folder;
    return folder;
}

bool place(const QString& systemPath, const std::uint8_t* data, std::size_t size)
{
    const QString path = rootFolder().path() + systemPath;
    QFile file(path);
    // The order matters: open does not create missing folders, so mkpath comes first, and it also
    // succeeds when the folder exists. Truncate drops the tail of a longer earlier input. The file
    // closes on return, which flushes it before a reader opens it.
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // isValid has to come first: the path of a folder that could not be created is empty, and
    // place would then aim at the real /etc/os-release.
    FuzzSupport::check(rootFolder().isValid() && place("/etc/os-release", data, size) &&
                           place("/var/lib/dpkg/status", data, size) &&
                           place("/proc/net/tcp", data, size) &&
                           place("/home/u/.config/user-dirs.dirs", data, size),
                       "the input is written");
    const CSystemRoot system(rootFolder().path(), nullptr);

    COsRelease release;
    if (release.read(system)) {
        FuzzSupport::check(!release.prettyName().isEmpty(), "a read os-release names a system");
        FuzzSupport::check(!release.prettyName().contains(QLatin1Char('\n')),
                           "a name is one line");
    }
    // Up to MaxBytes the first half holds and nothing is read again; one byte more, and a second
    // read has to fail.
    FuzzSupport::check(qint64(size) <= COsRelease::MaxBytes || !release.read(system),
                       "an os-release larger than the limit is not read");

    CUserDirs dirs;
    // The file may parse without naming a desktop folder, so an empty path passes; a relative one
    // does not.
    if (dirs.read(rootFolder().path() + "/home/u", QString())) {
        const QString desktop = dirs.path(QStringLiteral("XDG_DESKTOP_DIR"));
        FuzzSupport::check(desktop.isEmpty() || desktop.startsWith(QLatin1Char('/')),
                           "a user folder is an absolute path");
    }

    const CDpkgDatabase packages(system);
    const QHash<QString, QString> versions = packages.installedVersions(
        {QStringLiteral("usbmuxd"), QStringLiteral("libmtp9"), QStringLiteral("adb")});
    // Three names are asked for, so three is the most that can come back. A package that is not
    // installed is expected to be absent, not present with an empty version.
    FuzzSupport::check(versions.size() <= 3, "only the packages asked for");
    for (const QString& version : versions)
        FuzzSupport::check(!version.isEmpty(), "an installed package has a version");

    // Either answer can be right for an arbitrary socket table, so the results are dropped and the
    // calls only have to return.
    const CProcessTable processes(system);
    (void)processes.listensOnTcpPort(5037);
    (void)processes.processesNamed({QStringLiteral("usbmuxd")});
    return 0;
}
