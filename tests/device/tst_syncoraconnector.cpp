/*
 * Tests CSyncoraConnector step by step on the test's own thread, with no client around it. start()
 * plugs the phones, waits for the middleware to list them, then makes the connector and records
 * its signals in m_signals. Requests such as refresh() and selectDevice() are only posted; they
 * take effect when deliver() sends the posted events, so a test decides when things happen and can
 * change the phones in between. The numbers in the expected selections are connection types: 8 for
 * USB, 4 for Bluetooth, 2 for infrared and 0 for any. Functions that hand out a lock leave it
 * read-locked for the caller to release.
 */
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceevent.h"
#include "device/creadlockguard.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/device/connectorchecks.h"
#include "tests/support/phones/cphonerig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QReadWriteLock>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

const QString LogPath = QStringLiteral("C:\\Data\\Diagnova\\diagnova_log_A1.xml");

} // namespace

class TestSyncoraConnector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void onePhoneIsSelected();
    void twoPhonesSelectNothing();
    void removingTheSelectedPhone();
    void selectedConnectionLost();
    void refreshWithoutChange();
    void addedSolePhoneIsSelected();
    void anyConnectionThenFitted();
    void unknownSerialDropped();
    void selectionRequestIsTakenAsItIs();
    void progressRelays_data();
    void progressRelays();

    void readFileSplitsAtLastBackslash();
    void readFileFailures();
    void readFileInPieces_data();
    void readFileInPieces();
    void readFileWithoutSelection();
    void readFileReleasesTheLock_data();
    void readFileReleasesTheLock();
    void readFileReportsProgress();
    void installPackage();
    void installPackageFailure();
    void readers();
    void readLockGuard();

private:
    /** Plugs the phones, waits for the middleware to list them and makes the connector. */
    void start(const QList<QPair<QString, QStringList>>& phones);
    void deliver();
    void deliver(QEvent* event);

    // The order of these three members matters: the connector uses the session's device manager
    // and the session uses the rig's phones. Members are destroyed from last to first, so each
    // goes before what it depends on.
    std::unique_ptr<CPhoneRig> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
    std::unique_ptr<CSyncoraConnector> m_connector;
    // What the connector signalled, in order, as short texts. Tests clear it after their
    // preparations.
    QStringList m_signals;
};

void TestSyncoraConnector::init()
{
    m_phones = std::make_unique<CPhoneRig>();
    QVERIFY(m_phones->isValid());
    // Opened after the rig, so that the middleware comes up with the rig's phones and library
    // already in place.
    m_session = std::make_unique<CMiddlewareSession>();
    QVERIFY(m_session->isOpen());
    m_signals.clear();
}

void TestSyncoraConnector::cleanup()
{
    // Takes things down in the reverse order of init() and start().
    m_connector.reset();
    m_session.reset();
    m_phones.reset();
}

void TestSyncoraConnector::start(const QList<QPair<QString, QStringList>>& phones)
{
    for (const auto& phone : phones) {
        QStringList connections = phone.second;
        // A real phone has its USB connection only, which is also the best of the phone's.
        if (!m_phones->canHave(connections))
            connections = connections.filter(QStringLiteral("usb"));
        QVERIFY(m_phones->plug(phone.first, connections));
    }
    // The middleware notices phones with a delay. Making the connector only now means that its
    // first refresh finds the complete list.
    QTRY_COMPARE(m_session->deviceCount(), int(phones.size()));

    // The connector stays on this thread, so the connections below are direct calls and m_signals
    // is filled while the signal is being emitted.
    m_connector = std::make_unique<CSyncoraConnector>(m_session->deviceManager());
    CSyncoraConnector* connector = m_connector.get();
    connect(connector, &CSyncoraConnector::beforeDeviceSelection, this,
            [this] { m_signals << "before"; });
    connect(connector, &CSyncoraConnector::devicesUpdated, this,
            [this] { m_signals << "devices"; });
    connect(connector, &CSyncoraConnector::selectionChanged, this,
            [this] { m_signals << "selection"; });
    connect(connector, &CSyncoraConnector::deviceSelected, this,
            [this](CSyncoraDeviceSelection selection) {
                m_signals << "selected " + describe(selection);
            });
    connect(connector, &CSyncoraConnector::copyFileProgress, this,
            [this](int n) { m_signals << "copy " + QString::number(n); });
    connect(connector, &CSyncoraConnector::readFileProgress, this,
            [this](int n) { m_signals << "read " + QString::number(n); });
    connect(connector, &CSyncoraConnector::installSisPackageProgress, this,
            [this](int n) { m_signals << "install " + QString::number(n); });
}

