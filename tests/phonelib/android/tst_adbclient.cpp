// The adb client against fake phones behind Debian's real adb server (the fixture's): the
// phone list and its states, shell commands, pulls with progress and cancel, installation, the
// device tracker, starting a server, and the phone-side faults - each with a clear status and
// no connection left open.

#include "phonelib/android/cadbbattery.h"
#include "phonelib/android/cadbclient.h"
#include "phonelib/android/cadbdevicetracker.h"
#include "phonelib/android/cadbproperties.h"
#include "phonelib/android/cadbstorage.h"

#include "tests/support/android/cfakeadb.h"
#include "tests/support/cscopedenvironment.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

// Lets status codes be stored in a QVariant, which the data columns below are made of. It has to
// stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(CAdbStatus::Code)

namespace {

// The name carries the pixel's serial number, but the client takes any path: the fault tests put a
// file of this name on the galaxy too.
const QString LogPath = QStringLiteral("/sdcard/Documents/Diagnova/diagnova_log_28131FDH2000KX.xml");

// Counts the entries Linux keeps for this process's open descriptors. Sockets are links without a
// real target, and QDir::System is needed to have them listed. The listing itself opens a
// descriptor, but it does so at both counts, so comparing two results is still right.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// What a tracker told, collected on its thread and waited for on the test's.
class CTrackerLog
{
public:
    // Called on the tracker's thread. Failures are stored along with lists, since both the latest
    // entry and the number of failures are asked for later.
    void add(const std::vector<CAdbDevice>& devices, const CAdbStatus& status)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({devices, status});
        m_changed.notify_all();
    }
    /** Waits until the latest list holds \a serial in \a state (or not at all when
     *  \a state is empty). */
    bool waitFor(const std::string& serial, const std::string& state, int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before any waiting, so a time of 0 asks about the latest list as
        // it is now. False means that the time ran out.
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
            // A failure brings no list to judge by, so it does not count as the phone being
            // absent.
            if (m_entries.empty() || !m_entries.back().second) {
                return false;
            }
            // The first entry with this serial number decides; a phone listed in another state
            // keeps the wait going.
            for (const CAdbDevice& device : m_entries.back().first) {
                if (device.serial == serial) {
                    return device.stateText == state;
                }
            }
            return state.empty();
        });
    }
    // Looks at the latest report only: a failure that was followed by a good list before the wait
    // began is not noticed here, but failures() still counts it.
    bool waitForFailure(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
            return !m_entries.empty() && !m_entries.back().second;
        });
    }
    // Counts over all reports so far. For a final number the tracker has to be stopped first.
    int failures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const auto& entry : m_entries) {
            count += entry.second ? 0 : 1;
        }
        return count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // All reports in the order they came, guarded by m_mutex.
    std::vector<std::pair<std::vector<CAdbDevice>, CAdbStatus>> m_entries;
};

} // namespace

// The tests share the fake phones but not a client: a call to client() makes a new one, so no test
// depends on what an earlier client was left with.
class TestAdbClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void serverVersion();
    void deviceList();
    void states_data();
    void states();
    void properties();
    void batteryAndStorage();
    void pull();
    void pullRefused_data();
    void pullRefused();
    void pullFaults_data();
    void pullFaults();
    void cancelPull();
    void install();
    void installFailures_data();
    void installFailures();
    void shellFaults_data();
    void shellFaults();
    void tracker();
    void trackerWithoutServer();
    void startsServer();
    void noAdbProgram();
    void portFromEnvironment_data();
    void portFromEnvironment();

private:
    CAdbClient client() const;

    CFakeAdb m_fake;
};

// The port is given directly, so these tests do not depend on ANDROID_ADB_SERVER_PORT; reading
// that variable has its own test at the end.
CAdbClient TestAdbClient::client() const
{
    CAdbClient client(CAdbServer(m_fake.serverPort()));
    // The faults that keep silent end sooner than a real phone is allowed to.
    client.setSilenceLimit(400);
    return client;
}

