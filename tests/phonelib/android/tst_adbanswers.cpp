// What the adb server and the phones answer, read by the parsers of the adb client: the
// device lists, getprop, dumpsys battery, df and pm install, with their limits.

#include "phonelib/android/adbfacts.h"
#include "phonelib/android/cadbbattery.h"
#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbinstalloutcome.h"
#include "phonelib/android/cadbproperties.h"
#include "phonelib/android/cadbstatus.h"
#include "phonelib/android/cadbstorage.h"

#include <QTest>

// The tables below hold these enumerations as columns, and Qt Test can store and fetch a column
// only if its type is known to the meta-type system.
Q_DECLARE_METATYPE(CAdbDevice::State)
Q_DECLARE_METATYPE(CAdbStatus::Code)

class TestAdbAnswers : public QObject
{
    Q_OBJECT

private slots:
    void deviceList_data();
    void deviceList();
    void deviceListLimits_data();
    void deviceListLimits();
    void properties_data();
    void properties();
    void battery_data();
    void battery();
    void storage_data();
    void storage();
    void installOutcome_data();
    void installOutcome();
    void failureTexts_data();
    void failureTexts();
    void deviceName_data();
    void deviceName();
};

// The columns after the count describe the first device of the list; of further devices only the
// number is checked.
void TestAdbAnswers::deviceList_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<CAdbDevice::State>("state");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("usb");

    // Fields after the state are pairs of key and value: usb:1-4 gives "1-4" and model:Pixel_7
    // gives "Pixel_7", with the underscore kept.
    QTest::newRow("long, online on USB")
        << QByteArray("28131FDH2000KX         device usb:1-4 product:panther model:Pixel_7 "
                      "device:panther transport_id:3\n")
        << 1 << "28131FDH2000KX" << CAdbDevice::Online << "device" << "Pixel_7" << "1-4";
    // The serial number contains a colon itself, so it must be split off at the white space and
    // not be read as a pair. Fields the short form lacks stay empty.
    QTest::newRow("short, from track-devices")
        << QByteArray("127.0.0.1:40125\tunauthorized\n") << 1 << "127.0.0.1:40125"
        << CAdbDevice::Unauthorized << "unauthorized" << "" << "";
    // One space separates as well as a tab or a run of spaces. The transport_id field must not end
    // up in the state text.
    QTest::newRow("offline")
        << QByteArray("emulator-5554 offline transport_id:1\n") << 1 << "emulator-5554"
        << CAdbDevice::Offline << "offline" << "" << "";
    QTest::newRow("authorizing counts as connecting")
        << QByteArray("R5CW31ABCDE\tauthorizing\n") << 1 << "R5CW31ABCDE"
        << CAdbDevice::Connecting << "authorizing" << "" << "";
    // The state is a whole sentence with spaces, a semicolon and a colon inside the link. None of
    // these may end it: the text runs up to the first known field, usb:1-2, which is still read.
    QTest::newRow("no permissions keeps its words")
        << QByteArray("R5CW31ABCDE            no permissions (user in plugdev group; are your "
                      "udev rules wrong?); see [http://developer.android.com/tools/device.html]"
                      " usb:1-2 transport_id:2\n")
        << 1 << "R5CW31ABCDE" << CAdbDevice::NoPermission
        << "no permissions (user in plugdev group; are your udev rules wrong?); see "
           "[http://developer.android.com/tools/device.html]"
        << "" << "1-2";
    // A state word without a value of its own is no error: the device stays in the list and its
    // word is kept.
    QTest::newRow("bootloader is another mode")
        << QByteArray("HT4CTJT00001 bootloader\n") << 1 << "HT4CTJT00001" << CAdbDevice::OtherMode
        << "bootloader" << "" << "";
    // Blank lines are passed over, unlike a line with a serial number and no state, which makes
    // the list invalid. The carriage return must not stick to the state, or "device" would not be
    // recognised.
    QTest::newRow("carriage returns and empty lines")
        << QByteArray("\r\nA1\tdevice\r\n\r\nB2\toffline\r\n") << 2 << "A1" << CAdbDevice::Online
        << "device" << "" << "";
    // The first line wins, so the device stays online although the second line calls it offline.
    QTest::newRow("a serial listed twice counts once")
        << QByteArray("0123456789ABCDEF\tdevice\n0123456789ABCDEF\toffline\n") << 1
        << "0123456789ABCDEF" << CAdbDevice::Online << "device" << "" << "";
    // No phones is a valid answer. The remaining columns are only fillers, as deviceList() stops
    // at a count of 0.
    QTest::newRow("empty list") << QByteArray() << 0 << "" << CAdbDevice::Offline << "" << ""
                                << "";
}

