// Faults played by the middleware library (its fault file) against the real client, connector,
// phone log source and PC log handler: each row is a fault and what the program shows for it.
// On fake iPhones a second table plays bad answers from the phone side. After every row nothing
// stays held: the connector's read lock is free, the library has no handle open but the
// client's device manager and no block of memory given out, no connection to the phone stays
// open, and closing the client terminates every module.

#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceselection.h"
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/hardwareitems.h"
#include "middleware/api/middlewareapi.h"
#include "tests/support/device/connectorchecks.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/phones/cphonerig.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QReadWriteLock>
#include <QSaveFile>
#include <QTest>
#include <QThread>

#include <dlfcn.h>

#include <atomic>
#include <memory>

namespace {

const QString Serial = QStringLiteral("A1");
const QByteArray Log = "<?xml version=\"1.0\"?><diagnovalog><origin id=\"Diagnova\"/>"
                       "<logsection name=\"Phone\"><logitem name=\"Battery\">Full</logitem>"
                       "</logsection></diagnovalog>";

// The library the test runs against.
QString testedLibrary;

/** One of the library's test exports, resolved in the copy loaded now; -1 when none is. */
int libraryCount(const char* name)
{
    void* library = dlopen(QFile::encodeName(testedLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        return -1;
    }
    using CountFunction = std::int32_t (*)();
    auto count = reinterpret_cast<CountFunction>(dlsym(library, name));
    const int result = count ? count() : -1;
    dlclose(library);
    return result;
}

int openHandles()
{
    return libraryCount("DiagnovaProvider_OpenHandles");
}

int outstandingAllocations()
{
    return libraryCount("DiagnovaProvider_OutstandingAllocations");
}

int faultsPlayed()
{
    return libraryCount("DiagnovaProvider_FaultsPlayed");
}

bool sim(const QString& command)
{
    return QProcess::execute(CSimulatedPhones::simTool(), {command}) == 0;
}

QMutex messageMutex;
QStringList messages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker locker(&messageMutex);
    messages << text;
}

QStringList takeMessages()
{
    QMutexLocker locker(&messageMutex);
    QStringList taken;
    taken.swap(messages);
    return taken;
}

/** "A1(friendly|maker|model|description)/8" for each listed phone and the selection. */
QString devicesAndSelection(CSyncoraConnector* connector)
{
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceMap devices = connector->deviceList(&lock);
    QStringList listed;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const CSyncoraDevice* device = it.value();
        listed << QStringLiteral("%1(%2|%3|%4|%5)/%6")
                      .arg(it.key(), device->friendlyName(), device->manufacturer(),
                           device->model(), device->description())
                      .arg(device->bestConnectionType());
    }
    lock->unlock();
    QReadWriteLock* selectionLock = nullptr;
    const QString selected = describe(connector->currentSelection(&selectionLock));
    selectionLock->unlock();
    return QStringLiteral("listed [%1] selected %2").arg(listed.join(", "), selected);
}

QString itemText(const CLogItem* item)
{
    QStringList parts;
    for (const CLogItem* child : item->children()) {
        if (child->children().isEmpty()) {
            parts << child->name() + "=" + child->value();
        } else {
            parts << child->name() + "{" + itemText(child) + "}";
        }
    }
    return parts.join("; ");
}

/** The value of the first item named \a name anywhere in the tree below \a item; null when
 *  there is none. Walked with a list of its own, not by recursion. */
QString findValue(const CLogItem* item, const QString& name)
{
    QList<const CLogItem*> pending{item};
    while (!pending.isEmpty()) {
        const CLogItem* next = pending.takeFirst();
        if (!next)
            continue;
        if (next->children().isEmpty() && next->name() == name)
            return next->value();
        for (const CLogItem* child : next->children())
            pending.append(child);
    }
    return QString();
}

