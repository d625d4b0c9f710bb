/*
 * Builds a throwaway folder tree that stands in for the root of a Linux machine, so that code
 * reading through CSystemRoot meets known files instead of the host's. Construction makes the
 * folder, installs it as the current root and unsets the listed environment variables; destruction
 * uninstalls it. The helpers take system paths such as "/etc/timezone" and map them into the tree
 * with filePath(). prepareLaptop() uses them to lay out one complete machine, then fills the udev
 * data and sets the matching environment.
 */
#include "tests/support/log/clinuxsystemfixture.h"

#include <QDir>
#include <QFile>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything the Linux PC log reads from the environment.
constexpr const char* readVariables[] = {
    "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE",
    "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE",
    "LC_MEASUREMENT", "LC_IDENTIFICATION", "TZ", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
    "XDG_SESSION_TYPE", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
    "XDG_DATA_HOME", "TMPDIR", "HOME", "DBUS_SYSTEM_BUS_ADDRESS", "ANDROID_ADB_SERVER_PORT",
    "DIAGNOVA_SIM_PHONES", "DIAGNOVA_REGISTRY_FILE"};

} // namespace

// The temp path is read here, before clearEnvironment() unsets TMPDIR, so the tree lands in the
// host's usual temp folder. The trailing XXXXXX is the part replaced to make each folder unique.
CLinuxSystemFixture::CLinuxSystemFixture(const QString& folderName)
    : m_dir(folderName.isEmpty() ? QString()
                                 : QDir::tempPath() + QLatin1Char('/') + folderName +
                                       QStringLiteral("-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    // Resolves symlinks in the temp path itself, so that m_root has one canonical spelling for the
    // comparison with m_system->root() below.
    m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    m_system = std::make_unique<CSystemRoot>(m_root, &m_udev);
    CSystemRoot::setCurrent(m_system.get());
    clearEnvironment();
    m_valid = m_system->root() == m_root;
}

CLinuxSystemFixture::~CLinuxSystemFixture()
{
    // The body runs before the members are destroyed, so the current pointer is cleared while
    // m_system still exists. It goes to null, not back to an earlier root, so the lifetimes of two
    // fixtures must not overlap.
    CSystemRoot::setCurrent(nullptr);
}

void CLinuxSystemFixture::clearEnvironment()
{
    for (const char* name : readVariables)
        m_environment.unset(name);
}

bool CLinuxSystemFixture::write(const QString& systemPath, const QByteArray& text)
{
    const QString path = filePath(systemPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // A short or failed write gives a count other than text.size() and so returns false; empty
    // text succeeds with 0 == 0. Opening follows symlinks, so call remove() first to replace a
    // link with a plain file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool CLinuxSystemFixture::link(const QString& systemPath, const QString& target)
{
    const QString path = filePath(systemPath);
    // symlink() fails if the name already exists, so an old file or link goes first. The target is
    // stored exactly as given: a relative one stays inside the tree, while "/dev/null" means the
    // host's device when the kernel follows it.
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) ==
               0;
}

bool CLinuxSystemFixture::makeFolder(const QString& systemPath)
{
    return QDir().mkpath(filePath(systemPath));
}

bool CLinuxSystemFixture::remove(const QString& systemPath)
{
    const QFileInfo info(filePath(systemPath));
    // isDir() follows links, so without the second test, removing a link to a folder would empty
    // the folder it points to. Links and files are unlinked below, and a missing path returns
    // false.
    if (info.isDir() && !info.isSymLink())
        return QDir(info.filePath()).removeRecursively();
    return QFile::remove(info.filePath());
}

bool CLinuxSystemFixture::makeFifo(const QString& systemPath)
{
    const QString path = filePath(systemPath);
    QFile::remove(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) &&
           ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

namespace {

// Returns an empty array both for an empty file and for one that cannot be opened, so callers
// cannot tell the two apart.
QByteArray dataFile(const char* name)
{
    QFile file(QStringLiteral(DIAGNOVA_TEST_DATA_DIR "/linuxroot/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool CLinuxSystemFixture::prepareLaptop()
{
    const QString root = m_root;
    // The chain stops at the first failure. The tcp6 entry keeps only the first line of the tcp
    // data, newline included. "\x7f" and "ELF" are separate literals because the hex escape would
    // otherwise swallow the E. The localtime link names Berlin while timezone says Tokyo, so a
    // result shows which source was used. DMAPI holds the real path, root included, unlike the
    // relative links.
    bool ok = write("/usr/lib/os-release", dataFile("os-release")) &&
              link("/etc/os-release", "../usr/lib/os-release") &&
              write("/proc/sys/kernel/ostype", "Linux\n") &&
              write("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n") &&
              write("/proc/sys/kernel/arch", "x86_64\n") &&
              write("/proc/sys/kernel/hostname", "mira-laptop\n") &&
              write("/proc/1/comm", "systemd\n") &&
              write("/proc/812/comm", "usbmuxd\n") &&
              write("/proc/1290/comm", "bash\n") &&
              write("/proc/self/comm", "diagnova\n") &&
              write("/proc/net/tcp", dataFile("tcp")) &&
              write("/proc/net/tcp6", dataFile("tcp").left(dataFile("tcp").indexOf('\n') + 1)) &&
              write("/var/lib/dpkg/status", dataFile("status")) &&
              write("/var/lib/dpkg/info/diagnova.list", dataFile("diagnova.list")) &&
              write("/var/lib/dpkg/info/libmtp9:amd64.list", dataFile("libmtp9-amd64.list")) &&
              write("/var/lib/dpkg/info/diagnova.md5sums", laptopLibrary().toUtf8().mid(1)) &&
              write("/usr/lib/udev/rules.d/39-usbmuxd.rules", "# usbmuxd\n") &&
              write("/lib/udev/rules.d/69-libmtp.rules", "# libmtp\n") &&
              write("/usr/lib/udev/rules.d/73-seat-late.rules", "# seat\n") &&
              link("/etc/udev/rules.d/73-seat-late.rules", "/dev/null") &&
              link("/etc/localtime", "../usr/share/zoneinfo/Europe/Berlin") &&
              write("/etc/timezone", "Asia/Tokyo\n") &&
              write(laptopLibrary(), "\x7f" "ELF") &&
              write("/usr/lib/x86_64-linux-gnu/libmtp.so.9.4.0", "\x7f" "ELF") &&
              link("/usr/lib/x86_64-linux-gnu/libmtp.so.9", "libmtp.so.9.4.0") &&
              write("/etc/diagnova/registry.ini",
                           "[SOFTWARE\\Tethra\\API]\nDMAPI=" + (root + laptopLibrary()).toUtf8() +
                               "\n[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                               "Trovane Syncora]\nDisplayName=Trovane Syncora\n"
                               "DisplayVersion=7.1.18.0\nLanguage=1033\n") &&
              makeFolder(laptopPhonesFolder() + "/ada-t900") &&
              makeFolder(laptopPhonesFolder() + "/ben-b20") &&
              makeFolder(laptopPhonesFolder() + "/.trash") &&
              write(laptopHome() + "/.config/user-dirs.dirs", dataFile("user-dirs.dirs")) &&
              makeFolder(laptopHome() + "/Desktop") && makeFolder(laptopHome() + "/Dokumente") &&
              makeFolder("/tmp") && makeFolder("/run/dbus") &&
              write("/dev/bus/usb/001/004", QByteArray()) &&
              write("/dev/bus/usb/001/005", QByteArray());
    // The Bluetooth adapter as sysfs shows it: a class entry that links to the device, whose
    // "device" links on to the USB interface it sits on.
    const QString adapter =
        QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/bluetooth/hci0");
    // Link targets count from the folder holding the link: from hci0, "../../../" climbs past
    // bluetooth and 1-4:1.0 to 1-4, then enters 1-4:1.0 again. The rfkill files describe hci0 as
    // blocked by software but not by hardware; hci1 is virtual and gets neither rfkill nor device
    // link.
    ok = ok && makeFolder(adapter) && link(adapter + "/device", "../../../1-4:1.0") &&
         makeFolder("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0") &&
         write(adapter + "/rfkill0/soft", "1\n") &&
         write(adapter + "/rfkill0/hard", "0\n") &&
         link("/sys/class/bluetooth/hci0", "../../devices/pci0000:00/0000:00:14.0/usb1/"
                                                  "1-4/1-4:1.0/bluetooth/hci0") &&
         makeFolder("/sys/devices/virtual/bluetooth/hci1") &&
         link("/sys/class/bluetooth/hci1", "../../devices/virtual/bluetooth/hci1") &&
         makeFolder("/sys/class/bluetooth/hci0:11");
    // Takes all access from group and others on 005, while 004 keeps the mode it was created with.
    // The node must already have been written.
    ok = ok && ::chmod(QFile::encodeName(filePath("/dev/bus/usb/001/005")).constData(),
                       0600) == 0;
    // m_system has held a pointer to m_udev since construction, so loading it now needs no new
    // registration.
    m_udev.load(dataFile("udev.db").toStdString());

    // Runs even when ok is already false. Paths meant to be opened directly carry the real root;
    // XDG_RUNTIME_DIR does not. Variables not set here, such as LC_ALL, which would override
    // LC_TIME, stay unset from construction.
    CScopedEnvironment& environment = m_environment;
    environment.set("HOME", QFile::encodeName(root + laptopHome()));
    environment.set("LANG", "C.UTF-8");
    environment.set("LC_TIME", "POSIX");
    environment.set("LC_MONETARY", "xx_YY.UTF-8");
    environment.set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    environment.set("XDG_SESSION_TYPE", "wayland");
    environment.set("WAYLAND_DISPLAY", "wayland-0");
    environment.set("DISPLAY", ":0");
    environment.set("XDG_RUNTIME_DIR", "/run/user/1000");
    environment.set("TMPDIR", QFile::encodeName(root + "/tmp"));
    environment.set("DIAGNOVA_SIM_PHONES", QFile::encodeName(root + laptopPhonesFolder()));
    environment.set("DIAGNOVA_REGISTRY_FILE", QFile::encodeName(root + "/etc/diagnova/registry.ini"));
    return ok;
}


// A system path without the root, like those returned by the functions below: pass it to the
// helpers as it is, or prefix m_root to get the real path.
QString CLinuxSystemFixture::laptopHome()
{
    return QStringLiteral("/home/mira");
}

// The library file, the md5sums entry and the DMAPI value all take their path from here, which
// keeps them in agreement.
QString CLinuxSystemFixture::laptopLibrary()
{
    return QStringLiteral("/usr/lib/diagnova/substitute/libZezaDEZ.so");
}

QString CLinuxSystemFixture::laptopPhonesFolder()
{
    return laptopHome() + QStringLiteral("/.local/share/diagnova-sim/phones");
}

// prepareLaptop() creates only the folder /run/dbus, not the socket, so a test that needs a bus
// has to provide one at this path under the root.
QString CLinuxSystemFixture::busSocket()
{
    return QStringLiteral("/run/dbus/system_bus_socket");
}