void TestAdbAnswers::deviceList()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);

    std::vector<CAdbDevice> devices;
    std::string error;
    QVERIFY2(CAdbDevice::parseList(text.toStdString(), devices, error), error.c_str());
    QCOMPARE(int(devices.size()), count);
    if (count == 0) {
        return;
    }
    QTEST(QString::fromStdString(devices[0].serial), "serial");
    QTEST(devices[0].state, "state");
    QTEST(QString::fromStdString(devices[0].stateText), "stateText");
    QTEST(QString::fromStdString(devices[0].model), "model");
    QTEST(QString::fromStdString(devices[0].usb), "usb");
}

// Each row breaks one limit, and the whole list must then be refused.
void TestAdbAnswers::deviceListLimits_data()
{
    QTest::addColumn<QByteArray>("text");

    QByteArray many;
    // The loop includes the limit itself, which makes one device too many. The serial numbers
    // differ because repeated ones would be counted once and never reach the limit.
    for (int i = 0; i <= int(CAdbDevice::MaxDevices); ++i) {
        many += "SERIAL" + QByteArray::number(i) + "\tdevice\n";
    }
    QTest::newRow("more devices than any computer has") << many;
    // The first line is good on its own, which shows that a bad line later on takes the earlier
    // devices with it.
    QTest::newRow("a line without a state") << QByteArray("A1\tdevice\nB2\n");
    // Ten characters stand before the filler, so the line is ten over the limit.
    QTest::newRow("a line longer than any") << QByteArray("A1\tdevice ") +
                                                   QByteArray(int(CAdbDevice::MaxLineSize), 'x');
}

void TestAdbAnswers::deviceListLimits()
{
    QFETCH(QByteArray, text);
    std::vector<CAdbDevice> devices;
    std::string error;
    QVERIFY(!CAdbDevice::parseList(text.toStdString(), devices, error));
    QVERIFY(!error.empty());
    // A refused list leaves nothing behind, so a caller never works with half of one.
    QVERIFY(devices.empty());
}

void TestAdbAnswers::properties_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");

    QTest::newRow("usual")
        << QByteArray("[ro.product.manufacturer]: [Google]\n[ro.product.model]: [Pixel 7]\n"
                      "[ro.serialno]: [28131FDH2000KX]\n")
        << true << "ro.product.model" << "Pixel 7" << 3;
    QTest::newRow("carriage returns of a terminal")
        << QByteArray("[ro.serialno]: [A1]\r\n[ro.build.version.release]: [9]\r\n") << true
        << "ro.build.version.release" << "9" << 2;
    // A line end does not close a value, only the bracket does. The line break stays in the value,
    // and the next property is still found, hence a count of 2.
    QTest::newRow("a value over several lines")
        << QByteArray("[persist.motd]: [first\nsecond]\n[ro.serialno]: [A1]\n") << true
        << "persist.motd" << "first\nsecond" << 2;
    QTest::newRow("an empty value") << QByteArray("[ro.boot.serialno]: []\n") << true
                                    << "ro.boot.serialno" << "" << 1;
    // The name ends at the first "]: [" and the value at the last bracket of the line, so the same
    // characters inside the value are kept as text.
    QTest::newRow("brackets inside a value")
        << QByteArray("[ro.x]: [[a]: [b]]\n") << true << "ro.x" << "[a]: [b]" << 1;
    QTest::newRow("shell noise around the lines is skipped")
        << QByteArray("WARNING: linker: something\n[ro.serialno]: [A1]\n") << true << "ro.serialno"
        << "A1" << 1;
    // Noise is skipped line by line, but an output in which no property is left is an error, as is
    // an empty one.
    QTest::newRow("nothing but noise") << QByteArray("\x01\x02 not what you asked for ]]: [[\n")
                                       << false << "" << "" << 0;
    QTest::newRow("empty") << QByteArray() << false << "" << "" << 0;
    // One character more than the limit, on a single line.
    QTest::newRow("a value longer than any")
        << QByteArray("[ro.x]: [" + QByteArray(int(CAdbProperties::MaxValueSize) + 1, 'v') + "]\n")
        << false << "" << "" << 0;
    // The opening bracket is never matched, so each line is added to the value: 2 + 5000 * 2 =
    // 10002 characters. Without a limit on the growing value, the parser would collect the rest of
    // the output.
    QTest::newRow("a value that never closes grows past the limit")
        << QByteArray("[ro.x]: [a\n" + QByteArray("b\n").repeated(5000)) << false << "" << "" << 0;
    QByteArray many;
    // Runs one past the limit, with a new name each time so that no property replaces another.
    for (int i = 0; i <= int(CAdbProperties::MaxProperties); ++i) {
        many += "[p." + QByteArray::number(i) + "]: [1]\n";
    }
    QTest::newRow("more properties than a phone has") << many << false << "" << "" << 0;
}