/** The connector's signals, as they reach the main thread. */
class CSignalCount : public QObject
{
public:
    explicit CSignalCount(CSyncoraConnector* connector)
    {
        connect(
            connector, &CSyncoraConnector::deviceSelected, this, [this] { ++m_selected; },
            Qt::QueuedConnection);
    }
    int m_selected = 0;
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void faultTable_data();
    void faultTable();
    void phoneSideFaults_data();
    void phoneSideFaults();
    void crowdedDeviceList();
    void deviceListLargerThanAny();
    void releaseDuringRefresh_data();
    void releaseDuringRefresh();
    void releaseDuringInstallation_data();
    void releaseDuringInstallation();
    void unplugEndsAHungTransfer_data();
    void unplugEndsAHungTransfer();

private:
    bool setFaults(const QByteArray& text);
    /** Opens the client on phone A1 and waits until a refresh selected it. */
    bool openOnPhone(CSyncoraClient& client);
    /** Everything the program took is given back; the client still open, with \a handles
     *  handles (its device manager, unless that module was released). */
    void checkNothingHeld(CSyncoraConnector* connector, int handles = 1);
    QString package() const { return m_phones->scratchPath() + "/Diagnova.sis"; }
    /** How the listed phone A1 reads in devicesAndSelection(). */
    QString listedPhone() const;
    /** The rows of phoneSideFaults() on fake Android phones. */
    static void androidPhoneSideFaults();

    std::unique_ptr<CPhoneRig> m_phones;
    std::unique_ptr<CScopedEnvironment> m_environment;
    QtMessageHandler m_previousHandler = nullptr;
};

void TestFaults::initTestCase()
{
    registerDeviceSelectionType();
}

void TestFaults::init()
{
    m_phones = std::make_unique<CPhoneRig>();
    QVERIFY(m_phones->isValid());
    testedLibrary = m_phones->library();
    m_environment = std::make_unique<CScopedEnvironment>();
    m_environment->set("DIAGNOVA_MW_FAULTS",
                       QFile::encodeName(m_phones->scratchPath() + "/faults.conf"));
    if (m_phones->isUsbOnly()) {
        QVERIFY(m_phones->plug(Serial, {"usb, 1001"}));
    } else {
        QVERIFY(m_phones->simulated().plug(
            Serial,
            CSimulatedPhones::descriptionWithLines(Serial, "connection = usb, 1001\n"
                                                           "connection = bluetooth, 1002\n"
                                                           "bluetoothStack = active, Stack A\n")));
    }
    QVERIFY(m_phones->writeFile(Serial, CMcLogSource::deviceLogPath(Serial), Log));
    QFile sis(package());
    QVERIFY(sis.open(QIODevice::WriteOnly));
    sis.write("package");
    sis.close();
    takeMessages();
    m_previousHandler = qInstallMessageHandler(recordMessage);
}

void TestFaults::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
    // Whatever a row did, every module is terminated again once its client is gone.
    QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(FSAPI_Terminate(nullptr), MwErrorNotLoaded);
    QCOMPARE(MCAPI_Terminate(nullptr), MwErrorNotLoaded);
    m_environment.reset();
    m_phones.reset();
}

