// The PC log of a Linux machine against a prepared system: a folder that stands for its root
// with os-release, /proc, /sys, the package database and udev rules, a udev database read from
// text, the environment of its user, and BlueZ on a private D-Bus bus. Every item is checked
// against what the prepared system holds, and each way a fact can be missing or damaged
// against the text it must give.

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/privacy/cpersonaldetailsmasker.h"
#include "log/sources/pc/clinuxenvlogsource.h"
#include "log/sources/pc/linux/cboundedfile.h"
#include "log/sources/pc/linuxhardwareitems.h"
#include "log/sources/pc/linuxositems.h"
#include "log/sources/pc/linuxsoftwareitems.h"
#include "tests/support/log/clinuxsystemfixture.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/bluez/cfakebluez.h"
#include "tests/support/progresssteps.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <functional>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// These are paths as the prepared system names them. A test puts the root in front to reach the
// real place, as in m_system->root() + home.
const QString home = CLinuxSystemFixture::laptopHome();
const QString library = CLinuxSystemFixture::laptopLibrary();
const QString phonesFolder = CLinuxSystemFixture::laptopPhonesFolder();
const QString busSocket = CLinuxSystemFixture::busSocket();

/** The node at \a path ("Operating system > Locale settings > LANG"), or null. */
const CLogItem* nodeAt(const CLogItem* root, const QString& path)
{
    // Each step takes the last child of that name when several share it, as childNamed does. A
    // null root gives null, since childNamed finds nothing in it. The path is cut at " > ", so a
    // node whose own name holds that text cannot be reached.
    const CLogItem* node = root;
    for (const QString& name : path.split(QStringLiteral(" > "))) {
        node = childNamed(node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

QString valueAt(const CLogItem* root, const QString& path)
{
    // The two marker texts let a row state a structure as well as a value: expecting "<missing>"
    // asserts that the report leaves an item out, and "<section>" that a node is there without a
    // value.
    const CLogItem* node = nodeAt(root, path);
    if (!node)
        return QStringLiteral("<missing>");
    return node->hasValue() ? node->value() : QStringLiteral("<section>");
}

QString accountName(bool group)
{
    // The expected account names come from the machine that runs the test, by effective user and
    // group, because no fixed text could fit them all. An id without an entry gives the text the
    // report is expected to show for it.
    if (group) {
        const ::group* entry = getgrgid(getegid());
        return entry ? QString::fromLocal8Bit(entry->gr_name) : QStringLiteral("Not available");
    }
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("Not available");
}

// Every name and value of the tree, depth first.
void collect(const CLogItem* node, QStringList& texts)
{
    // The explicit stack takes the place of recursion. The node must not be null, as its name is
    // read at once.
    QList<const CLogItem*> pending{node};
    while (!pending.isEmpty()) {
        const CLogItem* current = pending.takeLast();
        texts.append(current->name());
        if (current->hasValue())
            texts.append(current->value());
        const QList<CLogItem*> children = current->children();
        // Children go onto the stack last to first, so that the first one is taken next. With
        // children A and B the stack receives B, then A; A and all below it are listed before B.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
}

using CTweak = std::function<bool(CLinuxSystemFixture&)>;
using CHandler = CLogItem* (*)();

} // namespace

// Test data columns keep their values in a QVariant, which needs both function types declared as
// metatypes. The macro specialises a Qt template and so has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CTweak)
Q_DECLARE_METATYPE(CHandler)

class TestLinuxPcLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // These tests only read the one report that initTestCase() retrieved, so none of them may
    // change it or the system it came from.
    void sectionsAndSteps();
    void items_data();
    void items();
    void timeZone();
    void noItemNamesWindows();

    // From here on a test that needs a changed machine prepares one of its own and calls single
    // item functions, which leaves the shared report alone. maskedReport() is the exception and
    // reads the shared one.
    void variants_data();
    void variants();
    void accessForAnotherUser();
    void bluezStates_data();
    void bluezStates();
    void maskedReport();

    void boundedFiles_data();
    void boundedFiles();

private:
    // The order matters if cleanupTestCase() has not run: members are destroyed last to first, so
    // the source goes before the bus, and the bus before the folder that holds its socket.
    std::unique_ptr<CLinuxSystemFixture> m_system;
    std::unique_ptr<CFakeBluez> m_bluez;
    std::unique_ptr<CLinuxEnvLogSource> m_source;
    // The progress values reported during the retrieval, in the order they came.
    QList<int> m_steps;
    // Points into the content of m_source, which owns the tree; it must not be used once the
    // source is reset.
    const CLogItem* m_root = nullptr;
    // The two moments that enclose the retrieval. The report's own timestamp has to lie between
    // them.
    QDateTime m_before;
    QDateTime m_after;
};

// Builds the machine first, then the bus inside its folder, then retrieves the report, since the
// retrieval looks for both. If a check fails here, Qt Test runs none of the test functions, so
// they can rely on m_root being set.
void TestLinuxPcLog::initTestCase()
{
    m_system = std::make_unique<CLinuxSystemFixture>();
    QVERIFY(m_system->isValid());
    QVERIFY(m_system->prepareLaptop());
    m_bluez = std::make_unique<CFakeBluez>(
        m_system->filePath(busSocket),
        QStringList{QStringLiteral("--adapter"), QStringLiteral("hci0,00:1A:7D:DA:71:13,mira-laptop,pa")});
    QVERIFY2(m_bluez->isValid(), qPrintable(m_bluez->error()));

    m_source = std::make_unique<CLinuxEnvLogSource>();
    // The spy is connected before the thread starts, so that it misses no step, and is read only
    // after wait() has returned.
    QSignalSpy progress(m_source.get(), &CProgressReporter::progressChanged);
    // One second is taken off to leave room for a timestamp cut to whole seconds. A retrieval
    // begun at 12:00:05.250 may be stamped 12:00:05, which would otherwise lie before the start.
    m_before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // As in the program, on a thread of its own: the bus connection is that thread's.
    std::unique_ptr<QThread> thread(QThread::create([this] { m_source->retrieve(); }));
    thread->start();
    // The limit turns a retrieval that hangs into a failure after a minute.
    QVERIFY(thread->wait(60000));
    m_after = QDateTime::currentDateTimeUtc();
    m_steps = progressSteps(progress);
    QVERIFY(m_source->content()->isValid());
    m_root = m_source->content()->rootItem();
    QVERIFY(m_root);
    // With this variable set, the whole report is printed as plain lines, names and values in tree
    // order, which helps when an expected text has to be updated.
    if (qEnvironmentVariableIsSet("DIAGNOVA_SHOW_REPORT")) {
        QStringList texts;
        collect(m_root, texts);
        qInfo().noquote() << texts.join(QLatin1Char('\n'));
    }
}

void TestLinuxPcLog::cleanupTestCase()
{
    // The reverse of the order in initTestCase(): the socket of the private bus lies in the
    // system's folder, so the folder goes last. After the first reset m_root no longer points to
    // anything.
    m_source.reset();
    m_bluez.reset();
    m_system.reset();
}

void TestLinuxPcLog::sectionsAndSteps()
{
    QCOMPARE(m_source->title(), QStringLiteral("PC log"));
    // The number of steps stands here and in the loop below; both change when the source gains or
    // loses a step.
    QCOMPARE(m_source->stepCount(), 26);
    QList<int> expected;
    for (int i = 1; i <= 26; ++i)
        expected.append(i);
    // Comparing the whole list asks for 1, 2, 3 and so on up to 26, each exactly once, so a step
    // that is skipped, repeated or out of order fails.
    QCOMPARE(m_steps, expected);
    // The complete lists of names are compared here and below, so an additional item or a changed
    // order fails as well as a lost one. Values are left to items().
    QCOMPARE(childNames(m_root),
             QStringList({"Operating system", "Hardware", "Installed software"}));
    QCOMPARE(childNames(childNamed(m_root, "Operating system")),
             QStringList({"Distribution", "Kernel", "Architecture", "Desktop", "Session type",
                          "User interface language", "User name", "Host name",
                          "Primary user group", "Groups", "Locale settings", "Time zone information",
                          "User folders", "Environment variables"}));
    QCOMPARE(childNames(childNamed(m_root, "Hardware")),
             QStringList({"USB devices", "Bluetooth adapters", "Phones"}));
    // The suite's products are the registry stand-in's: Tethra and Wirelet are not entered,
    // and the temporary folder holds none of its log files.
    QCOMPARE(childNames(childNamed(m_root, "Installed software")),
             QStringList({"Trovane Diagnova version", "Middleware library", "Demo set",
                          "Phone connection software", "Trovane Syncora"}));
}

void TestLinuxPcLog::items_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // The path serves as the row's name too, so a failure names the item it concerns. It also
    // means that each path can stand here only once without making the output ambiguous.
    const auto row = [](const char* path, const QString& expected) {
        QTest::newRow(path) << QString::fromUtf8(path) << expected;
    };
    // Operating system
    row("Operating system > Distribution", "Debian GNU/Linux 12 (bookworm)");
    // The kernel's facts are those of the prepared /proc, not of the machine that runs the test,
    // which is why fixed texts can be expected here.
    row("Operating system > Kernel", "Linux 6.1.0-18-amd64");
    row("Operating system > Architecture", "x86_64");
    row("Operating system > Desktop", "ubuntu, GNOME");
    row("Operating system > Session type", "Wayland");
    row("Operating system > User interface language", "C.UTF-8 (untranslated)");
    // User and group are the exception: they belong to the account that runs the test, so the
    // expected text is worked out by accountName().
    row("Operating system > User name", accountName(false));
    row("Operating system > Host name", "mira-laptop");
    row("Operating system > Primary user group", accountName(true));
    row("Operating system > Locale settings > LANG", "C.UTF-8");
    row("Operating system > Locale settings > LANGUAGE", "(not set)");
    row("Operating system > Locale settings > LC_ALL", "(not set)");
    // A category is listed when it differs from LANG. This one also decides the date and time
    // formats expected below, which are those of the POSIX locale.
    row("Operating system > Locale settings > LC_TIME", "POSIX");
    row("Operating system > Locale settings > LC_MONETARY",
        "xx_YY.UTF-8 (not installed; the C locale is used)");
    // Categories that follow LANG are not repeated.
    row("Operating system > Locale settings > LC_NUMERIC", "<missing>");
    // The monetary category names a locale that is not installed, but the decimal symbol and the
    // separator belong to the numeric category. That one follows LANG, whose C locale has a point
    // and no separator.
    row("Operating system > Locale settings > Decimal symbol", ".");
    row("Operating system > Locale settings > Thousands separator", "(none)");
    row("Operating system > Locale settings > Date format", "%m/%d/%y");
    row("Operating system > Locale settings > Time format", "%H:%M:%S");
    row("Operating system > Locale settings > Character set", "UTF-8");
    row("Operating system > Locale settings > Measurement system", "Metric system (S.I.)");
    row("Operating system > Time zone information > Time zone", "Europe/Berlin");
    // A folder is reported with its state, and both states occur: one that the prepared system
    // holds and one that is only named in the settings. $ROOT stands for the temporary folder
    // until items() fills it in.
    row("Operating system > User folders > Desktop", "$ROOT/home/mira/Desktop (exists)");
    row("Operating system > User folders > Documents", "$ROOT/home/mira/Dokumente (exists)");
    row("Operating system > User folders > Downloads", "/srv/downloads (does not exist)");
    // A relative path is no folder of xdg-user-dirs.
    row("Operating system > User folders > Music", "(not set)");
    row("Operating system > User folders > Pictures", "$ROOT/home/mira/Bilder (does not exist)");
    row("Operating system > User folders > Videos", "(not set)");
    // HOME and TMPDIR point into the prepared folder and so carry $ROOT; the runtime folder and
    // the displays are plain texts that are reported as they were set.
    row("Operating system > Environment variables > HOME", "$ROOT/home/mira");
    row("Operating system > Environment variables > TMPDIR", "$ROOT/tmp");
    row("Operating system > Environment variables > XDG_RUNTIME_DIR", "/run/user/1000");
    row("Operating system > Environment variables > XDG_CONFIG_HOME", "(not set)");
    row("Operating system > Environment variables > DISPLAY", ":0");
    row("Operating system > Environment variables > WAYLAND_DISPLAY", "wayland-0");
    row("Operating system > Environment variables > Does home directory exist", "yes");
    // This value also tells that the folder can be written to, unlike the user folders above, for
    // which only existence is noted.
    row("Operating system > Environment variables > Temporary folder", "$ROOT/tmp (writable)");

    // Hardware: the database's names, else the device's own, else its numbers.
    row("Hardware > USB devices > 2.0 root hub > Maker", "Linux Foundation");
    row("Hardware > USB devices > 2.0 root hub > ID", "1d6b:0002");
    row("Hardware > USB devices > 2.0 root hub > Port", "usb1");
    row("Hardware > USB devices > iPhone 5/5C/5S/6/SE/7/8/X/XR > Maker", "Apple, Inc.");
    row("Hardware > USB devices > iPhone 5/5C/5S/6/SE/7/8/X/XR > Serial number",
        "00008030001A2B3C4D5E6F70");
    row("Hardware > USB devices > Pixel 7 > Maker", "Google Inc.");
    row("Hardware > USB devices > Pixel 7 > Port", "1-3");
    row("Hardware > USB devices > AX201 Bluetooth > Maker", "Intel Corp.");
    // A device without a serial number has no such item at all, whereas an unknown maker, as in
    // the next row, is reported as "Not available".
    row("Hardware > USB devices > AX201 Bluetooth > Serial number", "<missing>");
    // This device has no name in the database or of its own, so its vendor and product numbers
    // become the name of its node.
    row("Hardware > USB devices > 1234:5678 > Maker", "Not available");
    row("Hardware > Bluetooth adapters > Bluetooth service (BlueZ)", "Running");
    row("Hardware > Bluetooth adapters > hci0 > Maker", "Intel Corp.");
    row("Hardware > Bluetooth adapters > hci0 > Connected through", "USB");
    // The block comes from the prepared rfkill entry, while the powered state below comes from
    // BlueZ. The two are independent, so a blocked adapter can still be reported as powered.
    row("Hardware > Bluetooth adapters > hci0 > Radio switch", "Blocked by software (rfkill)");
    row("Hardware > Bluetooth adapters > hci0 > Address", "00:1A:7D:DA:71:13");
    row("Hardware > Bluetooth adapters > hci0 > Bluetooth name", "mira-laptop");
    row("Hardware > Bluetooth adapters > hci0 > Powered", "yes");
    row("Hardware > Bluetooth adapters > hci0 > Discoverable", "no");
    // An adapter that BlueZ does not name, on no bus, without a switch.
    row("Hardware > Bluetooth adapters > hci1 > Maker", "Not available");
    row("Hardware > Bluetooth adapters > hci1 > Connected through", "Not available");
    row("Hardware > Bluetooth adapters > hci1 > Radio switch", "No radio switch");
    row("Hardware > Bluetooth adapters > hci1 > Address", "Not available");
    row("Hardware > Bluetooth adapters > hci1 > Powered", "<missing>");
    // The kernel names a connection through hci0 in this way. It lies among the adapters but must
    // not be listed as one.
    row("Hardware > Bluetooth adapters > hci0:11", "<missing>");
    row("Hardware > Phones > iPhone > Maker", "Apple Inc.");
    row("Hardware > Phones > iPhone > Connection", "iPhone or iPad (usbmuxd)");
    row("Hardware > Phones > iPhone > Serial number", "00008030001A2B3C4D5E6F70");
    row("Hardware > Phones > Pixel 7 > Maker", "Google");
    row("Hardware > Phones > Pixel 7 > Model", "Pixel 7");
    // One phone reached in two ways gives one entry with both ways joined by a comma, not two
    // entries.
    row("Hardware > Phones > Pixel 7 > Connection",
        "Android with USB debugging (adb), Media device (MTP)");
    row("Hardware > Phones > Pixel 7 > Port", "1-3");
    // The root hub is in the list of USB devices above but must not count as a phone.
    row("Hardware > Phones > 2.0 root hub", "<missing>");

    // Installed software
    row("Installed software > Trovane Diagnova version", QStringLiteral(DIAGNOVA_VERSION));
    row("Installed software > Middleware library > Path", "Not loaded");
    row("Installed software > Middleware library > Library named there", "$ROOT" + library);
    row("Installed software > Middleware library > Kind", "Substitute middleware (simulated phones)");
    // Only a file of root's can be the package manager's.
    row("Installed software > Middleware library > Version",
        geteuid() == 0 ? "1.0.0-1 (package diagnova)" : "Not installed from a package");
    row("Installed software > Middleware library > Registry stand-in",
        "$ROOT/etc/diagnova/registry.ini (exists)");
    row("Installed software > Demo set > Phones folder", "$ROOT" + phonesFolder + " (exists)");
    row("Installed software > Demo set > Simulated phones", "ada-t900, ben-b20");
    row("Installed software > Phone connection software > usbmuxd",
        "1.1.1-2+deb12u1 (package usbmuxd)");
    row("Installed software > Phone connection software > libimobiledevice",
        "1.3.0-6+b3 (package libimobiledevice6)");
    // Removed, its settings kept: not installed.
    row("Installed software > Phone connection software > libusbmuxd", "Not installed");
    // The first installed architecture.
    row("Installed software > Phone connection software > libmtp", "1.1.20-1 (package libmtp9)");
    row("Installed software > Phone connection software > adb", "Not installed");
    row("Installed software > Phone connection software > usbmuxd service",
        "Running (process 812)");
    // The port is the default one, as the prepared environment names no other; a variant below
    // sets a different one.
    row("Installed software > Phone connection software > adb server",
        "Running, listening on port 5037");
    row("Installed software > Phone connection software > udev rules > usbmuxd (iPhones)",
        "Installed: /usr/lib/udev/rules.d/39-usbmuxd.rules");
    row("Installed software > Phone connection software > udev rules > libmtp (MTP devices)",
        "Installed: /lib/udev/rules.d/69-libmtp.rules");
    row("Installed software > Phone connection software > udev rules > adb (Android)",
        "Not installed (package android-sdk-platform-tools-common)");
    // udev lets a file in /etc/udev/rules.d replace a file of the same name in the system's
    // folders. The report names the file that does so, to show where the rules were switched off.
    row("Installed software > Phone connection software > udev rules > "
        "Seat access (uaccess)",
        "Switched off: /etc/udev/rules.d/73-seat-late.rules");
    row("Installed software > Phone connection software > Access to phones > iPhone (port 1-2)",
        "Not needed: usbmuxd opens iPhones for every user");
    // Access is checked for the user who runs the test, on the device file in the prepared folder.
    // accessForAnotherUser() covers the refusal.
    row("Installed software > Phone connection software > Access to phones > Pixel 7 (port 1-3)",
        "yes");
    row("Installed software > Trovane Syncora > Version", "7.1.18.0");
}

void TestLinuxPcLog::items()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The temporary folder has a new name in each run, so the placeholder is filled in only here.
    // Texts without it pass through unchanged.
    expected.replace(QLatin1String("$ROOT"), m_system->root());
    QCOMPARE(valueAt(m_root, path), expected);
}