void TestAdbClient::initTestCase()
{
    QVERIFY2(m_fake.isValid(), "no fake phones: run through CTest (diagnova_use_fake_adb)");
}

void TestAdbClient::cleanup()
{
    // Runs after each row, also after one that failed half way, so the next row starts without
    // faults.
    for (const QString& phone : {QStringLiteral("pixel"), QStringLiteral("galaxy")}) {
        m_fake.clearFaults(phone);
    }
}

// Asks for a least version and not for an exact one, so that a newer adb on the test machine
// passes as well.
void TestAdbClient::serverVersion()
{
    int version = 0;
    const CAdbStatus status = client().serverVersion(version);
    QVERIFY2(status, status.toString().c_str());
    // adb 29 speaks version 41 of the host protocol.
    QVERIFY(version >= 39);
}

void TestAdbClient::deviceList()
{
    std::vector<CAdbDevice> devices;
    const CAdbStatus status = client().devices(devices);
    QVERIFY2(status, status.toString().c_str());
    // Keyed by the adb server's names for the phones, which is what m_fake.serial() gives; the
    // serial number a phone reports itself does not appear here.
    QMap<QString, CAdbDevice> bySerial;
    for (const CAdbDevice& device : devices) {
        bySerial.insert(QString::fromStdString(device.serial), device);
    }
    const CAdbDevice pixel = bySerial.value(m_fake.serial(QStringLiteral("pixel")));
    QCOMPARE(pixel.state, CAdbDevice::Online);
    // The long list names the model from the phone's banner, blanks made underscores.
    QCOMPARE(QString::fromStdString(pixel.model), QStringLiteral("Pixel_7"));
    QCOMPARE(QString::fromStdString(pixel.product), QStringLiteral("panther"));
    QVERIFY(!pixel.transportId.empty());
    QCOMPARE(bySerial.value(m_fake.serial(QStringLiteral("locked"))).state,
             CAdbDevice::Unauthorized);
    QCOMPARE(bySerial.value(m_fake.serial(QStringLiteral("stuck"))).state, CAdbDevice::Offline);
    // A phone that is not connected is absent from the list, and not present with a state of its
    // own.
    QVERIFY(!bySerial.contains(m_fake.serial(QStringLiteral("spare"))));
}

void TestAdbClient::states_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<CAdbStatus::Code>("code");

    // One and the same command is sent to each phone, so the code depends on the phone's state
    // alone.
    QTest::newRow("online") << "pixel" << CAdbStatus::Ok;
    QTest::newRow("unauthorized") << "locked" << CAdbStatus::Unauthorized;
    QTest::newRow("offline") << "stuck" << CAdbStatus::Offline;
    QTest::newRow("not plugged") << "spare" << CAdbStatus::DeviceNotFound;
}

void TestAdbClient::states()
{
    QFETCH(QString, phone);
    // Counted before the client exists and again when it is gone: equal numbers show that the
    // connection was closed, also where the phone could not be reached.
    const int descriptors = openDescriptors();
    std::string output;
    const CAdbStatus status = client().shell(text(m_fake.serial(phone)), "getprop ro.serialno",
                                             output);
    QTEST(status.code(), "code");
    QCOMPARE(openDescriptors(), descriptors);
}

void TestAdbClient::properties()
{
    // Without a name getprop prints every property, so one answer serves all the lookups below.
    std::string output;
    const CAdbStatus status =
        client().shell(text(m_fake.serial(QStringLiteral("pixel"))), "getprop", output);
    QVERIFY2(status, status.toString().c_str());
    CAdbProperties properties;
    std::string error;
    QVERIFY2(properties.parse(output, error), error.c_str());
    QCOMPARE(properties.value("ro.product.manufacturer"), std::string("Google"));
    QCOMPARE(properties.value("ro.product.model"), std::string("Pixel 7"));
    QCOMPARE(properties.value("ro.serialno"), std::string("28131FDH2000KX"));
    QCOMPARE(properties.value("ro.build.version.release"), std::string("14"));
}