bool TestFaults::setFaults(const QByteArray& text)
{
    QSaveFile file(m_phones->scratchPath() + "/faults.conf");
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

bool TestFaults::openOnPhone(CSyncoraClient& client)
{
    if (!client.open()) {
        return false;
    }
    CSignalCount selected(client.connector());
    client.connector()->refresh();
    return QTest::qWaitFor([&] { return selected.m_selected > 0; }, 10000);
}

void TestFaults::checkNothingHeld(CSyncoraConnector* connector, int handles)
{
    QVERIFY(otherThreadCanRead(connector));
    // The client's own device manager is the only handle left open.
    QTRY_COMPARE(openHandles(), handles);
    QCOMPARE(outstandingAllocations(), 0);
    // No connection to the phone is left open (a phone that went has none).
    if (m_phones->isIPhone() && devicesAndSelection(connector).contains(Serial))
        QVERIFY(m_phones->fake("wait-connections " + Serial));
}

QString TestFaults::listedPhone() const
{
    switch (m_phones->kind()) {
    case CPhoneRig::FakeIPhones:
        return "A1(Phone A1|Apple|iPhone12,1|Apple iPhone12,1, iOS 16.5)/8";
    case CPhoneRig::FakeAndroidPhones:
        return "A1(Phone A1|Google|Pixel 7|Google Pixel 7)/8";
    case CPhoneRig::Simulated:
        break;
    }
    return "A1(Phone A1|Trovane|T-A1|Trovane test phone)/8";
}

void TestFaults::faultTable_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QString>("outcome");

    // The phone as each library lists it: names, then the descriptive name. Real phones
    // (iPhones, Android phones) have their one USB connection, and the phone library reports
    // no Bluetooth stack.
    const CPhoneRig::Kind kind = CPhoneRig::kindFromEnvironment();
    const bool iPhone = kind != CPhoneRig::Simulated;
    const QString names = kind == CPhoneRig::FakeIPhones          ? "Phone A1|Apple|iPhone12,1"
                          : kind == CPhoneRig::FakeAndroidPhones ? "Phone A1|Google|Pixel 7"
                                                                  : "Phone A1|Trovane|T-A1";
    const QString described = kind == CPhoneRig::FakeIPhones ? "Apple iPhone12,1, iOS 16.5"
                              : kind == CPhoneRig::FakeAndroidPhones ? "Google Pixel 7"
                                                                     : "Trovane test phone";
    const QString phone = "listed [A1(" + names + "|" + described + ")/8] selected A1/8";
    const QString validLog = "log valid; " + phone;
    const QString notRetrieved =
        "status \"Could not retrieve the log file from the mobile device\"";

    // Binding the middleware at start: the client does not open and takes back what it began.
    for (const char* function : {"DMAPI_Initialize", "FSAPI_Initialize", "MCAPI_Initialize",
                                 "CONAOpenDM", "CONARegisterDMNotifyIF"}) {
        QTest::addRow("%s fails", function) << "open" << QByteArray(function) + " = fail\n"
                                            << "open fails; nothing initialised";
    }

    // The device list of a refresh.
    QTest::newRow("no fault, refresh") << "refresh" << QByteArray() << phone;
    QTest::newRow("CONAGetDeviceCount fails")
        << "refresh" << QByteArray("CONAGetDeviceCount = fail\n") << "listed [] selected invalid";
    QTest::newRow("CONAGetDevices fails")
        << "refresh" << QByteArray("CONAGetDevices = fail\n") << "listed [] selected invalid";
    QTest::newRow("CONAGetDevice fails") << "refresh" << QByteArray("CONAGetDevice = fail\n")
                                         << "listed [A1(|||" + described + ")/0] selected A1/0";
    QTest::newRow("CONAGetDeviceInfo fails")
        << "refresh" << QByteArray("CONAGetDeviceInfo = fail\n")
        << "listed [A1(" + names + "|unknown)/8] selected A1/8";
    QTest::newRow("CONAGetDevices null strings")
        << "refresh" << QByteArray("CONAGetDevices = null\n") << "listed [] selected invalid";
    QTest::newRow("CONAGetDevice null strings")
        << "refresh" << QByteArray("CONAGetDevice = null\n")
        << "listed [A1(|||" + described + ")/8] selected A1/8";
    QTest::newRow("CONAGetDeviceInfo null strings")
        << "refresh" << QByteArray("CONAGetDeviceInfo = null\n")
        << "listed [A1(" + names + "|unknown)/8] selected A1/8";
    QTest::newRow("CONAGetDevice stalls")
        << "refresh" << QByteArray("CONAGetDevice = stall 300\n") << phone;

    // Reading the phone's log.
    QTest::newRow("no fault, read") << "read" << QByteArray() << validLog;
    QTest::newRow("CONAOpenFS fails, read")
        << "read" << QByteArray("CONAOpenFS = fail\n")
        << notRetrieved + "; debug \"Error: Could not open device's FS \"; " + phone;
    QTest::newRow("CONARegisterFSNotifyIF fails")
        << "read" << QByteArray("CONARegisterFSNotifyIF = fail\n") << validLog;
    QTest::newRow("CONASetCurrentFolder fails")
        << "read" << QByteArray("CONASetCurrentFolder = fail\n")
        << notRetrieved + "; debug \"Error: Could not change to target folder on device\"; " +
               phone;
    QTest::newRow("CONAReadFile fails")
        << "read" << QByteArray("CONAReadFile = fail\n")
        << notRetrieved + "; debug \"Error: Could not copy file\"; " + phone;
    QTest::newRow("damaged fault lines are skipped")
        << "read"
        << QByteArray("CONAReadFile = explode\nCONAReadFile\nCONAReadFile = stall 999999\n"
                      "CONAReadFile = fail 0\nCONA/ReadFile = fail\n")
        << validLog;
    QTest::newRow("CONAReadFile null strings")
        << "read" << QByteArray("CONAReadFile = null\n") << validLog;
    // The simulated phone goes for real; an iPhone goes in the phone-side table below.
    if (!iPhone) {
        QTest::newRow("phone vanishes in the middle of the read")
            << "read" << QByteArray("CONAReadFile = unplug\n")
            << notRetrieved + "; debug \"Error: Could not copy file\"; listed [] selected invalid";
    }

    // Installing the phone application.
    QTest::newRow("no fault, install") << "install" << QByteArray() << "installed; " + phone;
    QTest::newRow("CONAOpenFS fails, install")
        << "install" << QByteArray("CONAOpenFS = fail\n")
        << "not installed; debug \"Error: Could not open device's FS \"; " + phone;
    QTest::newRow("CONAInstallApplication fails")
        << "install" << QByteArray("CONAInstallApplication = fail\n")
        << "not installed; debug \"Error: Could not install sis from <package> (0x 8020000e )\"; " +
               phone;
    if (!iPhone) {
        QTest::newRow("phone vanishes in the middle of the installation")
            << "install" << QByteArray("CONAInstallApplication = unplug\n")
            << "not installed; debug \"Error: Could not install sis from <package> (0x 80200006 "
               ")\"; listed [] selected invalid";
    }

    // The media manager of the PC log.
    // The phone library reports the USB link only, which is no Bluetooth stack.
    QTest::newRow("no fault, media") << "media" << QByteArray()
                                     << (iPhone ? QString("Bluetooth state=Off")
                                                : "Bluetooth state=On; Bluetooth stack "
                                                  "1{Name=Stack A; State=Active and available}");
    QTest::newRow("CONAOpenMM fails")
        << "media" << QByteArray("CONAOpenMM = fail\n") << "Bluetooth state=Off";
    QTest::newRow("CONAMMGetMedia fails")
        << "media" << QByteArray("CONAMMGetMedia = fail\n") << "Bluetooth state=Off";
    QTest::newRow("CONAMMGetMedia null strings")
        << "media" << QByteArray("CONAMMGetMedia = null\n")
        << (iPhone ? QString("Bluetooth state=Off")
                   : "Bluetooth state=On; Bluetooth stack 1{Name=Not available; State=Active and "
                     "available}");
}