void TestLinuxPcLog::timeZone()
{
    // The zone /etc/localtime links to wins over /etc/timezone; its offset and daylight
    // saving time are the time zone database's for the moment of the retrieval.
    const CLogItem* zone = nodeAt(m_root, "Operating system > Time zone information");
    QVERIFY(zone);
    const QTimeZone berlin("Europe/Berlin");
    // The expected texts depend on the day the test runs, so they are derived from the time zone
    // database at the end of the retrieval instead of being fixed to one season.
    const bool summer = berlin.isDaylightTime(m_after);
    // Whole hours are written without minutes, "+1" or "+2"; a zone such as India's gives "+5:30"
    // in the variants.
    QCOMPARE(childValue(zone, "UTC offset"), summer ? QStringLiteral("+2") : QStringLiteral("+1"));
    const QString saving = childValue(zone, "Daylight saving time");
    if (summer) {
        QCOMPARE(saving, QStringLiteral("in force now"));
    } else {
        QVERIFY2(saving.startsWith(QLatin1String("not in force now; begins ")), qPrintable(saving));
        // The text in front of the date is 25 characters long and is cut off by its own length,
        // which leaves the ISO date for the parser.
        const QDateTime begins =
            QDateTime::fromString(saving.mid(int(qstrlen("not in force now; begins "))), Qt::ISODate);
        QVERIFY(begins > m_after);
        // The reported moment must itself be in daylight saving time, not the last one before it.
        QVERIFY(berlin.isDaylightTime(begins));
    }
    QDateTime stamp = QDateTime::fromString(childValue(zone, "UTC timestamp"), Qt::ISODate);
    // setTimeZone() keeps the clock reading and changes only the zone it is read in. A text
    // without a zone is parsed as local time, so without this line the comparison would be off by
    // the machine's offset from UTC.
    stamp.setTimeZone(QTimeZone::utc());
    QVERIFY(stamp >= m_before && stamp <= m_after);
}