void TestSyncoraConnector::deliver()
{
    // Event type 0 stands for all types. The connector handles its posted events right here, in
    // the order they were posted, without an event loop.
    QCoreApplication::sendPostedEvents(m_connector.get(), 0);
}

void TestSyncoraConnector::deliver(QEvent* event)
{
    // The queue takes ownership of the event, so it must come from new. Requests posted earlier
    // are handled before it.
    QCoreApplication::postEvent(m_connector.get(), event);
    deliver();
}

void TestSyncoraConnector::onePhoneIsSelected()
{
    // USB is named last on purpose: the expected 8 must come from preference and not from the
    // order of the list.
    start({{"A1", {"bluetooth, 1002", "usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected A1/8"}));

    QReadWriteLock* lock = nullptr;
    const CSyncoraDevice* device = nullptr;
    // Besides the selection this hands out the device it refers to. The pointer is used only until
    // the lock is released, because an update may replace the list after that.
    const CSyncoraDeviceSelection selection = m_connector->currentSelection(&lock, &device);
    QVERIFY(lock);
    QCOMPARE(describe(selection), QString("A1/8"));
    QVERIFY(device);
    QCOMPARE(device->friendlyName(), QString("Phone A1"));
    lock->unlock();
}

void TestSyncoraConnector::twoPhonesSelectNothing()
{
    start({{"A1", {"usb, 1001"}}, {"B1", {"usb, 2001"}}});
    m_connector->refresh();
    deliver();
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected invalid"}));

    QReadWriteLock* lock = nullptr;
    // Starts as a non-null value that must not be followed, so the check below shows that the
    // connector itself writes null when nothing is selected.
    const CSyncoraDevice* device = reinterpret_cast<const CSyncoraDevice*>(this);
    QVERIFY(!m_connector->currentSelection(&lock, &device).isValid());
    QVERIFY(!device);
    QCOMPARE(m_connector->deviceList(nullptr).keys(), QStringList({"A1", "B1"}));
    lock->unlock();
}

void TestSyncoraConnector::removingTheSelectedPhone()
{
    start({{"A1", {"usb, 1001"}}, {"B1", {"usb, 2001"}}});
    m_connector->refresh();
    // Posted behind the refresh, so A1 is already listed when the request is handled. With two
    // phones, nothing would be selected without it.
    m_connector->selectConnection(CSyncoraDeviceSelection("A1", 8));
    deliver();
    m_signals.clear();

    QVERIFY(m_phones->unplug("A1"));
    // The event is posted only when the middleware has dropped the phone too, so that notice and
    // list agree.
    QTRY_COMPARE(m_session->deviceCount(), 1);
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceRemoved, "A1"));
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected invalid"}));

    // The phone that stays is not chosen until the next refresh, list update or addition.
    QReadWriteLock* lock = nullptr;
    QVERIFY(!m_connector->currentSelection(&lock).isValid());
    QCOMPARE(m_connector->deviceList(nullptr).keys(), QStringList({"B1"}));
    lock->unlock();
    lock->unlock();

    m_signals.clear();
    m_connector->refresh();
    deliver();
    // B1 is the only phone in the list now, and a refresh selects a sole phone.
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected B1/8"}));
}