void TestFaults::faultTable()
{
    QFETCH(QString, scenario);
    QFETCH(QByteArray, faults);
    QFETCH(QString, outcome);

    CSyncoraClient client;
    if (scenario == "open") {
        QVERIFY(setFaults(faults));
        QVERIFY(!client.open());
        QVERIFY(!client.connector());
        QCOMPARE(DMAPI_Terminate(nullptr), MwErrorNotLoaded);
        QCOMPARE(FSAPI_Terminate(nullptr), MwErrorNotLoaded);
        QCOMPARE(MCAPI_Terminate(nullptr), MwErrorNotLoaded);
        QCOMPARE(QStringLiteral("open fails; nothing initialised"), outcome);
        // With the fault gone the same client opens.
        QVERIFY(setFaults(QByteArray()));
        QVERIFY(client.open());
        return;
    }

    QStringList observed;
    if (scenario == "refresh") {
        QVERIFY(setFaults(faults));
        QVERIFY(openOnPhone(client));
    } else {
        QVERIFY(openOnPhone(client));
        QVERIFY(setFaults(faults));
    }
    CSyncoraConnector* connector = client.connector();

    if (scenario == "read") {
        CMcLogSource source(connector);
        source.retrieve();
        const CLogContent* content = source.content();
        observed << (content->isValid() ? QStringLiteral("log valid")
                                        : "status \"" + content->statusTitle() + "\"");
    } else if (scenario == "install") {
        bool ok = false;
        connector->installPackage(package(), &ok, true);
        observed << (ok ? "installed" : "not installed");
    } else if (scenario == "media") {
        const std::unique_ptr<CLogItem> item(bluetoothInfoItem());
        observed << itemText(item.get());
    }
    if (!faults.isEmpty() && !QByteArray(QTest::currentDataTag()).startsWith("damaged")) {
        QVERIFY(faultsPlayed() > 0);
    }
    for (const QString& message : takeMessages()) {
        observed << "debug \"" + QString(message).replace(package(), "<package>") + "\"";
    }
    QVERIFY(setFaults(QByteArray()));
    if (scenario != "media") {
        if (faults.contains("unplug")) {
            // The substitute's watcher tells the client that the phone went away.
            QTRY_VERIFY(!devicesAndSelection(connector).contains(Serial));
        }
        observed << devicesAndSelection(connector);
    }
    QCOMPARE(observed.join("; "), outcome);
    checkNothingHeld(connector);
}

