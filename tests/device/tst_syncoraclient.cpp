/*
 * Runs CSyncoraClient as a whole against the phones of a CPhoneRig, from opening and failed
 * opening to hot-plugging and a middleware that goes away and returns. The client is itself the
 * thread its connector lives in; notifications reach the connector there, and its signals are
 * queued back to a CSignalRecorder on the main thread. Results therefore arrive some time after
 * the call that causes them, and the tests poll for them with the QTRY macros. Reading the device
 * list or the selection hands over a read lock that the reader must give back, or the connector
 * cannot store its next update.
 */
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradeviceselection.h"
#include "tests/support/device/connectorchecks.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/phones/cphonerig.h"

#include <QProcess>
#include <QReadWriteLock>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

/** Runs the substitute's tool with \a command ("release", "reload"). */
bool sim(const QString& command)
{
    // execute() blocks until the tool has exited and gives a negative value if it could not start
    // or crashed, so only exit code 0 counts. The tool is a process of its own: its effect on the
    // library in this process can come later, which is why callers poll the API version
    // afterwards.
    return QProcess::execute(CSimulatedPhones::simTool(), {command}) == 0;
}

// deviceList() returns with the read lock held and its address in lock. The serial numbers are
// copied out before the lock is given back, so the caller holds nothing.
QStringList listed(CSyncoraConnector* connector)
{
    QReadWriteLock* lock = nullptr;
    const QStringList serials = connector->deviceList(&lock).keys();
    lock->unlock();
    return serials;
}

// Works like listed(): the selection is turned into text while the lock is held, for example
// "A1/8" for serial number A1 and connection 8.
QString selected(CSyncoraConnector* connector)
{
    QReadWriteLock* lock = nullptr;
    const QString text = describe(connector->currentSelection(&lock));
    lock->unlock();
    return text;
}

// Global because a Qt message handler is a plain function and cannot carry an object along.
QStringList messages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

} // namespace

/** Writes down, on the main thread, what the connector's thread signals. */
class CSignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit CSignalRecorder(CSyncoraConnector* connector)
    {
        // The connector emits on its own thread. Queued delivery runs the lambdas in the main
        // thread's event loop, in the order of emission, so m_signals needs no lock but grows only
        // while that loop is being run.
        connect(
            connector, &CSyncoraConnector::beforeDeviceSelection, this,
            [this] { m_signals << "before"; }, Qt::QueuedConnection);
        connect(
            connector, &CSyncoraConnector::devicesUpdated, this, [this] { m_signals << "devices"; },
            Qt::QueuedConnection);
        connect(
            connector, &CSyncoraConnector::selectionChanged, this,
            [this] { m_signals << "selection"; }, Qt::QueuedConnection);
        // The selection is copied into the queued call, which needs its type registered with Qt;
        // initTestCase() sees to that.
        connect(
            connector, &CSyncoraConnector::deviceSelected, this,
            [this](CSyncoraDeviceSelection selection) {
                m_signals << "selected " + describe(selection);
            },
            Qt::QueuedConnection);
    }
    QStringList m_signals;
};

class TestSyncoraClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openAndClose();
    void interfacesByName();
    void closeWithoutOpen();
    void missingMiddleware();
    void openUnwinds_data();
    void openUnwinds();
    void hotPlug();
    void listUpdateFromMiddleware();
    void readsWhileAnUpdateWaitsForTheLock();
    void reloadReachesTheClient();
    void releaseAloneIsQuiet();
    void releaseAndReloadWhileReading();

private:
    // Made anew for each test, so phones and library settings of one test do not reach the next.
    std::unique_ptr<CPhoneRig> m_phones;
};

void TestSyncoraClient::initTestCase()
{
    registerDeviceSelectionType();
}

void TestSyncoraClient::init()
{
    m_phones = std::make_unique<CPhoneRig>();
    QVERIFY(m_phones->isValid());
}

void TestSyncoraClient::cleanup()
{
    m_phones.reset();
}