void TestLinuxPcLog::noItemNamesWindows()
{
    // The check covers the names of items as well as their values and ignores case, so a text
    // shared with the Windows report would show up wherever it stands.
    QStringList texts;
    collect(m_root, texts);
    for (const QString& text : std::as_const(texts))
        QVERIFY2(!text.contains(QLatin1String("Windows"), Qt::CaseInsensitive), qPrintable(text));
}

void TestLinuxPcLog::variants_data()
{
    QTest::addColumn<CTweak>("tweak");
    QTest::addColumn<CHandler>("handler");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Each row changes a freshly prepared laptop with the tweak, calls one item function and
    // compares one value. The tweak returns false when it could not make its change, and the row
    // then fails instead of testing an unchanged machine. The path starts below the returned item.
    const auto row = [](const char* name, CTweak tweak, CHandler handler, const char* path,
                        const QString& expected) {
        QTest::newRow(name) << tweak << handler << QString::fromUtf8(path) << expected;
    };

    // os-release
    row("os-release only below /usr/lib", [](CLinuxSystemFixture& s) { return s.remove("/etc/os-release"); },
        distributionItem, "Distribution", "Debian GNU/Linux 12 (bookworm)");
    // The row above shows that the copy below /usr/lib is enough, so both have to go before the
    // name is unavailable.
    row("no os-release", [](CLinuxSystemFixture& s) {
            return s.remove("/etc/os-release") && s.remove("/usr/lib/os-release");
        }, distributionItem, "Distribution", "Not available");
    // Without a pretty name the text is put together from NAME and VERSION with a blank between
    // them. Both kinds of quotes are taken off, and \" inside double quotes becomes a plain quote.
    row("os-release without a pretty name", [](CLinuxSystemFixture& s) {
            return s.write("/usr/lib/os-release", "NAME='Alpine Linux'\nVERSION=\"3.19 \\\"edge\\\"\"\n");
        }, distributionItem, "Distribution", "Alpine Linux 3.19 \"edge\"");
    row("os-release without names", [](CLinuxSystemFixture& s) {
            return s.write("/usr/lib/os-release", "ID=custom\n");
        }, distributionItem, "Distribution", "Linux");
    // The name stands in the first 16 bytes, followed by 70000 more. It must still not be used: a
    // file over the limit counts as unreadable as a whole, not as cut off.
    row("os-release larger than any", [](CLinuxSystemFixture& s) {
            return s.write("/usr/lib/os-release", "PRETTY_NAME=Big\n" + QByteArray(70000, '#'));
        }, distributionItem, "Distribution", "Not available");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The time
    // limit in variants() catches a reader that would wait.
    row("os-release is a FIFO", [](CLinuxSystemFixture& s) {
            return s.makeFifo("/usr/lib/os-release");
        }, distributionItem, "Distribution", "Not available");
    // Unlike a file that is too large, a line that is too long is only skipped, and the entry
    // after it is still found.
    row("os-release with a line longer than any", [](CLinuxSystemFixture& s) {
            return s.write("/usr/lib/os-release",
                           "X=\"" + QByteArray(5000, 'x') + "\"\nPRETTY_NAME=\"After\"\n");
        }, distributionItem, "Distribution", "After");

    // kernel
    row("no kernel release", [](CLinuxSystemFixture& s) { return s.remove("/proc/sys/kernel/osrelease"); },
        kernelItem, "Kernel", "Not available");
    row("no architecture file", [](CLinuxSystemFixture& s) { return s.remove("/proc/sys/kernel/arch"); },
        architectureItem, "Architecture", "Not available");
    row("no host name", [](CLinuxSystemFixture& s) { return s.remove("/proc/sys/kernel/hostname"); },
        hostNameItem, "Host name", "Not available");

    // desktop and session
    row("X11 session", [](CLinuxSystemFixture& s) {
            s.environment().set("XDG_SESSION_TYPE", "x11");
            return true;
        }, sessionTypeItem, "Session type", "X11");
    row("text console", [](CLinuxSystemFixture& s) {
            s.environment().set("XDG_SESSION_TYPE", "tty");
            return true;
        }, sessionTypeItem, "Session type", "Text console");
    // The session type and the Wayland display both have to go, so that DISPLAY alone is left to
    // judge by. The report then notes where the answer came from.
    row("session from the display", [](CLinuxSystemFixture& s) {
            s.environment().unset("XDG_SESSION_TYPE");
            s.environment().unset("WAYLAND_DISPLAY");
            return true;
        }, sessionTypeItem, "Session type", "X11 (from DISPLAY)");
    row("no session at all", [](CLinuxSystemFixture& s) {
            s.clearEnvironment();
            return true;
        }, sessionTypeItem, "Session type", "(not set)");
    row("desktop session name only", [](CLinuxSystemFixture& s) {
            s.environment().unset("XDG_CURRENT_DESKTOP");
            s.environment().set("DESKTOP_SESSION", "xfce");
            return true;
        }, desktopItem, "Desktop", "xfce");

    // language and locale
    row("language list of a translated locale", [](CLinuxSystemFixture& s) {
            s.environment().set("LANG", "de_DE.UTF-8");
            s.environment().set("LANGUAGE", "fr_CA:de");
            return true;
        }, uiLanguageItem, "User interface language", "French (Canada) (fr_CA)");
    // LANG is still C.UTF-8 here. In the C locale gettext ignores LANGUAGE, so the list that wins
    // in the row above has no effect.
    row("language list ignored in the C locale", [](CLinuxSystemFixture& s) {
            s.environment().set("LANGUAGE", "fr_CA:de");
            return true;
        }, uiLanguageItem, "User interface language", "C.UTF-8 (untranslated)");
    // LC_MESSAGES outranks LANG for the language of messages, although LANG stays set to the C
    // locale.
    row("messages of their own", [](CLinuxSystemFixture& s) {
            s.environment().set("LC_MESSAGES", "pt_BR.UTF-8");
            return true;
        }, uiLanguageItem, "User interface language", "Portuguese (Brazil) (pt_BR.UTF-8)");
    // LC_ALL outranks each single category, so the monetary locale that is not installed no longer
    // appears.
    row("LC_ALL over every category", [](CLinuxSystemFixture& s) {
            s.environment().set("LC_ALL", "POSIX");
            return true;
        }, localeSettingsItem, "LC_MONETARY", "POSIX");
    row("nothing set: POSIX", [](CLinuxSystemFixture& s) {
            s.clearEnvironment();
            return true;
        }, localeSettingsItem, "LANG", "(not set)");
    // The C library keeps the C locale for a category whose locale is missing.
    row("formats of a locale not installed", [](CLinuxSystemFixture& s) {
            s.environment().set("LC_NUMERIC", "xx_YY.UTF-8");
            s.environment().set("LC_MEASUREMENT", "xx_YY.UTF-8");
            return true;
        }, localeSettingsItem, "Decimal symbol", ".");
    row("formats of a locale not installed noted", [](CLinuxSystemFixture& s) {
            s.environment().set("LC_NUMERIC", "xx_YY.UTF-8");
            return true;
        }, localeSettingsItem, "LC_NUMERIC", "xx_YY.UTF-8 (not installed; the C locale is used)");

    // time zone
    row("TZ names a zone", [](CLinuxSystemFixture& s) {
            s.environment().set("TZ", ":America/New_York");
            return true;
        }, linuxTimeZoneItem, "Time zone", "America/New_York");
    // The zone is found from the part of the path after the database's folder and the "right/"
    // below it. Asia/Kolkata also shows an offset with minutes.
    row("TZ names a zone file", [](CLinuxSystemFixture& s) {
            s.environment().set("TZ", "/usr/share/zoneinfo/right/Asia/Kolkata");
            return true;
        }, linuxTimeZoneItem, "UTC offset", "+5:30");
    // A TZ that is set but empty means UTC, while an unset one leaves the choice to
    // /etc/localtime. The fixture therefore has to set an empty text here rather than unset the
    // variable.
    row("empty TZ is UTC", [](CLinuxSystemFixture& s) {
            s.environment().set("TZ", "");
            return true;
        }, linuxTimeZoneItem, "Daylight saving time", "not used");
    // A rule gives offsets but names no zone of the database, so no offset is reported, even
    // though one stands in the rule.
    row("TZ rule names no zone", [](CLinuxSystemFixture& s) {
            s.environment().set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
            return true;
        }, linuxTimeZoneItem, "UTC offset", "Not available");
    // The prepared /etc/timezone names another zone than the link does, so the value shows which
    // of the two was used.
    row("zone from /etc/timezone", [](CLinuxSystemFixture& s) { return s.remove("/etc/localtime"); },
        linuxTimeZoneItem, "Time zone", "Asia/Tokyo");
    // A copied file has no link target that would name the zone. /etc/timezone has to go as well,
    // or its zone would be reported as in the row above.
    row("localtime copied, not linked", [](CLinuxSystemFixture& s) {
            return s.remove("/etc/localtime") && s.write("/etc/localtime", "TZif2") &&
                   s.remove("/etc/timezone");
        }, linuxTimeZoneItem, "Time zone", "Not available");

    // folders and environment
    row("no user-dirs.dirs", [](CLinuxSystemFixture& s) { return s.remove(home + "/.config/user-dirs.dirs"); },
        userFoldersItem, "Desktop", "(not set)");
    // The variable needs the real path, with the root in front, whereas write() takes the path as
    // the system names it. $HOME in the settings is then replaced by the prepared home folder.
    row("configuration folder of its own", [](CLinuxSystemFixture& s) {
            s.environment().set("XDG_CONFIG_HOME", QFile::encodeName(s.root() + "/etc/xdg-mira"));
            return s.write("/etc/xdg-mira/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME\"\n");
        }, userFoldersItem, "Videos", "$ROOT/home/mira (exists)");
    row("home gone", [](CLinuxSystemFixture& s) { return s.remove(home); },
        linuxEnvironmentItem, "Does home directory exist", "no");
    row("temporary folder missing", [](CLinuxSystemFixture& s) { return s.remove("/tmp"); },
        linuxEnvironmentItem, "Temporary folder", "$ROOT/tmp (does not exist)");

    // devices
    row("udev cannot be asked", [](CLinuxSystemFixture& s) {
            s.udev().setFailing(true);
            return true;
        }, usbDevicesItem, "USB devices", "Not available");
    row("no USB devices", [](CLinuxSystemFixture& s) {
            s.udev().load(std::string());
            return true;
        }, usbDevicesItem, "USB devices", "No devices present");
    row("no phones", [](CLinuxSystemFixture& s) {
            s.udev().load(std::string());
            return true;
        }, phonesItem, "Phones", "No phones connected");
    row("no Bluetooth adapter", [](CLinuxSystemFixture& s) {
            return s.remove("/sys/class/bluetooth/hci0") && s.remove("/sys/class/bluetooth/hci1");
        }, bluetoothAdaptersItem, "Bluetooth adapters", "No devices present");
    // The prepared adapter is already blocked by software. With the hardware switch set as well,
    // the hardware block is the one reported.
    row("radio blocked by its switch", [](CLinuxSystemFixture& s) {
            return s.write("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/bluetooth/hci0/"
                           "rfkill0/hard", "1\n");
        }, bluetoothAdaptersItem, "hci0 > Radio switch", "Blocked by a hardware switch");

    // phone software
    row("no package database", [](CLinuxSystemFixture& s) { return s.remove("/var/lib/dpkg/status"); },
        phoneSoftwareItem, "usbmuxd", "Not available");
    // The overlong description stands between the package's name and its version, so the row also
    // shows that skipping a line does not end the entry it belongs to.
    row("package database with a line longer than any", [](CLinuxSystemFixture& s) {
            return s.write("/var/lib/dpkg/status",
                           "Package: adb\nDescription: " + QByteArray(300 * 1024, 'x') +
                               "\nStatus: install ok installed\nVersion: 1:29.0.6-28\n");
        }, phoneSoftwareItem, "adb", "1:29.0.6-28 (package adb)");
    // Append mode keeps the entries already there, so usbmuxd is still listed and only the size
    // can be the reason for the answer. Growing the file to 257 MB by resize() writes no data.
    row("package database larger than any is not read", [](CLinuxSystemFixture& s) {
            QFile file(s.filePath("/var/lib/dpkg/status"));
            return file.open(QIODevice::Append) && file.resize(257LL * 1024 * 1024);
        }, phoneSoftwareItem, "usbmuxd", "Not available");
    row("usbmuxd not running", [](CLinuxSystemFixture& s) { return s.remove("/proc/812"); },
        phoneSoftwareItem, "usbmuxd service", "Not running");
    row("adb server on a port of its own", [](CLinuxSystemFixture& s) {
            s.environment().set("ANDROID_ADB_SERVER_PORT", "5038");
            return true;
        }, phoneSoftwareItem, "adb server", "Not running (nothing listens on port 5038)");
    // The IPv4 table is cut down to its heading, so that only the IPv6 one can give the answer.
    // Ports are in hexadecimal there: 13AD is 5037, and the state 0A is a listening socket.
    row("adb server on IPv6", [](CLinuxSystemFixture& s) {
            return s.write("/proc/net/tcp", "  sl  local_address\n") &&
                   s.write("/proc/net/tcp6",
                           "  sl  local_address\n   0: 00000000000000000000000001000000:13AD "
                           "00000000000000000000000000000000:0000 0A 0\n");
        }, phoneSoftwareItem, "adb server", "Running, listening on port 5037");
    // Here 13AD is the port of the far end, and the state 01 is an open connection. A search for
    // the port alone would take this client for a server.
    row("a connection to the port is no server", [](CLinuxSystemFixture& s) {
            return s.write("/proc/net/tcp", "  sl  local_address\n   0: 0100007F:A1B2 "
                                            "0100007F:13AD 01 0\n");
        }, phoneSoftwareItem, "adb server", "Not running (nothing listens on port 5037)");
    // An empty file of the same name in /etc hides the packaged rules, which is udev's usual way
    // to switch them off. The packaged file itself is still there.
    row("rules switched off by an empty file", [](CLinuxSystemFixture& s) {
            return s.write("/etc/udev/rules.d/69-libmtp.rules", QByteArray());
        }, phoneSoftwareItem, "udev rules > libmtp (MTP devices)",
        "Switched off: /etc/udev/rules.d/69-libmtp.rules");
    row("rules of the administrator's", [](CLinuxSystemFixture& s) {
            return s.write("/etc/udev/rules.d/51-android.rules", "SUBSYSTEM==\"usb\"\n");
        }, phoneSoftwareItem, "udev rules > adb (Android)",
        "Installed: /etc/udev/rules.d/51-android.rules");
    row("phone without its device file", [](CLinuxSystemFixture& s) { return s.remove("/dev/bus/usb/001/005"); },
        phoneSoftwareItem, "Access to phones > Pixel 7 (port 1-3)",
        "No: /dev/bus/usb/001/005 does not exist");

    // the middleware library
    row("the phone library of a package", [](CLinuxSystemFixture& s) {
            return s.write("/etc/diagnova/registry.ini",
                           "[SOFTWARE\\Tethra\\API]\nDMAPI=" + s.root().toUtf8() +
                               "/usr/lib/x86_64-linux-gnu/libmtp.so.9\n");
        }, middlewareLibraryItem, "Version", "1.1.20-1 (package libmtp9)");
    row("the phone library is no substitute", [](CLinuxSystemFixture& s) {
            return s.write("/etc/diagnova/registry.ini",
                           "[SOFTWARE\\Tethra\\API]\nDMAPI=" + s.root().toUtf8() +
                               "/usr/lib/diagnova/phonelib/libZezaDEZ.so\n");
        }, middlewareLibraryItem, "Kind", "Phone library");
    row("library of the substitute's name elsewhere has no demo", [](CLinuxSystemFixture& s) {
            return s.write("/etc/diagnova/registry.ini",
                           "[SOFTWARE\\Tethra\\API]\nDMAPI=" + s.root().toUtf8() +
                               "/opt/phones/libZezaDEZ.so\n");
        }, demoSetItem, "", "<none>");
    row("library file missing", [](CLinuxSystemFixture& s) { return s.remove(library); },
        middlewareLibraryItem, "Version", "Not available");
    // Only root may give a file away. For any other user chown() fails, but the file already
    // belongs to that user and not to root, so the row tests the same thing.
    row("library of a user's", [](CLinuxSystemFixture& s) {
            return ::chown(QFile::encodeName(s.filePath(library)).constData(), 65534, 65534) == 0 ||
                   geteuid() != 0;
        }, middlewareLibraryItem, "Version", "Not installed from a package");
    row("no registry stand-in", [](CLinuxSystemFixture& s) { return s.remove("/etc/diagnova/registry.ini"); },
        middlewareLibraryItem, "Registry stand-in", "$ROOT/etc/diagnova/registry.ini (does not exist)");
    row("no registry stand-in names nothing", [](CLinuxSystemFixture& s) { return s.remove("/etc/diagnova/registry.ini"); },
        middlewareLibraryItem, "Library named there", "(not set)");
    row("no phones folder", [](CLinuxSystemFixture& s) { return s.remove(phonesFolder); },
        demoSetItem, "Simulated phones", "None");
    // The 70 new folders join the two prepared ones, which makes 72. The list stops at 64 names,
    // the two and phone-00 to phone-61, and the remaining 8 are only counted. The leading zero
    // keeps the names in numerical order when sorted as text.
    row("phones folder of many", [](CLinuxSystemFixture& s) {
            for (int i = 0; i < 70; ++i) {
                if (!s.makeFolder(phonesFolder + QStringLiteral("/phone-%1").arg(i, 2, 10, QLatin1Char('0'))))
                    return false;
            }
            return true;
        }, demoSetItem, "Simulated phones", []() -> QString {
            QStringList names{QStringLiteral("ada-t900"), QStringLiteral("ben-b20")};
            for (int i = 0; i < 62; ++i)
                names.append(QStringLiteral("phone-%1").arg(i, 2, 10, QLatin1Char('0')));
            return names.join(QStringLiteral(", ")) + QStringLiteral(", and 8 more");
        }());
}