void TestFaults::phoneSideFaults_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("commands"); // to the fake phone before the client opens
    QTest::addColumn<QString>("outcome");
    if (CPhoneRig::kindFromEnvironment() == CPhoneRig::FakeAndroidPhones) {
        androidPhoneSideFaults();
        return;
    }

    const QString usable = "listed [A1(Phone A1|Apple|iPhone12,1|Apple iPhone12,1, iOS 16.5)/8] "
                           "selected A1/8";
    const QString notRetrieved =
        "status \"Could not retrieve the log file from the mobile device\"";
    const auto waiting = [](const QString& advice) -> QString {
        return "listed [A1(iPhone|Apple|iPhone12,1|" + advice + ")/8] selected A1/8";
    };
    const QString plugged = "plug A1 DeviceID=1001 ";

    // lockdownd values of another type, or too long, count as not answered.
    QTest::newRow("device name of the wrong type")
        << "refresh" << QStringList{"value A1 DeviceName int 7"}
        << "listed [A1(iPhone|Apple|iPhone12,1|Apple iPhone12,1, iOS 16.5)/8] selected A1/8";
    QTest::newRow("product type a dictionary")
        << "refresh" << QStringList{"value A1 ProductType dict x"}
        << "listed [A1(Phone A1|Apple|iPhone|Apple iPhone, iOS 16.5)/8] selected A1/8";
    QTest::newRow("device name longer than a name")
        << "refresh" << QStringList{"value A1 DeviceName string " + QString(300, 'n')}
        << "listed [A1(iPhone|Apple|iPhone12,1|Apple iPhone12,1, iOS 16.5)/8] selected A1/8";

    // Without the companion's log the library writes one from the phone's answers.
    const QString health = "Charge=85 %; Charge cycles=312; Capacity=89 % of 3110 mAh; ";
    QTest::newRow("no companion application")
        << "read" << QStringList{"set A1 app=no"} << "log valid; " + health + usable;
    QTest::newRow("companion without a log")
        << "read" << QStringList{"remove log"} << "log valid; " + health + usable;
    QTest::newRow("battery health of the wrong type and size")
        << "read"
        << QStringList{"set A1 app=no", "value A1 AppleSmartBattery/CycleCount string many",
                       "value A1 AppleSmartBattery/DesignCapacity int 99999999999"}
        << "log valid; Charge=85 %; " + usable;
    QTest::newRow("battery level of the wrong type")
        << "read"
        << QStringList{"set A1 app=no",
                       "value A1 com.apple.mobile.battery/BatteryCurrentCapacity string full"}
        << "log valid; Charge=Not available; Charge cycles=312; Capacity=89 % of 3110 mAh; " +
               usable;

    // The phone stops answering, or goes, in the middle of a transfer.
    // (A phone that stops answering altogether keeps libimobiledevice waiting for a minute;
    // the refresh dialog's Cancel ends the wait in the program.)
    QTest::newRow("AFC read that stops")
        << "read" << QStringList{"fault A1 afc-stop 0"}
        << notRetrieved + "; debug \"Error: Could not copy file\"; " + usable;
    QTest::newRow("phone goes while the log is read")
        << "read" << QStringList{"fault A1 afc-unplug 0"}
        << notRetrieved + "; debug \"Error: Could not copy file\"; listed [] selected invalid";
    QTest::newRow("phone goes while the package is installed")
        << "install" << QStringList{"fault A1 install-unplug"}
        << "not installed; debug \"Error: Could not install sis from <package> (0x 80200006 )\"; "
           "listed [] selected invalid";
    QTest::newRow("phone refuses the package")
        << "install" << QStringList{"fault A1 install-error PackageInspectionFailed"}
        << "not installed; debug \"Error: Could not install sis from <package> (0x 80200011 )\"; " +
               usable;

    // On the bus but not usable yet: listed with what to do, its log says so.
    for (const auto& [trust, advice] :
         {std::pair<QString, QString>{"pending", "Unlock the phone and tap Trust"},
          {"locked", "Unlock the phone with its passcode, then tap Trust"},
          {"denied", "Trust was refused: unplug the phone, plug it in again and tap Trust"}}) {
        const QStringList replug{"unplug A1", plugged + "trust=" + trust};
        QTest::addRow("trust %s, listed", qPrintable(trust))
            << "refresh" << replug << waiting(advice);
        QTest::addRow("trust %s, its log", qPrintable(trust))
            << "read" << replug << "log valid; Status=" + advice + "; " + waiting(advice);
        QTest::addRow("trust %s, install", qPrintable(trust))
            << "install" << replug
            << "not installed; debug \"Error: Could not install sis from <package> (0x 8020000f "
               ")\"; " +
                   waiting(advice);
    }
}