void TestAdbClient::batteryAndStorage()
{
    const std::string galaxy = text(m_fake.serial(QStringLiteral("galaxy")));
    std::string output;
    // A status converts to bool, true for success, which is why a call can stand in QVERIFY
    // directly.
    QVERIFY(client().shell(galaxy, "dumpsys battery", output));
    CAdbBattery battery;
    std::string error;
    QVERIFY2(battery.parse(output, error), error.c_str());
    QCOMPARE(battery.percent(), 100);
    // Values stay as the phone prints them: 301 is tenths of a degree, and turning it into 30.1 is
    // left to others.
    QCOMPARE(battery.value("temperature"), std::string("301"));
    // The key has a capital and a blank, as in the phone's answer; keys are not brought to one
    // form.
    QCOMPARE(battery.value("Capacity level"), std::string("4"));

    QVERIFY(client().shell(galaxy, "df -k /data", output));
    CAdbStorage storage;
    QVERIFY2(storage.parse(output, error), error.c_str());
    // df -k counts in KiB, hence the factor 1024. The ull is needed: 236245012 * 1024 is
    // 241914892288, far beyond a 32-bit int.
    QCOMPARE(storage.totalBytes(), 236245012ull * 1024);
    QCOMPARE(storage.freeBytes(), 137879428ull * 1024);
}

void TestAdbClient::pull()
{
    // Large enough for several blocks of the protocol.
    QByteArray content = "<?xml version=\"1.0\"?>\n<log>" + QByteArray(300 * 1024, 'a') + "</log>";
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"), LogPath), content));

    // Pairs of bytes done and bytes in total, one for each call of the progress function.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    std::vector<std::uint8_t> data;
    // The limit of 1 MiB is well above the file's size of about 300 KiB, so it plays no part here;
    // pullRefused() tests it.
    const CAdbStatus status = client().pull(
        text(m_fake.serial(QStringLiteral("pixel"))), text(LogPath), 1024 * 1024, data,
        [&steps](std::uint64_t done, std::uint64_t total) { steps.emplace_back(done, total); });
    QVERIFY2(status, status.toString().c_str());
    // Compares the bytes themselves and not just their number, so blocks in the wrong order or cut
    // short would show. The 307233 bytes take five blocks of 64 KiB, which is the least number of
    // steps expected below.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())),
             content);
    // One step per block, growing, each of the whole size; the last has it all.
    QVERIFY(steps.size() >= 5);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        QCOMPARE(steps[i].second, std::uint64_t(content.size()));
        QVERIFY(i == 0 || steps[i].first >= steps[i - 1].first);
    }
    QCOMPARE(steps.back().first, std::uint64_t(content.size()));
}

void TestAdbClient::pullRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("limit");
    QTest::addColumn<CAdbStatus::Code>("code");

    QTest::newRow("no such file") << "/sdcard/Documents/Diagnova/none.xml" << 1024
                                  << CAdbStatus::FileNotFound;
    // A folder exists on the phone but is no file to pull, and it gets the same code as a missing
    // one.
    QTest::newRow("a folder") << "/sdcard/Documents" << 1024 << CAdbStatus::FileNotFound;
    // The log is longer than the 100 bytes allowed, so the client must give up instead of
    // returning the first part.
    QTest::newRow("larger than the caller takes") << LogPath << 100 << CAdbStatus::TooLarge;
    // A path that is not absolute, like one with a line break in it, is answered as not found; a
    // caller needs no separate case for it.
    QTest::newRow("not a path") << "sdcard/x" << 1024 << CAdbStatus::FileNotFound;
    QTest::newRow("a control character") << "/sdcard/x\ny" << 1024 << CAdbStatus::FileNotFound;
}