void TestLinuxPcLog::variants()
{
    QFETCH(CTweak, tweak);
    QFETCH(CHandler, handler);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // A system for each row keeps one tweak from showing in the next. The shared report is already
    // retrieved and does not change with it.
    CLinuxSystemFixture system;
    QVERIFY(system.isValid());
    QVERIFY(system.prepareLaptop());
    // The tweak runs after the laptop is complete and before the item function reads it; in any
    // other order the change would be overwritten or come too late.
    QVERIFY(tweak(system));
    expected.replace(QLatin1String("$ROOT"), system.root());

    QElapsedTimer timer;
    timer.start();
    // The caller owns the node an item function returns, which may be null.
    std::unique_ptr<CLogItem> node(handler());
    // No file in the way of a reader may hold it up (a FIFO, a huge file).
    QVERIFY(timer.elapsed() < 10000);
    if (!node) {
        QCOMPARE(QStringLiteral("<none>"), expected);
        return;
    }
    // An item is its own value; in a section the path leads to one.
    if (path.isEmpty() || (node->hasValue() && node->name() == path)) {
        QCOMPARE(node->value(), expected);
        return;
    }
    // Left over are rows that lead into a section. "USB devices" was handled above although it is
    // usually a section, because it turns into a plain value when there is nothing to list.
    QCOMPARE(valueAt(node.get(), path), expected);
}