void TestFaults::androidPhoneSideFaults()
{
    const QString usable = "listed [A1(Phone A1|Google|Pixel 7|Google Pixel 7)/8] selected A1/8";
    const QString notRetrieved =
        "status \"Could not retrieve the log file from the mobile device\"";
    // A phone that does not answer getprop is known by the adb server's name for it.
    const auto waiting = [](const QString& advice) -> QString {
        return "listed [<adb>(Android phone|||" + advice + ")/8] selected <adb>/8";
    };

    // Answers that break a parser's limits count as not given.
    QTest::newRow("device name answered with garbage")
        << "refresh" << QStringList{"fault A1 settings garbage"}
        << "listed [A1(Pixel 7|Google|Pixel 7|Google Pixel 7)/8] selected A1/8";
    QTest::newRow("properties longer than any")
        << "refresh" << QStringList{"fault A1 getprop huge"}
        << "listed [<adb>(Phone A1||Pixel 7|Pixel 7)/8] selected <adb>/8";

    // Without the companion's log the library writes one from the phone's answers.
    QTest::newRow("no companion application")
        << "read" << QStringList{"remove log"} << "log valid; Charge=81 %; " + usable;
    QTest::newRow("battery answer damaged")
        << "read" << QStringList{"remove log", "fault A1 dumpsys garbage"}
        << "log valid; Charge=Not available; " + usable;

    // The phone refuses, or stops answering, in the middle of a transfer.
    QTest::newRow("phone refuses the read")
        << "read" << QStringList{"fault A1 pull fail"}
        << notRetrieved + "; debug \"Error: Could not copy file\"; " + usable;
    QTest::newRow("pull that stops")
        << "read" << QStringList{"fault A1 pull stall"}
        << notRetrieved + "; debug \"Error: Could not copy file\"; " + usable;
    QTest::newRow("phone refuses the package")
        << "install" << QStringList{"fault A1 install notapk"}
        << "not installed; debug \"Error: Could not install sis from <package> (0x 80200011 )\"; " +
               usable;
    QTest::newRow("package manager stops answering")
        << "install" << QStringList{"fault A1 install stall"}
        << "not installed; debug \"Error: Could not install sis from <package> (0x 80200010 )\"; " +
               usable;

    // On the bus but not usable yet: listed with what to do, its log says so.
    for (const auto& [mode, advice] :
         {std::pair<QString, QString>{"unauthorized",
                                      "Unlock the phone and tap Allow to allow USB debugging"},
          {"offline", "The phone does not answer: unplug it and plug it in again"}}) {
        const QStringList replug{"unplug A1", "mode A1 " + mode, "plug A1"};
        QTest::addRow("%s, listed", qPrintable(mode)) << "refresh" << replug << waiting(advice);
        QTest::addRow("%s, its log", qPrintable(mode))
            << "read" << replug << "log valid; Status=" + advice + "; " + waiting(advice);
        QTest::addRow("%s, install", qPrintable(mode))
            << "install" << replug
            << "not installed; debug \"Error: Could not install sis from <package> (0x 8020000f "
               ")\"; " +
                   waiting(advice);
    }
}

void TestFaults::phoneSideFaults()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, commands);
    QFETCH(QString, outcome);
    if (!m_phones->isUsbOnly())
        QSKIP("The simulated phones have no phone side of their own.");

    const bool android = m_phones->kind() == CPhoneRig::FakeAndroidPhones;
    for (const QString& command : commands) {
        if (command == "remove log")
            QVERIFY(QFile::remove(m_phones->scratchPath() +
                                  (android ? "/android/phones/A1/fs/sdcard/Documents/Diagnova/"
                                           : "/iphones/A1/Documents/") +
                                  "diagnova_log_A1.xml"));
        else
            QVERIFY(m_phones->fake(command));
    }
    CSyncoraClient client;
    QVERIFY(openOnPhone(client));
    CSyncoraConnector* connector = client.connector();
    QStringList observed;
    if (scenario == "read") {
        CMcLogSource source(connector);
        source.retrieve();
        const CLogContent* content = source.content();
        if (content->isValid()) {
            observed << "log valid";
            for (const QString& name :
                 {QStringLiteral("Status"), QStringLiteral("Charge"),
                  QStringLiteral("Charge cycles"), QStringLiteral("Capacity")}) {
                const QString value = findValue(content->rootItem(), name);
                if (!value.isNull())
                    observed << name + "=" + value;
            }
        } else {
            observed << "status \"" + content->statusTitle() + "\"";
        }
    } else if (scenario == "install") {
        bool ok = false;
        connector->installPackage(package(), &ok, true);
        observed << (ok ? "installed" : "not installed");
    }
    for (const QString& message : takeMessages())
        observed << "debug \"" + QString(message).replace(package(), "<package>") + "\"";
    if (outcome.contains("listed []"))
        QTRY_VERIFY(!devicesAndSelection(connector).contains(Serial));
    observed << devicesAndSelection(connector);
    QString text = observed.join("; ");
    if (android)
        text.replace(m_phones->androidTransport(Serial), "<adb>");
    QCOMPARE(text, outcome);
    checkNothingHeld(connector);
}