void TestSyncoraConnector::selectedConnectionLost()
{
    if (m_phones->isUsbOnly())
        QSKIP("A real phone has only its USB connection to lose.");
    start({{"A1", {"bluetooth, 1002", "usb, 1001"}}});
    m_connector->refresh();
    deliver();
    m_signals.clear();

    // Plugging again with fewer connections removes USB from the phone.
    QVERIFY(m_phones->plug("A1", {"bluetooth, 1002"}));
    QTRY_COMPARE(m_session->connectionCount("A1"), 1);
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceChanged, "A1"));
    // The phone stays selected and only its connection changes, from 8 to 4. For that there is no
    // "before" and no "selected".
    QCOMPARE(m_signals, QStringList({"devices", "selection"}));

    QReadWriteLock* lock = nullptr;
    QCOMPARE(describe(m_connector->currentSelection(&lock)), QString("A1/4"));
    lock->unlock();

    // A change notice for a phone that is not listed changes nothing but the list's signal.
    m_signals.clear();
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceChanged, "nobody"));
    QCOMPARE(m_signals, QStringList({"devices"}));
}

void TestSyncoraConnector::refreshWithoutChange()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    m_signals.clear();
    m_connector->refresh();
    deliver();
    // A refresh sends all four signals even if list and selection are the same as before.
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected A1/8"}));

    // Without any phone, too.
    QVERIFY(m_phones->unplug("A1"));
    QTRY_COMPARE(m_session->deviceCount(), 0);
    m_connector->refresh();
    deliver();
    m_signals.clear();
    // A list update names no phone and is answered with the same signals as a refresh.
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::ListUpdated, QString()));
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection", "selected invalid"}));
}

void TestSyncoraConnector::addedSolePhoneIsSelected()
{
    start({});
    m_connector->refresh();
    deliver();
    m_signals.clear();

    // Infrared is the simulated phone's only connection, so even this one is taken when there is
    // nothing better.
    const QStringList connection =
        m_phones->isUsbOnly() ? QStringList{"usb, 1003"} : QStringList{"infrared, 1003"};
    QVERIFY(m_phones->plug("A1", connection));
    QTRY_COMPARE(m_session->deviceCount(), 1);
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceAdded, "A1"));
    QCOMPARE(m_signals, QStringList({"before", "devices", "selection",
                                     m_phones->isUsbOnly() ? "selected A1/8" : "selected A1/2"}));

    // A second phone added does not move the selection.
    m_signals.clear();
    QVERIFY(m_phones->plug("B1", {"usb, 2001"}));
    QTRY_COMPARE(m_session->deviceCount(), 2);
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceAdded, "B1"));
    // Only the list changes: A1 stays selected, and the second phone does not undo the choice.
    QCOMPARE(m_signals, QStringList({"devices"}));
}

void TestSyncoraConnector::anyConnectionThenFitted()
{
    if (m_phones->isUsbOnly())
        QSKIP("A real phone has only its USB connection; its device ID changes only with a new plug.");
    start({{"A1", {"bluetooth, 1002", "usb, 1001"}}, {"B1", {"usb, 2001"}}});
    m_connector->refresh();
    deliver();
    m_signals.clear();

    // Selecting by serial number alone leaves the connection at 0, any.
    m_connector->selectDevice("A1");
    deliver();
    QCOMPARE(m_signals, QStringList({"before", "selection", "selected A1/0"}));
    QVERIFY(m_phones->writeFile("A1", LogPath, "<log/>"));

    // While the connection is any, the phone is opened by its serial number: a USB device ID
    // that changed behind the connector's back does not matter.
    QVERIFY(m_phones->plug("A1", {"bluetooth, 1002", "usb, 1005"}));
    // The middleware has the new ID 1005 by now, but no event has told the connector, which still
    // has 1001 in its list.
    QTRY_COMPARE(m_session->deviceIds("A1"), QList<quint32>({1002, 1005}));
    bool ok = false;
    QCOMPARE(m_connector->readFile(LogPath, &ok, true), QByteArray("<log/>"));
    QVERIFY(ok);

    // The next device event fits the selection to the phone's best connection.
    deliver();
    // Drops the progress signals of the read above, which have just been delivered.
    m_signals.clear();
    // The event is about B1, yet it also brings A1 up to date: its connection goes from 0 to 8,
    // and the list now has the ID 1005.
    deliver(new CSyncoraDeviceEvent(CSyncoraDeviceEvent::DeviceChanged, "B1"));
    QCOMPARE(m_signals, QStringList({"devices", "selection"}));
    QReadWriteLock* lock = nullptr;
    QCOMPARE(describe(m_connector->currentSelection(&lock)), QString("A1/8"));
    lock->unlock();

    // Now the phone is opened by the device ID of that connection; the stale ID fails.
    QVERIFY(m_phones->plug("A1", {"bluetooth, 1002", "usb, 1006"}));
    // No event follows this change, so the connector goes on with 1005 while the phone has 1006.
    QTRY_COMPARE(m_session->deviceIds("A1"), QList<quint32>({1002, 1006}));
    // The text must match exactly, with its trailing space, and the test fails if the message does
    // not come.
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not open device's FS ");
    QVERIFY(m_connector->readFile(LogPath, &ok, true).isEmpty());
    QVERIFY(!ok);
}