void TestAdbAnswers::properties()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, valid);

    CAdbProperties properties;
    std::string error;
    QCOMPARE(properties.parse(output.toStdString(), error), valid);
    if (!valid) {
        QVERIFY(!error.empty());
        return;
    }
    QFETCH(QString, name);
    // Asked apart from the value, because a property that is present but empty must still count as
    // contained.
    QVERIFY(properties.contains(name.toStdString()));
    QTEST(QString::fromStdString(properties.value(name.toStdString())), "value");
    QTEST(int(properties.size()), "count");
}

void TestAdbAnswers::battery_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("health");
    QTest::addColumn<int>("values");

    // Ten values follow the heading; the heading ends in a colon too but is not counted.
    const QByteArray usual = "Current Battery Service state:\n  AC powered: false\n"
                             "  USB powered: true\n  status: 2\n  health: 2\n  present: true\n"
                             "  level: 81\n  scale: 100\n  voltage: 4120\n  temperature: 275\n"
                             "  technology: Li-ion\n";
    QTest::newRow("usual") << usual << true << 81 << "2" << 10;
    // The percentage is relative to the scale: 3 of 4 gives 75. Health is not in the output and
    // reads as empty.
    QTest::newRow("a scale of its own")
        << QByteArray("Current Battery Service state:\n  level: 3\n  scale: 4\n") << true << 75
        << "" << 2;
    // Reading begins at the heading, so "Something: 1" is not added and the count stays at 10.
    QTest::newRow("a test override block before the state is skipped")
        << QByteArray("Battery service state overridden\nSomething: 1\n" + usual) << true << 81
        << "2" << 10;
    // The output parses and both values are kept, but 120 of 100 is no usable level, so the
    // percentage is -1 and not 120 or a value cut to 100.
    QTest::newRow("level above the scale")
        << QByteArray("Current Battery Service state:\n  level: 120\n  scale: 100\n") << true << -1
        << "" << 2;
    // The text is kept as a value; only the percentage is unknown.
    QTest::newRow("level not a number")
        << QByteArray("Current Battery Service state:\n  level: full\n") << true << -1 << "" << 1;
    // Without the heading there is no battery state to read, which is an error and not a battery
    // with no values.
    QTest::newRow("no battery service") << QByteArray("Can't find service: battery\n") << false
                                        << -1 << "" << 0;
    // The digits alone fill the limit and the words before them exceed it. This refuses the whole
    // output, whereas a level that is merely out of range costs only the percentage.
    QTest::newRow("a line longer than any")
        << QByteArray("Current Battery Service state:\n  level: " +
                      QByteArray(int(CAdbBattery::MaxLineSize), '9') + "\n")
        << false << -1 << "" << 0;
    QByteArray many = "Current Battery Service state:\n";
    // One value over the limit, each with its own name.
    for (int i = 0; i <= int(CAdbBattery::MaxValues); ++i) {
        many += "  value " + QByteArray::number(i) + ": 1\n";
    }
    QTest::newRow("more values than a battery has") << many << false << -1 << "" << 0;
}