void TestAdbClient::pullRefused()
{
    QFETCH(QString, path);
    QFETCH(int, limit);
    const int descriptors = openDescriptors();
    std::vector<std::uint8_t> data;
    const CAdbStatus status =
        client().pull(text(m_fake.serial(QStringLiteral("pixel"))), text(path), limit, data);
    QTEST(status.code(), "code");
    QVERIFY(data.empty());
    QCOMPARE(openDescriptors(), descriptors);
}

void TestAdbClient::pullFaults_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("how");
    QTest::addColumn<CAdbStatus::Code>("code");

    QTest::newRow("permission denied on the phone") << "pull" << "fail" << CAdbStatus::Refused;
    // The file has 200 KiB, so at 100 the phone goes with nearly all of it still to come.
    QTest::newRow("the phone goes in the middle") << "pull" << "stop 100" << CAdbStatus::ConnectionLost;
    QTest::newRow("the phone stops answering") << "pull" << "stall" << CAdbStatus::Timeout;
    // The sync protocol allows 64 KiB in a block. A greater length is a broken answer and must not
    // be taken as an amount to read.
    QTest::newRow("a block longer than the protocol")
        << "pull" << "badblock" << CAdbStatus::BadAnswer;
    // An answer repeats the id of its request; with another id, what follows cannot be taken for
    // file information.
    QTest::newRow("STAT answered with another id") << "stat" << "badid" << CAdbStatus::BadAnswer;
}

void TestAdbClient::pullFaults()
{
    QFETCH(QString, what);
    QFETCH(QString, how);
    QByteArray content(200 * 1024, 'b');
    // The galaxy has no companion and may lack its folder. mkpath() also succeeds when the folder
    // is there, as it is from the second row on.
    QVERIFY(QDir().mkpath(QFileInfo(m_fake.phoneFile(QStringLiteral("galaxy"), LogPath)).path()));
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("galaxy"), LogPath), content));
    QVERIFY(m_fake.setFault(QStringLiteral("galaxy"), what, how));

    const std::string serial = text(m_fake.serial(QStringLiteral("galaxy")));
    // Counted after the fixture's own work, so that only the pull lies between the two counts.
    const int descriptors = openDescriptors();
    std::vector<std::uint8_t> data;
    const CAdbStatus status = client().pull(serial, text(LogPath), 1024 * 1024, data);
    QTEST(status.code(), "code");
    QVERIFY(data.empty());
    QCOMPARE(openDescriptors(), descriptors);

    // The phone is well again (after it went, the server connects it anew): the next pull
    // works. A phone that went needs a moment to be back.
    QVERIFY(m_fake.clearFaults(QStringLiteral("galaxy")));
    // Each try uses a new client and pulls the whole file; 10 seconds are allowed for the phone
    // that went to come back.
    QTRY_VERIFY_WITH_TIMEOUT(client().pull(serial, text(LogPath), 1024 * 1024, data), 10000);
    QCOMPARE(qsizetype(data.size()), content.size());
}

void TestAdbClient::cancelPull()
{
    QByteArray content(1024 * 1024, 'c');
    QVERIFY(writeFile(m_fake.phoneFile(QStringLiteral("pixel"), LogPath), content));
    const std::string serial = text(m_fake.serial(QStringLiteral("pixel")));
    const int descriptors = openDescriptors();

    // Handed to the client by address, so it has to live until pull() returns. It is atomic
    // because a cancel may also be set from another thread.
    std::atomic<bool> cancel{false};
    std::uint64_t cancelledAt = 0;
    std::vector<std::uint8_t> data;
    const CAdbStatus status = client().pull(
        serial, text(LogPath), 2 * 1024 * 1024, data,
        [&](std::uint64_t done, std::uint64_t) {
            // Raised at the first step only, so cancelledAt keeps the amount at which the cancel
            // was asked for: one block, 65536 of the 1048576 bytes.
            if (!cancel.load()) {
                cancelledAt = done;
                cancel.store(true);
            }
        },
        &cancel);
    QCOMPARE(status.code(), CAdbStatus::Cancelled);
    // More than nothing and less than everything: the cancel came in the middle, and not before
    // the start or after the end.
    QVERIFY(cancelledAt > 0 && cancelledAt < std::uint64_t(content.size()));
    QVERIFY(data.empty());
    QCOMPARE(openDescriptors(), descriptors);

    // The phone and the server are none the worse.
    const CAdbStatus again = client().pull(serial, text(LogPath), 2 * 1024 * 1024, data);
    QVERIFY2(again, again.toString().c_str());
    QCOMPARE(qsizetype(data.size()), content.size());
}