void TestSyncoraConnector::unknownSerialDropped()
{
    start({{"A1", {"usb, 1001"}}, {"B1", {"usb, 2001"}}});
    m_connector->refresh();
    deliver();
    m_signals.clear();
    m_connector->selectDevice("C1");
    // Serial numbers are compared with regard to case, so "a1" is not the listed A1.
    m_connector->selectConnection(CSyncoraDeviceSelection("a1", 8));
    m_connector->selectConnection(CSyncoraDeviceSelection());
    deliver();
    // Not even "before" is sent for a request that is dropped.
    QCOMPARE(m_signals, QStringList());
}

void TestSyncoraConnector::selectionRequestIsTakenAsItIs()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    m_signals.clear();

    // The same selection again still tells everyone; a connection the phone lacks is kept.
    m_connector->selectConnection(CSyncoraDeviceSelection("A1", 8));
    // A1 has no infrared connection. The request is not checked against the phone's connections,
    // so 2 is kept as it is.
    m_connector->selectConnection(CSyncoraDeviceSelection("A1", 2));
    deliver();
    // Each request gives a round of three signals; "devices" is missing because the list was not
    // touched.
    QCOMPARE(m_signals, QStringList({"before", "selection", "selected A1/8", "before", "selection",
                                     "selected A1/2"}));
}

void TestSyncoraConnector::progressRelays_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("read 50") << 0x800 << 50 << QStringList{"read 50"};
    QTest::newRow("read 0") << 0x800 << 0 << QStringList{"read 0"};
    QTest::newRow("read 100") << 0x800 << 100 << QStringList{"read 100"};
    // Percentages count from 0 to 100 with both ends included; 101 and -1 are dropped.
    QTest::newRow("read 101") << 0x800 << 101 << QStringList{};
    QTest::newRow("read -1") << 0x800 << -1 << QStringList{};
    QTest::newRow("copy") << 0x200 << 7 << QStringList{"copy 7"};
    // The operation is a set of bits: 0xA00 is 0x800 (read) and 0x200 (copy) together. Copy is
    // looked at first, then read, then install, and only one signal is sent.
    QTest::newRow("copy wins over read") << 0xA00 << 7 << QStringList{"copy 7"};
    QTest::newRow("read wins over install") << 0x4800 << 7 << QStringList{"read 7"};
    QTest::newRow("install") << 0x4000 << 30 << QStringList{"install 30"};
    QTest::newRow("other operation") << 0x100 << 30 << QStringList{};
}

void TestSyncoraConnector::progressRelays()
{
    QFETCH(int, operation);
    QFETCH(int, percent);
    QFETCH(QStringList, expected);
    start({});
    // Called directly, as the middleware would do it, so no phone is needed. The answer is 0 even
    // if the progress is not passed on.
    QCOMPARE(m_connector->notifyProgress(quint32(operation), percent, 0, 0), 0);
    // Neither this call nor the next may add a signal to the expected ones.
    QCOMPARE(m_connector->notifyState(1), 0);
    QCOMPARE(m_connector->notifyOther(1, 2, 3, 4), 0);
    deliver();
    QCOMPARE(m_signals, expected);
}