void TestAdbAnswers::battery()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, valid);

    CAdbBattery battery;
    std::string error;
    QCOMPARE(battery.parse(output.toStdString(), error), valid);
    if (!valid) {
        QVERIFY(!error.empty());
        return;
    }
    QTEST(battery.percent(), "percent");
    QTEST(QString::fromStdString(battery.value("health")), "health");
    QTEST(int(battery.values().size()), "values");
}

void TestAdbAnswers::storage_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<qulonglong>("free");

    // The sizes come in blocks of 1024 bytes: 115249236 blocks are 118015217664 bytes. Free space
    // is the Available column.
    QTest::newRow("toybox")
        << QByteArray("Filesystem      1K-blocks    Used Available Use% Mounted on\n"
                      "/dev/block/dm-8 115249236 5240628 110008608   5% /data\n")
        << true << 115249236ull * 1024 << 110008608ull * 1024;
    // When the name is too long for its column, the numbers follow on the next line. They must be
    // joined to it: 1000 blocks give 1024000 bytes in total, 600 give 614400 free.
    QTest::newRow("a long name on a line of its own")
        << QByteArray("Filesystem 1K-blocks Used Available Use% Mounted on\n"
                      "/dev/block/bootdevice/by-name/userdata\n"
                      "  1000 400 600 40% /data\n")
        << true << 1000ull * 1024 << 600ull * 1024;
    // Sizes such as 12.5G are rounded and in another unit, so they are refused rather than turned
    // into bytes.
    QTest::newRow("old toolbox sizes are not read")
        << QByteArray("Filesystem Size Used Free Blksize\n/data 12.5G 3.2G 9.3G 4096\n") << false
        << 0ull << 0ull;
    QTest::newRow("no such folder")
        << QByteArray("df: /data: No such file or directory\n") << false << 0ull << 0ull;
    // 20 blocks free out of 10 cannot be right, so neither number is reported.
    QTest::newRow("free above total")
        << QByteArray("Filesystem 1K-blocks Used Available Use% Mounted on\nx 10 0 20 0% /data\n")
        << false << 0ull << 0ull;
    // Twenty nines are more than 64 bits can hold. The number must be refused, not wrapped round
    // to a smaller one that looks plausible.
    QTest::newRow("numbers too large to be a phone")
        << QByteArray("Filesystem 1K-blocks Used Available Use% Mounted on\n"
                      "x 99999999999999999999 0 1 0% /data\n")
        << false << 0ull << 0ull;
    // The line breaks off after the total. A total without the free space is not enough for a
    // result.
    QTest::newRow("truncated") << QByteArray("Filesystem 1K-blocks Used Available Use% Mounted on\n"
                                             "/dev/block/dm-8 115249236")
                               << false << 0ull << 0ull;
}

void TestAdbAnswers::storage()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, valid);

    CAdbStorage storage;
    std::string error;
    QCOMPARE(storage.parse(output.toStdString(), error), valid);
    if (!valid) {
        QVERIFY(!error.empty());
        return;
    }
    QTEST(qulonglong(storage.totalBytes()), "total");
    QTEST(qulonglong(storage.freeBytes()), "free");
}

// The reason is empty on success; on failure it is the text that best explains it.
void TestAdbAnswers::installOutcome_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("reason");

    QTest::newRow("legacy success")
        << QByteArray("\tpkg: /data/local/tmp/Diagnova.apk\nSuccess\n") << true << "";
    QTest::newRow("success with carriage returns") << QByteArray("Success\r\n") << true << "";
    // The reason is the complete line with its brackets, so the code and the explanation both
    // survive.
    QTest::newRow("failure with its code")
        << QByteArray("\tpkg: /data/local/tmp/x.apk\nFailure [INSTALL_FAILED_OLDER_SDK: Requires "
                      "newer sdk version #34 (current version is #28)]\n")
        << false
        << "Failure [INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #34 (current version "
           "is #28)]";
    // Only the line with the error becomes the reason; the advice on the next line is left out.
    QTest::newRow("error of the package manager")
        << QByteArray("Error: Unable to open file: /data/local/tmp/x.apk\n"
                      "Consider using a file under /data/local/tmp/\n")
        << false << "Error: Unable to open file: /data/local/tmp/x.apk";
    QTest::newRow("an exception")
        << QByteArray("Exception occurred while executing 'install':\njava.lang.Security...\n")
        << false << "Exception occurred while executing 'install':";
    // Success is not final until the whole output has been read, because a later failure line
    // overrides it.
    QTest::newRow("a failure after a success wins")
        << QByteArray("Success\nFailure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n") << false
        << "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]";
    // The word must stand on its own to count. With no known failure line either, the reason is
    // the text that did arrive.
    QTest::newRow("success inside a word is none")
        << QByteArray("NoSuccess here\n") << false << "NoSuccess here";
    // A fixed text stands in for the missing output, so a failure still has a reason to show.
    QTest::newRow("nothing at all") << QByteArray() << false
                                    << "no answer from the package manager";
    QTest::newRow("the shell does not know pm")
        << QByteArray("/system/bin/sh: pm: inaccessible or not found\n") << false
        << "/system/bin/sh: pm: inaccessible or not found";
    // 2000 characters are cut to 512, which keeps the reason short enough for a message.
    QTest::newRow("a long output is cut")
        << QByteArray(2000, 'z') << false << QString(512, QLatin1Char('z'));
}