void TestAdbClient::install()
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Diagnova.apk"));
    const QByteArray bytes = QByteArray("PK\x03\x04", 4) + QByteArray(150 * 1024, 'p');
    QVERIFY(writeFile(package, bytes));

    std::uint64_t pushed = 0;
    const CAdbStatus status =
        client().install(text(m_fake.serial(QStringLiteral("pixel"))), text(package),
                         [&pushed](std::uint64_t done, std::uint64_t) { pushed = done; });
    QVERIFY2(status, status.toString().c_str());
    // Progress counts the bytes of the package itself, 4 + 153600 = 153604, without what the
    // protocol adds around them.
    QCOMPARE(pushed, std::uint64_t(bytes.size()));

    QFile installed(m_fake.phoneFolder(QStringLiteral("pixel")) +
                    QStringLiteral("/installed/Diagnova.apk"));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    // The whole content is compared, so a package that reached the phone cut short or mixed up
    // does not pass.
    QCOMPARE(installed.readAll(), bytes);
    // The staged copy is gone again.
    QVERIFY(!QFile::exists(
        m_fake.phoneFile(QStringLiteral("pixel"), QStringLiteral("/data/local/tmp/Diagnova.apk"))));
}

void TestAdbClient::installFailures_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("how");
    QTest::addColumn<CAdbStatus::Code>("code");
    QTest::addColumn<QString>("reason");

    // The first four bytes are a ZIP signature, so these rows fail by the fault that is set and
    // not by the look of the package.
    const QByteArray apk = QByteArray("PK\x03\x04", 4) + QByteArray(1000, 'p');
    // The expected reason has no closing bracket: it is searched for within the detail, so the
    // phone may add its own words after it.
    QTest::newRow("not a package for Android")
        << QByteArray("SIS package") << "install" << "notapk" << CAdbStatus::InstallFailed
        << "Failure [INSTALL_PARSE_FAILED_NOT_APK";
    QTest::newRow("the package manager refuses")
        << apk << "install" << "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"
        << CAdbStatus::InstallFailed << "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]";
    // This text does not come from the phone, which said nothing: the client has to supply a
    // reason of its own.
    QTest::newRow("the package manager says nothing")
        << apk << "install" << "silent" << CAdbStatus::InstallFailed
        << "no answer from the package manager";
    QTest::newRow("an endless answer") << apk << "install" << "huge" << CAdbStatus::TooLarge << "";
    QTest::newRow("the phone stops answering")
        << apk << "install" << "stall" << CAdbStatus::Timeout << "";
    // The package does not get as far as the package manager here, so the code is Refused and not
    // InstallFailed, with the phone's own words as the detail.
    QTest::newRow("the push is refused")
        << apk << "push" << "fail" << CAdbStatus::Refused << "Read-only file system";
}