void TestSyncoraConnector::readFileSplitsAtLastBackslash()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    // Both files have the same name in different folders and differ in content, so a path split at
    // the wrong backslash would not give "deep".
    QVERIFY(m_phones->writeFile("A1", "C:\\Data\\Diagnova\\deep\\er\\file.txt", "deep"));
    QVERIFY(m_phones->writeFile("A1", "C:\\Data\\Diagnova\\file.txt", "shallow"));
    bool ok = false;
    QCOMPARE(m_connector->readFile("C:\\Data\\Diagnova\\deep\\er\\file.txt", &ok, true),
             QByteArray("deep"));
    QVERIFY(ok);
    // The result flag is optional and may be null.
    QCOMPARE(m_connector->readFile("C:\\Data\\Diagnova\\file.txt", nullptr, false),
             QByteArray("shallow"));
    // An empty file is read too.
    QVERIFY(m_phones->writeFile("A1", "C:\\Data\\Diagnova\\empty.txt", QByteArray()));
    // An empty result is also what a failed read gives; only ok tells the two apart, so it is
    // reset first.
    ok = false;
    QVERIFY(m_connector->readFile("C:\\Data\\Diagnova\\empty.txt", &ok, true).isEmpty());
    QVERIFY(ok);
}

void TestSyncoraConnector::readFileFailures()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    bool ok = true;
    // The three parts of this test stop the read at different steps, each with its own message:
    // changing to the folder, copying the file and opening the phone's file system.
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not change to target folder on device");
    QVERIFY(m_connector->readFile("C:\\Nowhere\\file.txt", &ok, true).isEmpty());
    QVERIFY(!ok);

    ok = true;
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not copy file");
    QVERIFY(m_connector->readFile("C:\\missing.txt", &ok, false).isEmpty());
    QVERIFY(!ok);

    // The phone went away without the connector knowing it yet.
    QVERIFY(m_phones->unplug("A1"));
    // Only the middleware knows that the phone is gone. The connector still has A1 selected and
    // tries to open it.
    QTRY_COMPARE(m_session->deviceCount(), 0);
    ok = true;
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not open device's FS ");
    QVERIFY(m_connector->readFile("C:\\missing.txt", &ok, true).isEmpty());
    QVERIFY(!ok);
}

void TestSyncoraConnector::readFileInPieces_data()
{
    QTest::addColumn<qsizetype>("size");
    // The piece at which the receiver says no; -1: never, -2: already at the size.
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("pieces");
    const qsizetype piece = CSyncoraConnector::FilePieceSize;
    QTest::newRow("empty") << qsizetype(0) << -1 << true << 0;
    QTest::newRow("one short piece") << qsizetype(10) << -1 << true << 1;
    QTest::newRow("exactly one piece") << piece << -1 << true << 1;
    // The file arrives as two full pieces and one of 7 bytes.
    QTest::newRow("two and a bit") << 2 * piece + 7 << -1 << true << 3;
    // Pieces are counted from 0, so a stop at 1 means that two pieces were handed over.
    QTest::newRow("stopped at the second piece") << 5 * piece << 1 << false << 2;
    QTest::newRow("stopped at the size") << 5 * piece << -2 << false << 0;
}