void TestLinuxPcLog::accessForAnotherUser()
{
    // The access check is the kernel's own answer for this process: a user who is not root
    // and not in the device's group may not open a phone whose file is root's alone.
    CLinuxSystemFixture system;
    QVERIFY(system.isValid());
    QVERIFY(system.prepareLaptop());
    const QString path =
        QStringLiteral("Access to phones > Pixel 7 (port 1-3)");
    const QString expected = QStringLiteral("No: this user may not open /dev/bus/usb/001/005 "
                                            "(Permission denied)");
    // Mode 0 takes the file from its owner too, so an ordinary user can be refused in this very
    // process. Root passes such checks regardless of the mode and needs the child below.
    if (geteuid() != 0) {
        QVERIFY(::chmod(QFile::encodeName(system.filePath("/dev/bus/usb/001/005")).constData(),
                        0) == 0);
        std::unique_ptr<CLogItem> node(phoneSoftwareItem());
        QCOMPARE(valueAt(node.get(), path), expected);
        return;
    }
    // As root, the check runs in a child that has become nobody. The folders on the way are
    // open to it (it reads the distribution's name below), the phone's file is not.
    for (const QString& folder : {m_system->root(), system.root()})
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    // The child cannot report through Qt Test, whose results belong to the parent, so it sends its
    // text through a pipe and the parent compares it.
    int answer[2];
    QVERIFY(::pipe(answer) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(answer[0]);
        // The status stays 1 unless every step succeeds. The child leaves by _exit(), so it runs
        // no destructors, which would otherwise remove folders the parent still uses.
        int status = 1;
        // The order is needed: changing groups takes root's rights, and setuid() gives them up for
        // good. Clearing the additional groups keeps a group of the device from letting the child
        // in after all.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            std::unique_ptr<CLogItem> node(phoneSoftwareItem());
            std::unique_ptr<CLogItem> distribution(distributionItem());
            // The distribution's name goes first as proof that the child can read the prepared
            // system. A refusal after it then concerns the phone's file and not a folder on the
            // way.
            const QByteArray value =
                (distribution->value() + QLatin1Char('\n') + valueAt(node.get(), path)).toUtf8();
            status = ::write(answer[1], value.constData(), size_t(value.size())) == value.size() ? 0 : 1;
        }
        ::_exit(status);
    }
    ::close(answer[1]);
    QByteArray value;
    char buffer[512];
    // read() returns 0 only when no process holds the writing end any more, which is why the
    // parent has closed its own copy. The text is read before waiting, so a child with a full pipe
    // could not block both.
    for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        value.append(buffer, got);
    ::close(answer[0]);
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(QString::fromUtf8(value),
             QStringLiteral("Debian GNU/Linux 12 (bookworm)\n") + expected);
}