void TestAdbClient::installFailures()
{
    QFETCH(QByteArray, package);
    QFETCH(QString, fault);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    if (!fault.isEmpty()) {
        QVERIFY(m_fake.setFault(QStringLiteral("galaxy"), fault, how));
    }
    QTemporaryDir dir;
    // The same name is used in all rows; the last check looks for it among the phone's installed
    // packages.
    const QString path = dir.filePath(QStringLiteral("Diagnova.sis"));
    QVERIFY(writeFile(path, package));

    const int descriptors = openDescriptors();
    const CAdbStatus status = client().install(text(m_fake.serial(QStringLiteral("galaxy"))),
                                               text(path));
    QTEST(status.code(), "code");
    QVERIFY2(QString::fromStdString(status.detail()).contains(reason), status.detail().c_str());
    QCOMPARE(openDescriptors(), descriptors);
    // Whatever stage failed, the fake phone must not have taken the package.
    QVERIFY(!QDir(m_fake.phoneFolder(QStringLiteral("galaxy")) + QStringLiteral("/installed"))
                 .exists(QStringLiteral("Diagnova.sis")));
}

void TestAdbClient::shellFaults_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<CAdbStatus::Code>("code");

    QTest::newRow("an answer longer than any") << "huge" << CAdbStatus::TooLarge;
    QTest::newRow("the phone stops answering") << "stall" << CAdbStatus::Timeout;
    QTest::newRow("the phone goes") << "gone" << CAdbStatus::ConnectionLost;
}

void TestAdbClient::shellFaults()
{
    QFETCH(QString, how);
    QVERIFY(m_fake.setFault(QStringLiteral("galaxy"), QStringLiteral("getprop"), how));
    const int descriptors = openDescriptors();
    std::string output;
    // The last argument limits the answer to 64 KiB. The ordinary list of properties fits in that,
    // while the "huge" one has to be broken off.
    const CAdbStatus status =
        client().shell(text(m_fake.serial(QStringLiteral("galaxy"))), "getprop", output, 64 * 1024);
    QTEST(status.code(), "code");
    // A partial answer is thrown away, so a caller cannot take half a list of properties for a
    // whole one.
    QVERIFY(output.empty());
    QCOMPARE(openDescriptors(), descriptors);
    QVERIFY(m_fake.clearFaults(QStringLiteral("galaxy")));
    // A phone that went needs time to connect again, so the command is repeated for up to 10
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(client().shell(text(m_fake.serial(QStringLiteral("galaxy"))),
                                            "getprop ro.serialno", output),
                             10000);
}

void TestAdbClient::tracker()
{
    CTrackerLog log;
    // The callback refers to the log and runs on the tracker's thread. The log is declared first
    // and so destroyed last, which keeps it alive as long as the tracker.
    CAdbDeviceTracker tracker(CAdbServer(m_fake.serverPort()),
                              [&log](const std::vector<CAdbDevice>& devices,
                                     const CAdbStatus& status) { log.add(devices, status); });
    QVERIFY(tracker.start());
    const std::string pixel = text(m_fake.serial(QStringLiteral("pixel")));
    const std::string spare = text(m_fake.serial(QStringLiteral("spare")));
    // The first list must come without any change of the phones; the spare is then looked up in
    // that same list, with no further wait.
    QVERIFY(log.waitFor(pixel, "device", 5000));
    QVERIFY(log.waitFor(spare, "", 0));

    QVERIFY(m_fake.plug(QStringLiteral("spare")));
    QVERIFY(log.waitFor(spare, "device", 5000));
    QVERIFY(m_fake.unplug(QStringLiteral("spare")));
    QVERIFY(log.waitFor(spare, "", 5000));
    // Stopped before the count, so that no report can arrive after it.
    tracker.stop();
    QCOMPARE(log.failures(), 0);
}

void TestAdbClient::trackerWithoutServer()
{
    // A port where nothing listens: one failure is told, not one per retry, and stop() ends
    // the waits at once.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the socket again leaves a number on which
    // nothing answers.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = probe.serverPort();
    probe.close();

    CTrackerLog log;
    CAdbDeviceTracker tracker(CAdbServer(port),
                              [&log](const std::vector<CAdbDevice>& devices,
                                     const CAdbStatus& status) { log.add(devices, status); });
    // With 20 ms between tries, the 200 ms waited below leave room for up to ten more, so a report
    // for each one would show in the count.
    tracker.setRetryInterval(20);
    QVERIFY(tracker.start());
    QVERIFY(log.waitForFailure(5000));
    QTest::qWait(200);
    tracker.stop();
    QCOMPARE(log.failures(), 1);
}