void TestSyncoraConnector::readFileInPieces()
{
    QFETCH(qsizetype, size);
    QFETCH(int, stopAt);
    QFETCH(bool, ok);
    QFETCH(int, pieces);
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char('a' + i % 23);
    QVERIFY(m_phones->writeFile("A1", LogPath, data));

    // Not 0, because that is the size reported for the empty file; -1 would remain if the size
    // were not reported at all.
    qint64 told = -1;
    QByteArray received;
    qsizetype largest = 0;
    int seen = 0;
    const bool read = m_connector->readFile(
        LogPath, true,
        [&](qint64 fileSize) {
            told = fileSize;
            return stopAt != -2;
        },
        [&](QByteArrayView piece) {
            largest = qMax(largest, piece.size());
            received.append(piece);
            // Compares the index of this piece, then counts it. With stopAt 1, index 0 is accepted
            // and index 1 refused, which leaves seen at 2. The values -1 and -2 match no index, so
            // every piece is accepted.
            return seen++ != stopAt;
        });
    // Memory use stays bounded whatever the size of the file: no piece may exceed FilePieceSize.
    QVERIFY(largest <= CSyncoraConnector::FilePieceSize);
    QCOMPARE(read, ok);
    // The full size is told before the first piece, so it is right even for a read that is
    // stopped.
    QCOMPARE(told, qint64(size));
    QCOMPARE(seen, pieces);
    if (ok)
        QCOMPARE(received, data);
    // A receiver that says no ends the read at once, and the lock goes back all the same.
    QReadWriteLock* lock = nullptr;
    // Called only to learn the address of the lock; the read lock that comes with it is released
    // at once.
    m_connector->currentSelection(&lock);
    lock->unlock();
    bool writable = false;
    std::unique_ptr<QThread> probe(QThread::create([&] {
        // Succeeds only if no read lock is left, so one forgotten by readFile() would show here.
        writable = lock->tryLockForWrite();
        if (writable)
            lock->unlock();
    }));
    probe->start();
    probe->wait();
    QVERIFY(writable);

    // A file that cannot be read never starts the receiver.
    bool started = false;
    QTest::ignoreMessage(QtDebugMsg, "Error: Could not copy file");
    // The first lambda notes the call and accepts the size in one expression, since the assignment
    // yields true.
    QVERIFY(!m_connector->readFile(
        "C:\\missing.txt", false, [&](qint64) { return started = true; },
        [](QByteArrayView) { return true; }));
    QVERIFY(!started);
}

void TestSyncoraConnector::readFileWithoutSelection()
{
    start({{"A1", {"usb, 1001"}}, {"B1", {"usb, 2001"}}});
    m_connector->refresh();
    deliver();
    // The file does exist on A1, so the read below can only fail for want of a selection.
    QVERIFY(m_phones->writeFile("A1", LogPath, "<log/>"));
    bool ok = true;
    QVERIFY(m_connector->readFile(LogPath, &ok, true).isEmpty());
    QVERIFY(!ok);
    ok = true;
    // Installing also needs a selected phone and reports its absence through ok.
    m_connector->installPackage(QDir::temp().filePath("x.sis"), &ok, false);
    QVERIFY(!ok);
}

void TestSyncoraConnector::readFileReleasesTheLock_data()
{
    // Whether the lock is kept during the whole read or given back early, none may be left
    // afterwards, on success or on failure.
    QTest::addColumn<bool>("holdLock");
    QTest::addColumn<QString>("path");
    QTest::newRow("held, read") << true << LogPath;
    QTest::newRow("released at once, read") << false << LogPath;
    QTest::newRow("held, failed") << true << "C:\\missing.txt";
    QTest::newRow("released at once, failed") << false << "C:\\missing.txt";
}

void TestSyncoraConnector::readFileReleasesTheLock()
{
    QFETCH(bool, holdLock);
    QFETCH(QString, path);
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QVERIFY(m_phones->writeFile("A1", LogPath, "<log/>"));
    QReadWriteLock* lock = nullptr;
    m_connector->currentSelection(&lock);
    // Released before the read, so that the writer below sees only what readFile() leaves behind.
    lock->unlock();

    if (path != LogPath)
        QTest::ignoreMessage(QtDebugMsg, "Error: Could not copy file");
    m_connector->readFile(path, nullptr, holdLock);
    bool writable = false;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        writable = lock->tryLockForWrite();
        if (writable)
            lock->unlock();
    }));
    writer->start();
    // The time limit keeps a stuck writer from hanging the test.
    QVERIFY(writer->wait(10000));
    QVERIFY(writable);
}

void TestSyncoraConnector::readFileReportsProgress()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QVERIFY(m_phones->writeFile("A1", LogPath, QByteArray(100000, 'x')));
    m_signals.clear();
    bool ok = false;
    QCOMPARE(m_connector->readFile(LogPath, &ok, true).size(), 100000);
    QVERIFY(ok);
    deliver();
    // At least the two ends, 0 and 100, must be reported; how many steps lie between them is left
    // open.
    QVERIFY(m_signals.size() >= 2);
    QCOMPARE(m_signals.first(), QString("read 0"));
    QCOMPARE(m_signals.last(), QString("read 100"));
    for (const QString& entry : std::as_const(m_signals))
        QVERIFY2(entry.startsWith("read "), qPrintable(entry));
}