void TestLinuxPcLog::bluezStates_data()
{
    // "bus" starts the private bus and "service" puts BlueZ on it; "mode" chooses how BlueZ
    // behaves and is not used without a bus. The folder name is for the row that needs special
    // characters in the root.
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("service");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("folderName");

    QTest::newRow("no system bus") << false << false << "" << "Not running (no system bus)"
                                   << "Not available" << "";
    QTest::newRow("bus without BlueZ") << true << false << "" << "Not running" << "Not available"
                                       << "";
    QTest::newRow("BlueZ answers") << true << true << "normal" << "Running"
                                   << "00:1A:7D:DA:71:13" << "";
    // The socket's path goes into the bus address escaped.
    QTest::newRow("root with blanks and a comma")
        << true << true << "normal" << "Running" << "00:1A:7D:DA:71:13" << "a root, with blanks";
    // BlueZ is there but its answer never comes or, in the next row, has the wrong type. Both
    // count as running without an answer, and the address stays unavailable, while the adapters
    // are still listed.
    QTest::newRow("BlueZ gives no answer") << true << true << "silent"
                                           << "Running, but gave no answer" << "Not available"
                                           << "";
    QTest::newRow("BlueZ answers with the wrong type")
        << true << true << "wrong-type" << "Running, but gave no answer" << "Not available" << "";
}