void TestSyncoraClient::openAndClose()
{
    CSyncoraClient client;
    QVERIFY(!client.connector());
    QVERIFY(client.open());
    QVERIFY(client.connector());
    // The connector belongs to the thread that the client object represents.
    QCOMPARE(client.connector()->thread(), &client);
    QVERIFY(client.isRunning());

    // A second open changes nothing.
    CSyncoraConnector* connector = client.connector();
    // Returns false because the client is open already; the connector from the first call stays in
    // place.
    QVERIFY(!client.open());
    QCOMPARE(client.connector(), connector);

    client.close();
    QVERIFY(!client.connector());
    // Checked without polling: close() must return only after the thread has ended.
    QVERIFY(client.isFinished());
    // Every module was terminated again.
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(FSAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(MCAPI_Terminate(nullptr), MwErrorNotLoaded);
    // Closing twice has to be harmless.
    client.close();

    // It can be opened again afterwards.
    QVERIFY(client.open());
    // The client goes out of scope while open, which puts its destructor to the test as well: Qt
    // aborts the program when a QThread is destroyed while it runs.
    QVERIFY(client.connector());
}

void TestSyncoraClient::interfacesByName()
{
    CSyncoraClient client;
    QVERIFY(client.open());
    // The cast by name must give the address of the interface part of the object. With several
    // base classes this can differ from the address of the object, so both sides are compared as
    // void pointers.
    QCOMPARE(client.qt_metacast("IDMAPIDeviceNotify"),
             static_cast<void*>(static_cast<IDMAPIDeviceNotify*>(&client)));
    CSyncoraConnector* connector = client.connector();
    QCOMPARE(connector->qt_metacast("IFSAPINotify"),
             static_cast<void*>(static_cast<IFSAPINotify*>(connector)));
    QCOMPARE(qobject_cast<IFSAPINotify*>(connector), static_cast<IFSAPINotify*>(connector));
}

void TestSyncoraClient::closeWithoutOpen()
{
    CSyncoraClient client;
    client.close();
    QVERIFY(!client.connector());
    // Notifications of a client that is not open are dropped.
    client.deviceAdded(u"A1", 0);
    client.deviceListUpdated();
}

void TestSyncoraClient::missingMiddleware()
{
    QVERIFY(m_phones->setLibrary(m_phones->scratchPath() + "/no-such-library.so"));
    CSyncoraClient client;
    // A probe for a library found elsewhere, which would make open() succeed. If it initialises,
    // it is terminated again before the skip, so the count stays balanced.
    if (DMAPI_Initialize(MwApiVersion, nullptr) == MwOk) {
        DMAPI_Terminate(nullptr);
        QSKIP("A middleware library is installed on the library search path");
    }
    QVERIFY(!client.open());
    QVERIFY(!client.connector());
    QVERIFY(!client.isRunning());
    // A failed open must leave no module behind; each one answers that it is not loaded.
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(FSAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(MCAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void TestSyncoraClient::openUnwinds_data()
{
    // Each row names a stub library with which open() has to fail at a different point, so
    // different amounts of work must be undone.
    QTest::addColumn<QString>("library");
    QTest::newRow("device management fails to start") << CSimulatedPhones::stubLibrary("failing");
    QTest::newRow("no file-system module") << CSimulatedPhones::stubLibrary("partial");
}

void TestSyncoraClient::openUnwinds()
{
    QFETCH(QString, library);
    QVERIFY(m_phones->setLibrary(library));
    CSyncoraClient client;
    QVERIFY(!client.open());
    QVERIFY(!client.connector());
    QVERIFY(!client.isRunning());
    // Whatever was initialised before the failure has been terminated again.
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(FSAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(MCAPI_Terminate(nullptr), MwErrorNotLoaded);

    // With the middleware back, the same client opens.
    QVERIFY(m_phones->setLibrary(m_phones->library()));
    QVERIFY(client.open());
}

void TestSyncoraClient::hotPlug()
{
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    CSignalRecorder recorder(connector);
    // Only asks for a refresh; the connector's thread does the work. With no phone present, all
    // four signals still come, the last with an invalid selection.
    connector->refresh();
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected invalid"}));

    // The middleware's own thread notices the new phone and tells the client.
    recorder.m_signals.clear();
    // The expected selection is A1/8 in both cases, because USB (8) is preferred to Bluetooth (4).
    const bool usbOnly = m_phones->isUsbOnly();
    QVERIFY(m_phones->plug("A1", usbOnly ? QStringList{"usb, 1001"}
                                         : QStringList{"usb, 1001", "bluetooth, 1002"}));
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected A1/8"}));
    QReadWriteLock* lock = nullptr;
    QCOMPARE(connector->deviceList(&lock).keys(), QStringList({"A1"}));
    lock->unlock();

    // A connection lost while the phone stays (a real phone has only the one).
    if (!usbOnly) {
        recorder.m_signals.clear();
        // Plugging the same phone again with a shorter list takes its USB connection away. The
        // selection moves from 8 to 4, but as the phone is the same, neither "before" nor
        // "selected" is sent.
        QVERIFY(m_phones->plug("A1", {"bluetooth, 1002"}));
        QTRY_COMPARE(recorder.m_signals, QStringList({"devices", "selection"}));
        QCOMPARE(describe(connector->currentSelection(&lock)), QString("A1/4"));
        lock->unlock();
    }

    recorder.m_signals.clear();
    QVERIFY(m_phones->unplug("A1"));
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected invalid"}));
    QVERIFY(connector->deviceList(&lock).isEmpty());
    // The lock has to go back even if the list was empty.
    lock->unlock();

    // Closing while phones come and go.
    QVERIFY(m_phones->plug("B1", {"usb, 2001"}));
    // Nothing waits for the notice about B1, so it may arrive at any moment of the closing.
    client.close();
}

void TestSyncoraClient::listUpdateFromMiddleware()
{
    QVERIFY(m_phones->plug("A1", {"usb, 1001"}));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSignalRecorder recorder(client.connector());

    // Another user of the middleware asks it to read its list again; every listener hears it.
    MwHandle other = 0;
    QCOMPARE(CONAOpenDM(&other), MwOk);
    // The test does not call refresh() on the connector, so the expected signals depend on the
    // middleware's notification.
    QCOMPARE(CONARefreshDeviceList(other, 0), MwOk);
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected A1/8"}));
    CONACloseDM(other);
}

void TestSyncoraClient::readsWhileAnUpdateWaitsForTheLock()
{
    QVERIFY(m_phones->plug("A1", {"usb, 1001"}));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    CSignalRecorder recorder(connector);
    connector->refresh();
    // A full refresh sends four signals: before, devices, selection and selected.
    QTRY_COMPARE(recorder.m_signals.size(), 4);
    recorder.m_signals.clear();

    // The main window holds the read lock for a whole refresh ...
    QReadWriteLock* held = nullptr;
    QCOMPARE(describe(connector->currentSelection(&held)), QString("A1/8"));
    QVERIFY(otherThreadCanRead(connector));

    // ... while the connector's thread starts a refresh: it keeps the new list pending and does
    // not wait in the lock, so other threads still read (the retrieval of that refresh) ...
    connector->refresh();
    // "before" goes out ahead of the update; the other three signals follow only once the new list
    // could be stored.
    QTRY_COMPARE(recorder.m_signals, QStringList({"before"}));
    // Gives the connector's thread time to get to the point where it needs the lock.
    // QReadWriteLock turns new readers on other threads away while a writer is blocked in it, so
    // the next check would fail if the connector waited there.
    QTest::qWait(100);
    QVERIFY(otherThreadCanRead(connector));

    // ... and slots on the main thread read again meanwhile, the list as it was.
    QReadWriteLock* again = nullptr;
    QCOMPARE(describe(connector->currentSelection(&again)), QString("A1/8"));
    QReadWriteLock* list = nullptr;
    QCOMPARE(connector->deviceList(&list).keys(), QStringList({"A1"}));
    bool locked = false;
    QReadWriteLock* tried = nullptr;
    connector->tryCurrentSelection(&tried, &locked);
    QVERIFY(locked);
    // The list and the selection are guarded by one lock, which this thread has now taken four
    // times.
    QCOMPARE(again, held);
    // Three of the four read locks go back here, leaving the one in held.
    tried->unlock();
    list->unlock();
    again->unlock();

    // Still held once: the update still waits, and comes as soon as the lock is free.
    QTest::qWait(100);
    QCOMPARE(recorder.m_signals, QStringList({"before"}));
    held->unlock();
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected A1/8"}));
    QVERIFY(otherThreadCanRead(connector));
}

void TestSyncoraClient::reloadReachesTheClient()
{
    QVERIFY(m_phones->plug("A1", {"usb, 1001"}));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    CSignalRecorder recorder(connector);
    connector->refresh();
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected A1/8"}));
    recorder.m_signals.clear();

    QVERIFY(sim("release"));
    // Wait until this process has let go of the library before changing the phones.
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    // B1 is plugged while no library is loaded, so it can only turn up when the list is read after
    // the reload.
    QVERIFY(m_phones->plug("B1", m_phones->isUsbOnly() ? QStringList{"usb, 2001"}
                                                      : QStringList{"bluetooth, 2001"}));
    QVERIFY(sim("reload"));

    // The phone plugged meanwhile appears; the selected one stays selected without a new
    // deviceSelected.
    QTRY_COMPARE(listed(connector), QStringList({"A1", "B1"}));
    QTRY_COMPARE(recorder.m_signals, QStringList({"devices"}));
    QCOMPARE(selected(connector), QString("A1/8"));

    // Notifications of the new library reach the client.
    recorder.m_signals.clear();
    QVERIFY(m_phones->unplug("A1"));
    // B1 is now the only phone, yet the removal leaves nothing selected.
    QTRY_COMPARE(recorder.m_signals,
                 QStringList({"before", "devices", "selection", "selected invalid"}));
    QCOMPARE(listed(connector), QStringList({"B1"}));
    client.close();
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
}

void TestSyncoraClient::releaseAloneIsQuiet()
{
    QVERIFY(m_phones->plug("A1", {"usb, 1001"}));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    CSignalRecorder recorder(connector);
    connector->refresh();
    QTRY_COMPARE(recorder.m_signals.size(), 4);
    recorder.m_signals.clear();

    QVERIFY(sim("release"));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    // Emptied only after the release is through, so that just the three refreshes below are
    // judged.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    for (int i = 0; i < 3; ++i) {
        connector->refresh();
        // Every refresh sends its four signals even without a library: 4, 8 and then 12 entries.
        QTRY_COMPARE(recorder.m_signals.size(), 4 * (i + 1));
    }
    qInstallMessageHandler(previous);
    QCOMPARE(recorder.m_signals.mid(0, 4),
             QStringList({"before", "devices", "selection", "selected invalid"}));
    QVERIFY(listed(connector).isEmpty());
    QCOMPARE(messages, QStringList());

    // Reading a file finds nothing selected and fails quietly too.
    bool ok = true;
    // ok starts as true, so the check below proves that the failure was written to it.
    QVERIFY(connector->readFile("C:\\Data\\Diagnova\\x.txt", &ok, false).isEmpty());
    QVERIFY(!ok);
}

void TestSyncoraClient::releaseAndReloadWhileReading()
{
    QVERIFY(m_phones->plug("A1", {"usb, 1001"}));
    QVERIFY(m_phones->writeFile("A1", "C:\\Data\\Diagnova\\x.txt", "hello"));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSyncoraConnector* connector = client.connector();
    CSignalRecorder recorder(connector);
    connector->refresh();
    QTRY_COMPARE(recorder.m_signals.size(), 4);

    // A reading thread and the substitute's notification thread (a phone that comes and goes)
    // go on while the middleware goes away and comes back.
    std::atomic<bool> stop{false};
    std::atomic<int> read{0};
    // Counts reads that reported success with other content. Reads that fail are counted nowhere,
    // as they are expected while the library is away.
    std::atomic<int> wrong{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            bool ok = false;
            const QByteArray data = connector->readFile("C:\\Data\\Diagnova\\x.txt", &ok, true);
            if (ok && data == "hello")
                ++read;
            else if (ok)
                ++wrong;
            QThread::msleep(1);
        }
    }));
    reader->start();
    for (int cycle = 0; cycle < 20; ++cycle) {
        // B1 is plugged before the release and unplugged while the library is gone, so its removal
        // is not announced and has to be noticed after the reload.
        QVERIFY(m_phones->plug("B1", {"usb, 2001"}));
        QVERIFY(sim("release"));
        QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
        QVERIFY(m_phones->unplug("B1"));
        QVERIFY(sim("reload"));
        QTRY_COMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
        // Both modules have to be back before the next cycle: device management for the list, the
        // file system for reading.
        QTRY_COMPARE(FSAPI_GetAPIVersion(), MwApiVersion);
    }
    QTRY_COMPARE(listed(connector), QStringList({"A1"}));
    // The counter has to rise beyond this sample, which shows that reading works again after the
    // last reload.
    const int before = read;
    QTRY_VERIFY(read > before);
    stop = true;
    // The thread uses local variables by reference, so it must end before they do.
    reader->wait();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(selected(connector), QString("A1/8"));

    // Notifications still arrive after the last reload.
    QVERIFY(m_phones->plug("C1", {"usb, 3001"}));
    QTRY_COMPARE(listed(connector), QStringList({"A1", "C1"}));
    client.close();
}

QTEST_GUILESS_MAIN(TestSyncoraClient)
#include "tst_syncoraclient.moc"