void TestFaults::crowdedDeviceList()
{
    if (!m_phones->isIPhone())
        QSKIP(m_phones->isUsbOnly()
                  ? "The adb server's list of thousands is tst_adbanswers' (its parser's limits)."
                  : "The simulated phones come from folders; a phones folder of thousands is "
                    "bench_simidle's.");
    // Thousands of devices on the list: the first ones are listed, the rest left out.
    QVERIFY(m_phones->fake("crowd 2000"));
    CSyncoraClient client;
    QVERIFY(openOnPhone(client));
    QReadWriteLock* lock = nullptr;
    const int listed = client.connector()->deviceList(&lock).size();
    lock->unlock();
    QCOMPARE(listed, 32);
    checkNothingHeld(client.connector());
}

void TestFaults::deviceListLargerThanAny()
{
    if (!m_phones->isIPhone())
        QSKIP(m_phones->isUsbOnly()
                  ? "The adb server's answers beyond their limits are tst_adbclient's."
                  : "The simulated phones come from folders, not from a daemon's answer.");
    // usbmuxd's answer to the device list announces 4 GiB and breaks off: libusbmuxd takes
    // neither the memory nor the wait, and finds the phone through its listen connection.
    QVERIFY(m_phones->fake("huge-lists on"));
    CSyncoraClient client;
    QVERIFY(client.open());
    CSignalCount selected(client.connector());
    client.connector()->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(selected.m_selected > 0, 5000);
    QCOMPARE(devicesAndSelection(client.connector()),
             "listed [" + listedPhone() + "] selected A1/8");
    checkNothingHeld(client.connector());
    QVERIFY(m_phones->fake("huge-lists off"));
}

void TestFaults::releaseDuringRefresh_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("release") << false;
    QTest::newRow("release and reload") << true;
}

void TestFaults::releaseDuringRefresh()
{
    QFETCH(bool, reload);
    CSyncoraClient client;
    QVERIFY(openOnPhone(client));
    CSyncoraConnector* connector = client.connector();
    CSignalCount selected(connector);

    // The refresh stalls in the middle of the device list when the middleware goes away.
    QVERIFY(setFaults("CONAGetDevice = stall 800\n"));
    const int played = faultsPlayed();
    connector->refresh();
    QTRY_VERIFY(faultsPlayed() > played);
    QVERIFY(sim("release"));
    // The release waits for the call in flight, then the library goes.
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
    // The record asked for in flight was read whole before the library went.
    QTRY_COMPARE(selected.m_selected, 1);
    const QString phone = "listed [" + listedPhone() + "] selected A1/8";
    QCOMPARE(devicesAndSelection(connector), phone);
    QVERIFY(otherThreadCanRead(connector));
    if (!reload) {
        // Released, a refresh is quiet and empty.
        takeMessages();
        connector->refresh();
        QTRY_COMPARE(selected.m_selected, 2);
        QCOMPARE(takeMessages(), QStringList());
        QCOMPARE(devicesAndSelection(connector), QStringLiteral("listed [] selected invalid"));
        QVERIFY(otherThreadCanRead(connector));
        return;
    }
    QVERIFY(setFaults(QByteArray()));
    QVERIFY(sim("reload"));
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    QTRY_COMPARE(devicesAndSelection(connector), "listed [" + listedPhone() + "] selected A1/8");
    checkNothingHeld(connector);
    // Notifications of the reloaded library arrive.
    QVERIFY(m_phones->unplug(Serial));
    QTRY_COMPARE(devicesAndSelection(connector), QStringLiteral("listed [] selected invalid"));
    checkNothingHeld(connector);
}