void TestLinuxPcLog::bluezStates()
{
    QFETCH(bool, bus);
    QFETCH(bool, service);
    QFETCH(QString, mode);
    QFETCH(QString, state);
    QFETCH(QString, address);
    QFETCH(QString, folderName);

    CLinuxSystemFixture system(folderName);
    QVERIFY(system.isValid());
    QVERIFY(system.prepareLaptop());
    // Declared after the system and therefore destroyed before it, so the bus ends while the
    // folder with its socket is still there.
    std::unique_ptr<CFakeBluez> bluez;
    if (bus) {
        bluez = std::make_unique<CFakeBluez>(
            system.filePath(busSocket),
            QStringList{QStringLiteral("--mode"), mode, QStringLiteral("--adapter"),
                        QStringLiteral("hci0,00:1A:7D:DA:71:13,mira-laptop,pa")},
            service);
        QVERIFY2(bluez->isValid(), qPrintable(bluez->error()));
    }
    QElapsedTimer timer;
    timer.start();
    // Called directly on the test's thread, without the rest of the report, so the time measured
    // is that of this one item.
    std::unique_ptr<CLogItem> node(bluetoothAdaptersItem());
    // One call's time limit at most, however BlueZ behaves.
    QVERIFY(timer.elapsed() < 3 * 1000);
    QCOMPARE(childValue(node.get(), "Bluetooth service (BlueZ)"), state);
    QCOMPARE(valueAt(node.get(), "hci0 > Address"), address);
    // The paired phone below the adapter is never an adapter of its own.
    QCOMPARE(childNames(node.get()),
             QStringList({"Bluetooth service (BlueZ)", "hci0", "hci1"}));
}