void TestAdbClient::startsServer()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = probe.serverPort();
    probe.close();
    // The fixture learns of the port before a server runs there, so it knows about it even if a
    // check further down ends the test.
    QVERIFY(m_fake.rememberServer(port));

    // The server it starts keeps its keys in the fixture's home, not the user's.
    CScopedEnvironment environment;
    environment.set("HOME", (m_fake.dir() + QStringLiteral("/home")).toUtf8());
    // adb looks for emulators on local ports up to this one, by default up to 5585. The lower end
    // keeps the search short, as the list of the new server is expected to be empty.
    environment.set("ADB_LOCAL_TRANSPORT_MAX_PORT", "5555");
    // The braces matter: with round brackets the line would declare a function that takes a
    // CAdbServer named port.
    CAdbClient started{CAdbServer(port)};
    std::vector<CAdbDevice> devices;
    // Nothing listens on the port yet, so success means that the client started a server itself.
    const CAdbStatus status = started.devices(devices);
    QVERIFY2(status, status.toString().c_str());
    QVERIFY(devices.empty());
    // Calls on a phone never start one: the server is there now, the phone is not.
    std::string output;
    QCOMPARE(started.shell("NOSUCHPHONE", "getprop", output).code(), CAdbStatus::DeviceNotFound);
    // Ends the server this test caused to run; it would otherwise outlive the test program.
    QVERIFY(started.killServer());
}

void TestAdbClient::noAdbProgram()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = probe.serverPort();
    probe.close();

    // The second argument names the adb program to run. The port is free, so the client has to
    // start a server and finds no such program.
    const CAdbClient missing{CAdbServer(port, "diagnova-no-such-adb")};
    std::vector<CAdbDevice> devices;
    const CAdbStatus status = missing.devices(devices);
    QCOMPARE(status.code(), CAdbStatus::ServerUnavailable);
    // The detail must tell that the program could not be run, so that the user can tell a missing
    // adb from a server that does not answer.
    QVERIFY2(status.detail().find("cannot run") != std::string::npos, status.detail().c_str());
}

void TestAdbClient::portFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("usable");

    // 5037 is adb's usual port. Each unusable value falls back to it, and the last column tells
    // whether the value was accepted.
    QTest::newRow("unset") << QByteArray() << 5037 << true;
    QTest::newRow("a port") << QByteArray("40123") << 40123 << true;
    QTest::newRow("not a number") << QByteArray("fifty") << 5037 << false;
    // Ports end at 65535. Cut to 16 bits, 70000 would become 4464, a port nobody asked for.
    QTest::newRow("beyond the ports") << QByteArray("70000") << 5037 << false;
    QTest::newRow("zero") << QByteArray("0") << 5037 << false;
    QTest::newRow("a sign") << QByteArray("-5037") << 5037 << false;
}

void TestAdbClient::portFromEnvironment()
{
    QFETCH(QByteArray, value);
    CScopedEnvironment environment;
    // An empty array stands for a variable that does not exist, which is not the same as one set
    // to nothing; hence unset() and not set().
    if (value.isEmpty()) {
        environment.unset("ANDROID_ADB_SERVER_PORT");
    } else {
        environment.set("ANDROID_ADB_SERVER_PORT", value);
    }
    const CAdbServer server = CAdbServer::fromEnvironment();
    QTEST(int(server.port()), "port");
    // The fallback port alone would hide a mistyped variable, so the server object also keeps an
    // error text, empty when the value was usable or absent.
    QTEST(server.configurationError().empty(), "usable");
}

QTEST_GUILESS_MAIN(TestAdbClient)
#include "tst_adbclient.moc"