void TestFaults::releaseDuringInstallation_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("unloadedAfterwards");
    QTest::newRow("release") << 800 << false << true;
    QTest::newRow("release and reload") << 800 << true << false;
    // Longer than the release waits: the library stays loaded under the running call.
    QTest::newRow("release during a call longer than the wait") << 6000 << false << false;
}

void TestFaults::releaseDuringInstallation()
{
    QFETCH(int, stallMs);
    QFETCH(bool, reload);
    QFETCH(bool, unloadedAfterwards);
    CSyncoraClient client;
    QVERIFY(openOnPhone(client));
    CSyncoraConnector* connector = client.connector();

    QVERIFY(setFaults("CONAInstallApplication = stall " + QByteArray::number(stallMs) + "\n"));
    const int played = faultsPlayed();
    std::atomic<bool> installed{false};
    std::unique_ptr<QThread> installation(QThread::create([&] {
        bool ok = false;
        connector->installPackage(package(), &ok, true);
        installed = ok;
    }));
    installation->start();
    QTRY_VERIFY(faultsPlayed() > played);
    QVERIFY(sim("release"));
    if (reload) {
        QVERIFY(sim("reload"));
    }
    QVERIFY(installation->wait(20000));
    // The call in flight ends normally: the package was handed over.
    QVERIFY(installed);
    QVERIFY(!m_phones->installedPackage(Serial, "Diagnova.sis").isNull());
    if (stallMs > 5000) {
        // The release gave up waiting (its debug message goes to the native debug output); the
        // library stays while the other modules, with no call running, went.
        QCOMPARE(FSAPI_GetAPIVersion(), MwApiVersion);
        QTRY_COMPARE(DMAPI_GetAPIVersion(), MwErrorNotLoaded);
        // The device manager went with its module.
        checkNothingHeld(connector, 0);
        // The next release, with no call running, unloads it.
        QVERIFY(sim("release"));
        QTRY_COMPARE(FSAPI_GetAPIVersion(), MwErrorNotLoaded);
        return;
    }
    if (unloadedAfterwards) {
        QTRY_COMPARE(FSAPI_GetAPIVersion(), MwErrorNotLoaded);
        // Released, installing fails quietly.
        takeMessages();
        bool ok = true;
        connector->installPackage(package(), &ok, true);
        QVERIFY(!ok);
        QVERIFY(otherThreadCanRead(connector));
        return;
    }
    QTRY_COMPARE(FSAPI_GetAPIVersion(), MwApiVersion);
    QTRY_COMPARE(DMAPI_GetAPIVersion(), MwApiVersion);
    QVERIFY(setFaults(QByteArray()));
    // Installing works again on the reloaded library.
    QTRY_COMPARE(devicesAndSelection(connector), "listed [" + listedPhone() + "] selected A1/8");
    bool ok = false;
    connector->installPackage(package(), &ok, true);
    QVERIFY(ok);
    checkNothingHeld(connector);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"

void TestFaults::unplugEndsAHungTransfer_data()
{
    QTest::addColumn<bool>("install");
    QTest::newRow("reading the log") << false;
    QTest::newRow("installing") << true;
}

void TestFaults::unplugEndsAHungTransfer()
{
    QFETCH(bool, install);
    CSyncoraClient client;
    QVERIFY(openOnPhone(client));
    CSyncoraConnector* connector = client.connector();
    // The transfer hangs for far longer than the test waits for it.
    QVERIFY(setFaults(install ? "CONAInstallApplication = stall 60000\n"
                              : "CONAReadFile = stall 60000\n"));
    const int played = faultsPlayed();

    // As in a refresh: the window holds the read lock, the transfer runs on a thread of its own.
    QReadWriteLock* held = nullptr;
    connector->currentSelection(&held);
    std::atomic<bool> ok{true};
    std::unique_ptr<QThread> transfer(QThread::create([&] {
        bool done = false;
        if (install)
            connector->installPackage(package(), &done, true);
        else
            connector->readFile(CMcLogSource::deviceLogPath(Serial), &done, true);
        ok = done;
    }));
    transfer->start();
    QTRY_VERIFY(faultsPlayed() > played);

    // The phone goes: the transfer with it ends now, though the window still holds its lock.
    QVERIFY(m_phones->unplug(Serial));
    QVERIFY2(transfer->wait(10000), "the hung transfer outlived its phone");
    QVERIFY(!ok);
    held->unlock();
    QTRY_COMPARE(devicesAndSelection(connector), QStringLiteral("listed [] selected invalid"));
    checkNothingHeld(connector);
    setFaults(QByteArray());
}