void TestAdbAnswers::installOutcome()
{
    QFETCH(QByteArray, output);
    const CAdbInstallOutcome outcome(output.toStdString());
    QTEST(outcome.succeeded(), "succeeded");
    QTEST(QString::fromStdString(outcome.reason()), "reason");
}

// The rows pair the server's wording with the code the program acts on. Several wordings share a
// code, such as "offline" and "still connecting".
void TestAdbAnswers::failureTexts_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<CAdbStatus::Code>("code");

    // The code comes from the first line, but the detail must keep both.
    QTest::newRow("unauthorized")
        << QByteArray("device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set\n")
        << CAdbStatus::Unauthorized;
    QTest::newRow("offline") << QByteArray("device offline") << CAdbStatus::Offline;
    QTest::newRow("still connecting") << QByteArray("device still connecting")
                                      << CAdbStatus::Offline;
    // The serial number stands in the middle of the message, so the text cannot be matched as a
    // whole.
    QTest::newRow("unknown serial") << QByteArray("device 'X1' not found")
                                    << CAdbStatus::DeviceNotFound;
    QTest::newRow("no devices") << QByteArray("no devices/emulators found")
                                << CAdbStatus::DeviceNotFound;
    QTest::newRow("the phone closed the stream") << QByteArray("closed")
                                                 << CAdbStatus::ConnectionLost;
    // A message that fits no known wording still gives an error code: the request was refused.
    QTest::newRow("anything else") << QByteArray("unknown host service") << CAdbStatus::Refused;
}

void TestAdbAnswers::failureTexts()
{
    QFETCH(QByteArray, message);
    const CAdbStatus status = CAdbStatus::fromFailure(message.toStdString());
    QTEST(status.code(), "code");
    // The message is kept unchanged, line ends included, so nothing is lost where the code is only
    // a rough class.
    QCOMPARE(QByteArray::fromStdString(status.detail()), message);
}

// Anything that is not a usable name gives an empty one; the function has no separate error to
// return.
void TestAdbAnswers::deviceName_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("name");

    QTest::newRow("a name") << QByteArray("Ada's Pixel\n") << "Ada's Pixel";
    QTest::newRow("with a carriage return") << QByteArray("Ben's phone\r\n") << "Ben's phone";
    // The settings command prints the word null for a setting that has no value, so it must not be
    // shown as a name.
    QTest::newRow("unset") << QByteArray("null\n") << "";
    // The shell's complaint arrives as ordinary output and would otherwise pass for a name.
    QTest::newRow("no settings command")
        << QByteArray("/system/bin/sh: settings: inaccessible or not found\n") << "";
    QTest::newRow("control characters") << QByteArray("\x01\x02 not a name\n") << "";
    // Too long a text is dropped entirely, not cut as the reason of an install is.
    QTest::newRow("longer than a name") << QByteArray(300, 'n') << "";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestAdbAnswers::deviceName()
{
    QFETCH(QByteArray, output);
    QTEST(QString::fromStdU16String(AdbFacts::deviceName(output.toStdString())), "name");
}

// The parsers work on text alone and need no event loop, so the tests run without an application
// object.
QTEST_APPLESS_MAIN(TestAdbAnswers)
#include "tst_adbanswers.moc"