void TestLinuxPcLog::maskedReport()
{
    // With personal details hidden, the report holds none of the prepared machine's: the
    // user, the home folder, the host name, the phones' serial numbers, the adapter's address
    // and name. What support staff need stays.
    CPersonalDetailsMasker::Identity identity = CPersonalDetailsMasker::systemIdentity();
    // The identity is that of the account running the test, with the prepared home folder put in.
    // The host name is deliberately a different one, so the prepared name can be hidden only if
    // the masker learns it from the report.
    identity.homeFolder = m_system->root() + home;
    identity.hostNames = QStringList{QStringLiteral("vm-of-the-test")};
    CPersonalDetailsMasker masker(identity);
    // Learning has to come before the first mask() call, as a detail may appear in the report
    // earlier than the item that identifies it.
    masker.learnFrom(m_root);
    QString plain;
    QString hidden;
    QList<const CLogItem*> pending{m_root};
    while (!pending.isEmpty()) {
        const CLogItem* node = pending.takeLast();
        plain += node->name() + QLatin1String(": ") + node->value() + QLatin1Char('\n');
        // A value is masked together with its item's name, which can show that it is personal
        // where the text alone would not. Names are masked as well, since they can hold details
        // too.
        hidden += masker.mask(node->name()) + QLatin1String(": ") +
                  masker.maskValue(node->name(), node->value()) + QLatin1Char('\n');
        const QList<CLogItem*> children = node->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
    const QStringList personal{QStringLiteral("00008030001A2B3C4D5E6F70"),
                               QStringLiteral("28161FDH2000AB"),
                               QStringLiteral("00:1A:7D:DA:71:13"),
                               QStringLiteral("mira-laptop"),
                               m_system->root() + home,
                               identity.userName};
    for (const QString& detail : personal) {
        // A detail must be present in the plain report first. Without this check, one that the
        // report never held would pass as hidden.
        QVERIFY2(plain.contains(detail), qPrintable(detail));
        QVERIFY2(!hidden.contains(detail), qPrintable(detail + QLatin1Char('\n') + hidden));
    }
    // Versions, device numbers, the time zone and the phone's model have to survive, so a masker
    // that hides too much fails as well.
    for (const char* kept : {"Debian GNU/Linux 12 (bookworm)", "1.1.20-1 (package libmtp9)",
                             "05ac:12a8", "Linux 6.1.0-18-amd64", "Europe/Berlin", "Pixel 7"})
        QVERIFY2(hidden.contains(QLatin1String(kept)), kept);
}

void TestLinuxPcLog::boundedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // The first limit is for the whole file and the second for one line, both in bytes.
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("maxLine");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("status");

    // An empty line is kept, and the last line counts without a line break at its end.
    QTest::newRow("lines") << QByteArray("a\nbc\n\nd") << 100 << 10
                           << QStringList({"a", "bc", "", "d"}) << int(CBoundedFile::Ok);
    // The 40000 bytes are far over the line limit of 10 but within that of the file. They give a
    // single marker, not one for each piece read, and the next line is whole again.
    QTest::newRow("long line skipped")
        << QByteArray("a\n" + QByteArray(40000, 'x') + "\nb\n") << 100000 << 10
        << QStringList({"a", "<too long>", "b"}) << int(CBoundedFile::Ok);
    QTest::newRow("long last line")
        << QByteArray("a\n" + QByteArray(20, 'x')) << 100 << 10
        << QStringList({"a", "<too long>"}) << int(CBoundedFile::Ok);
    // Ten bytes fit a limit of ten: the line break does not count towards the length.
    QTest::newRow("line at the limit") << QByteArray("0123456789\n") << 100 << 10
                                       << QStringList({"0123456789"}) << int(CBoundedFile::Ok);
    // With 200 bytes and a limit of 100 no line is handed out at all, and the status gives the
    // reason.
    QTest::newRow("larger than the limit")
        << QByteArray(200, 'x') << 100 << 1000 << QStringList() << int(CBoundedFile::TooLarge);
}

void TestLinuxPcLog::boundedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, maxBytes);
    QFETCH(int, maxLine);
    QFETCH(QStringList, lines);
    QFETCH(int, status);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    // The content may still be in the buffer of QFile until now; closing writes it out before the
    // reader opens the same path.
    out.close();

    CBoundedFile file(path, maxBytes, maxLine);
    QStringList read;
    if (file.open()) {
        QByteArray line;
        // Only End stops the loop. A line that is too long gives its marker and reading goes on,
        // so the list keeps the place of each skipped line.
        for (CBoundedFile::LineResult result; (result = file.readLine(line)) != CBoundedFile::End;)
            read.append(result == CBoundedFile::Line ? QString::fromUtf8(line)
                                                     : QStringLiteral("<too long>"));
    }
    // The status is compared after reading, so it covers a limit noticed on opening as well as one
    // noticed on the way.
    QCOMPARE(int(file.status()), status);
    QCOMPARE(read, lines);

    // A file of /proc reports no size; it is read up to its limit all the same.
    QByteArray data;
    QCOMPARE(CBoundedFile::readAll(QStringLiteral("/proc/self/status"), 16, data),
             CBoundedFile::TooLarge);
    // The same file with room enough, 1048576 bytes, is read whole, so the failure above came from
    // the limit of 16 and not from the missing size.
    QCOMPARE(CBoundedFile::readAll(QStringLiteral("/proc/self/status"), 1 << 20, data),
             CBoundedFile::Ok);
    QVERIFY(data.startsWith("Name:"));
    // A folder and a path that does not exist have results of their own, so a caller can tell them
    // from a file that is too large.
    QCOMPARE(CBoundedFile::readAll(folder.path(), 100, data), CBoundedFile::NotRegular);
    QCOMPARE(CBoundedFile::readAll(folder.filePath(QStringLiteral("none")), 100, data),
             CBoundedFile::Missing);
}

// This main function creates a QCoreApplication, so the test runs without a display. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestLinuxPcLog)
#include "tst_linuxpclog.moc"