void TestSyncoraConnector::installPackage()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QTemporaryDir pc;
    QFile package(pc.filePath("Diagnova.sis"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(QByteArray(20000, 's'));
    package.close();
    m_signals.clear();

    bool ok = false;
    m_connector->installPackage(package.fileName(), &ok, true);
    QVERIFY(ok);
    // The package arrives under its own file name and with unchanged content.
    QCOMPARE(m_phones->installedPackage("A1", "Diagnova.sis"), QByteArray(20000, 's'));
    deliver();
    QVERIFY(!m_signals.isEmpty());
    // Only the last value is fixed, as the steps before it may vary.
    QCOMPARE(m_signals.last(), QString("install 100"));
}

void TestSyncoraConnector::installPackageFailure()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();
    QTemporaryDir pc;
    const QString missing = pc.filePath("missing.sis");
    // The expected text holds the path with native separators and the error code in hexadecimal,
    // so the message has to be built in just this form.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("Error: Could not install sis from " +
                                    QDir::toNativeSeparators(missing) + " (0x 80200008 )"));
    bool ok = true;
    m_connector->installPackage(missing, &ok, false);
    QVERIFY(!ok);
}

void TestSyncoraConnector::readers()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();

    QReadWriteLock* lock = nullptr;
    bool locked = false;
    const CSyncoraDevice* device = nullptr;
    // The try variant reports through locked whether it got the read lock. Only then are its
    // results valid and an unlock due.
    QCOMPARE(describe(m_connector->tryCurrentSelection(&lock, &locked, &device)), QString("A1/8"));
    QVERIFY(locked);
    QVERIFY(device);
    QCOMPARE(device->serialNumber(), QString("A1"));
    const CSyncoraDeviceMap map = m_connector->tryDeviceList(&lock, &locked);
    QVERIFY(locked);
    QCOMPARE(map.keys(), QStringList({"A1"}));
    // The copied map holds the same device pointers as the connector, not copies of the devices,
    // so they are good only while the lock is held.
    QCOMPARE(map.value("A1"), device);
    // Two successful tries mean two read locks, each of which must be released.
    lock->unlock();
    lock->unlock();
}

void TestSyncoraConnector::readLockGuard()
{
    start({{"A1", {"usb, 1001"}}});
    m_connector->refresh();
    deliver();

    // Whether a writer on another thread, as the connector's thread is, could take the lock.
    const auto writable = [](QReadWriteLock* lock) {
        bool free = false;
        // The attempt runs on a thread of its own and is waited for, so the references to local
        // variables stay valid.
        std::unique_ptr<QThread> writer(QThread::create([&free, lock] {
            free = lock->tryLockForWrite();
            if (free)
                lock->unlock();
        }));
        writer->start();
        writer->wait();
        return free;
    };

    QReadWriteLock* lock = nullptr;
    CReadLockGuard kept;
    {
        m_connector->deviceList(&lock);
        // The guard takes over a read lock that is already held and does not lock again; its part
        // is the release.
        CReadLockGuard first(lock);
        bool locked = false;
        m_connector->tryCurrentSelection(&lock, &locked);
        QVERIFY(locked);
        CReadLockGuard second(lock); // the lock counts per thread: held twice now
        // Moving hands the duty to unlock over to kept and leaves first empty, so the end of the
        // scope releases only the lock of second.
        kept = std::move(first);
        QVERIFY(!first.holds());
        QVERIFY(second.holds());
    }
    // The moved guard still holds; the other one let go at the end of its scope.
    QVERIFY(kept.holds());
    // One of the two read locks is still held by kept, and that is enough to shut a writer out.
    QVERIFY(!writable(lock));
    kept.release();
    QVERIFY(!kept.holds());
    QVERIFY(writable(lock));
    // A second release must do nothing, as the guard holds no lock any more.
    kept.release();
    QVERIFY(writable(lock));

    // A try that failed leaves a guard of nothing.
    CReadLockGuard none(nullptr);
    QVERIFY(!none.holds());
}

QTEST_GUILESS_MAIN(TestSyncoraConnector)
#include "tst_syncoraconnector.moc"
