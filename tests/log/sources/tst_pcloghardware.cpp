// The hardware items of the PC log: device makers on a scripted device installer, and the
// Bluetooth stacks through the middleware binding, on the substitute middleware and on a small
// stand-in library whose media records the test chooses.

#include "log/clogitem.h"
#include "log/sources/pc/hardwareitems.h"
#include "middleware/api/middlewareapi.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/platform/fakedevicesetup.h"

#include <QLibrary>
#include <QTest>

#include <memory>

using namespace Platform;

namespace {

using Item = std::unique_ptr<CLogItem>;
using ItemHandlerFunction = CLogItem* (*)();

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. The same path goes into the registry that bindMediaManager() writes and into the QLibrary
// objects of the tests, so both name the same library.
const QString mediaStub = QStringLiteral(PCLOG_MEDIA_STUB);

} // namespace

// Lets a plain function pointer travel in a QVariant, which addColumn() and QFETCH need. The macro
// specialises a Qt template and therefore has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(ItemHandlerFunction)

class TestPcLogHardware : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a
    // data-driven one, so no row sees classes, devices or failures scripted by another.
    void init();
    void cleanup();

    void unknownClass();
    void noDevices();
    void manufacturersOnceInFoundOrder();
    void excludedEnumerator_data();
    void excludedEnumerator();
    void unreadableDevicesSkipped();
    void failingDevicesGiveUp();
    void handlers_data();
    void handlers();

    void bluetoothWithoutMiddleware();
    void bluetoothStacksOfTheSubstitute();
    void bluetoothStackUnavailable();
    void bluetoothAmongOtherMedia();
    void bluetoothMediaQueryFailing();
    void bluetoothBrokenRecords();

private:
    /** Binds the media manager module to \a library, with \a phone as the only phone. */
    bool bindMediaManager(const QString& library, const QByteArray& phone = QByteArray());

    // Lives from init() to cleanup(). Tests fill it with classes and devices first and then call
    // the code under test, which takes no reference to it and finds it because it was installed.
    std::unique_ptr<CFakeDeviceSetup> m_setup;
    // Null unless the test called bindMediaManager(). It is kept as a member so that the registry
    // and the phone it provides last as long as the middleware is bound.
    std::unique_ptr<CSimulatedPhones> m_phones;
    // True between a successful MCAPI_Initialize() and cleanup(). It keeps cleanup() from ending a
    // middleware that the test did not start.
    bool m_bound = false;
};

void TestPcLogHardware::init()
{
    m_setup = std::make_unique<CFakeDeviceSetup>();
    m_setup->install();
}

// Undoes init() and bindMediaManager(). The middleware is ended before the simulated phones it was
// bound with are destroyed; turning the two round would take its registry and phones away while it
// still runs.
void TestPcLogHardware::cleanup()
{
    // Asked before the fake is destroyed, since the count goes with it. A device list that the
    // code under test opened and did not close makes the test fail here, even if its values were
    // right.
    QCOMPARE(m_setup->openListCount(), std::size_t(0));
    m_setup.reset();
    if (m_bound)
        MCAPI_Terminate(nullptr);
    m_bound = false;
    m_phones.reset();
    // The environment belongs to the whole process, so media records left in this variable would
    // carry over into the tests that follow.
    qunsetenv("PCLOG_STUB_MEDIA");
}

bool TestPcLogHardware::bindMediaManager(const QString& library, const QByteArray& phone)
{
    m_phones = std::make_unique<CSimulatedPhones>();
    if (!m_phones->isValid() || !m_phones->writeRegistry(CSimulatedPhones::registryNaming(library)))
        return false;
    if (!phone.isEmpty() && !m_phones->plug("phone", phone))
        return false;
    // Comes last because the registry naming the library and the phone have to be in place when
    // the middleware starts. The result is stored as well as returned, so that cleanup() pairs a
    // successful start with one MCAPI_Terminate().
    m_bound = MCAPI_Initialize(MwApiVersion, nullptr) == MwOk;
    return m_bound;
}

// A class name without a registered class and a class lookup that fails lead to the same text. It
// differs from "No devices present", which noDevices() expects for a class that was found.
void TestPcLogHardware::unknownClass()
{
    QCOMPARE(deviceManufacturers("USB", "USB"), QStringLiteral("Not available"));
    m_setup->addClass(u"USB", CFakeDeviceSetup::classId(1));
    m_setup->failClassLookup(u"USB");
    QCOMPARE(deviceManufacturers("USB", "USB"), QStringLiteral("Not available"));
}

// The first argument names the device class, the second the enumerator whose devices are left out.
// A class with no devices and a class whose single device is left out give the same text.
void TestPcLogHardware::noDevices()
{
    m_setup->addClass(u"Bluetooth", CFakeDeviceSetup::classId(2));
    QCOMPARE(deviceManufacturers("Bluetooth", "BTH"), QStringLiteral("No devices present"));
    // Only devices of the excluded enumerator.
    m_setup->addDevice(CFakeDeviceSetup::classId(2), u"Trovane", u"BTH\\MS_BTHPAN");
    QCOMPARE(deviceManufacturers("Bluetooth", "BTH"), QStringLiteral("No devices present"));
}

// Six devices in two classes give four names. The third repeats the first maker and the fifth the
// second, so both are dropped, while the order of first appearance stays.
void TestPcLogHardware::manufacturersOnceInFoundOrder()
{
    const DeviceClassId first = CFakeDeviceSetup::classId(1);
    const DeviceClassId second = CFakeDeviceSetup::classId(2);
    m_setup->addClass(u"USB", first);
    // Two class ids under one name: the devices of both are read, in the order the classes were
    // added, and the check for repeated makers runs across both.
    m_setup->addClass(u"USB", second);
    m_setup->addDevice(first, u"Trovane", u"PCI\\VEN_8086&DEV_2934");
    m_setup->addDevice(first, u"Intel", u"PCI\\VEN_8086&DEV_2935");
    m_setup->addDevice(first, u"Trovane", u"PCI\\VEN_8086&DEV_2936");
    // Differs from the first maker in letter case alone and is still listed, so names are compared
    // case-sensitively. Its hardware id holds "USB" after another enumerator and does not cause it
    // to be left out.
    m_setup->addDevice(second, u"trovane", u"ROOT\\USB\\0000");
    m_setup->addDevice(second, u"Intel", u"PCI\\VEN_8086&DEV_2937");
    m_setup->addDevice(second, u"Acme", u"ACPI\\PNP0A03");
    QCOMPARE(deviceManufacturers("USB", "USB"), QStringLiteral("Trovane; Intel; trovane; Acme"));
}

// The rows fix the rule for leaving a device out: its hardware id has to begin with the enumerator
// plus a backslash, in the same letter case. "USB\" alone meets it, while "USBSTOR\Disk" and a
// bare "USB" do not.
void TestPcLogHardware::excludedEnumerator_data()
{
    QTest::addColumn<QString>("hardwareId");
    QTest::addColumn<bool>("listed");
    QTest::newRow("the enumerator") << "USB\\VID_0421&PID_0070" << false;
    QTest::newRow("the enumerator alone") << "USB\\" << false;
    QTest::newRow("other letter case") << "usb\\VID_0421&PID_0070" << true;
    QTest::newRow("longer enumerator") << "USBSTOR\\Disk" << true;
    QTest::newRow("no backslash") << "USB" << true;
    QTest::newRow("other enumerator") << "PCI\\VEN_8086" << true;
    // An empty hardware id still counts as read, so the device is listed. An id that is missing
    // altogether leads to the opposite result in unreadableDevicesSkipped().
    QTest::newRow("empty") << "" << true;
}

// The class holds a single device, so the value is either its maker or the text for an empty list,
// and nothing else can hide a wrong decision.
void TestPcLogHardware::excludedEnumerator()
{
    QFETCH(QString, hardwareId);
    QFETCH(bool, listed);
    m_setup->addClass(u"USB", CFakeDeviceSetup::classId(1));
    m_setup->addDevice(CFakeDeviceSetup::classId(1), u"Trovane", hardwareId.toStdU16String());
    QCOMPARE(deviceManufacturers("USB", "USB"),
             listed ? QStringLiteral("Trovane") : QStringLiteral("No devices present"));
}

// Each kind of unreadable device stands before a readable one, so the test shows that the search
// goes on after it. Of all the devices added, two makers remain.
void TestPcLogHardware::unreadableDevicesSkipped()
{
    const DeviceClassId broken = CFakeDeviceSetup::classId(1);
    const DeviceClassId good = CFakeDeviceSetup::classId(2);
    m_setup->addClass(u"Infrared", broken);
    m_setup->addClass(u"Infrared", good);
    m_setup->addDevice(broken, u"Hidden", u"PCI\\1");
    // The list of the first class cannot be opened, so its device stays unseen, yet the second
    // class of the same name is still searched.
    m_setup->failOpen(broken);
    m_setup->addDevice(good, std::nullopt, u"PCI\\2");
    m_setup->addDevice(good, u"No ID", std::nullopt);
    m_setup->addDevice(good, u"Failing", u"PCI\\3");
    // The index counts the devices of this class from zero: the one without a maker is 0, the one
    // without an id 1, and "Failing" 2. Adding a device before them means changing this number.
    m_setup->failEnumerate(good, 2);
    m_setup->addDevice(good, std::u16string(512, u'm'), u"PCI\\4"); // does not fit 1024 bytes
    // The longest maker that can be read: 511 characters and the terminator are 512 units of two
    // bytes, exactly 1024 bytes.
    m_setup->addDevice(good, std::u16string(511, u'm'), u"PCI\\5");
    // The maker is readable but the id has 512 characters, one too many with its terminator, so
    // the whole device is passed over.
    m_setup->addDevice(good, u"Long ID", std::u16string(512, u'i'));
    m_setup->addDevice(good, u"Irda Maker", u"ACPI\\IRDA");
    QCOMPARE(deviceManufacturers("Infrared", "IRDA"),
             QString(511, QLatin1Char('m')) + QStringLiteral("; Irda Maker"));
}

void TestPcLogHardware::failingDevicesGiveUp()
{
    // A few failures in a row are passed over; a list that keeps failing is given up.
    const DeviceClassId few = CFakeDeviceSetup::classId(1);
    m_setup->addClass(u"USB", few);
    // Indexes 0 to 9 are made to fail below, which puts the readable device at index 10.
    for (std::uint32_t i = 0; i < 10; ++i)
        m_setup->addDevice(few, u"Early", u"PCI\\1");
    m_setup->addDevice(few, u"After a few", u"PCI\\2");
    for (std::uint32_t i = 0; i < 10; ++i)
        m_setup->failEnumerate(few, i);
    QCOMPARE(deviceManufacturers("USB", "USB"), QStringLiteral("After a few"));

    const DeviceClassId many = CFakeDeviceSetup::classId(2);
    m_setup->addClass(u"Bluetooth", many);
    // A thousand failures in a row, followed by a readable device at index 1000 that must not
    // appear. Together with the first half this places the limit above 10 failures and at no more
    // than 1000, without fixing its exact value.
    for (std::uint32_t i = 0; i < 1000; ++i) {
        m_setup->addDevice(many, u"Late", u"PCI\\3");
        m_setup->failEnumerate(many, i);
    }
    m_setup->addDevice(many, u"Late", u"PCI\\3");
    QCOMPARE(deviceManufacturers("Bluetooth", "BTH"), QStringLiteral("No devices present"));
}

// Each row ties a handler to the class name, the enumerator and the label it has to use. A new
// manufacturer handler with the same signature needs just one more row.
void TestPcLogHardware::handlers_data()
{
    QTest::addColumn<ItemHandlerFunction>("handler");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("enumerator");
    QTest::addColumn<QString>("label");
    QTest::newRow("USB") << &usbManufacturersItem << "USB"
                         << "USB"
                         << "USB manufacturer";
    QTest::newRow("infrared") << &infraredManufacturersItem << "Infrared"
                              << "IRDA"
                              << "Infrared manufacturer";
    QTest::newRow("Bluetooth") << &bluetoothManufacturersItem << "Bluetooth"
                               << "BTH"
                               << "Bluetooth manufacturer";
}

// Checks the arguments a handler passes on. The class holds one device of the handler's own
// enumerator, such as "USB\1", and one of another, so "Maker" alone comes out when both class name
// and enumerator are right.
void TestPcLogHardware::handlers()
{
    QFETCH(ItemHandlerFunction, handler);
    QFETCH(QString, className);
    QFETCH(QString, enumerator);
    QFETCH(QString, label);

    const DeviceClassId id = CFakeDeviceSetup::classId(7);
    m_setup->addClass(className.toStdU16String(), id);
    m_setup->addDevice(id, u"Enumerated", QString(enumerator + "\\1").toStdU16String());
    m_setup->addDevice(id, u"Maker", u"PCI\\1");
    // The classes are told apart by name; the other handlers' classes stay unknown.
    const Item item(handler());
    QCOMPARE(item->name(), label);
    QCOMPARE(item->value(), QStringLiteral("Maker"));
}

// No middleware is bound here, yet the item is still built: it has no value of its own and a
// single child, the state, which reads "Off".
void TestPcLogHardware::bluetoothWithoutMiddleware()
{
    const Item item(bluetoothInfoItem());
    QCOMPARE(item->name(), QStringLiteral("Bluetooth information"));
    QVERIFY(!item->hasValue());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state"}));
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("Off"));
}

// Takes three stacks from the phone description through the middleware to the log tree. Their
// order is kept, and each becomes a numbered child with a name and a state.
void TestPcLogHardware::bluetoothStacksOfTheSubstitute()
{
    // Each line gives a state and a name. The number 7 is not a state the log has a text for, and
    // it comes out as "Unknown" below.
    QVERIFY(bindMediaManager(CSimulatedPhones::substituteLibrary(),
                             CSimulatedPhones::descriptionWithLines(
                                 "356938035643801", "bluetoothStack = unavailable, Stack A\n"
                                                    "bluetoothStack = active, Stack B\n"
                                                    "bluetoothStack = 7, Stack C\n")));
    const Item item(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state", "Bluetooth stack 1",
                                                  "Bluetooth stack 2", "Bluetooth stack 3"}));
    // One active stack is enough for "On", even with an unavailable one listed before it.
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("On"));

    const CLogItem* first = childNamed(item.get(), "Bluetooth stack 1");
    QVERIFY(!first->hasValue());
    QCOMPARE(childNames(first), QStringList({"Name", "State"}));
    QCOMPARE(childValue(first, "Name"), QStringLiteral("Stack A"));
    QCOMPARE(childValue(first, "State"), QStringLiteral("Not available"));
    const CLogItem* second = childNamed(item.get(), "Bluetooth stack 2");
    QCOMPARE(childValue(second, "Name"), QStringLiteral("Stack B"));
    QCOMPARE(childValue(second, "State"), QStringLiteral("Active and available"));
    const CLogItem* third = childNamed(item.get(), "Bluetooth stack 3");
    QCOMPARE(childValue(third, "Name"), QStringLiteral("Stack C"));
    QCOMPARE(childValue(third, "State"), QStringLiteral("Unknown"));
}

// A stack that is present but unavailable is still listed, while the overall state stays "Off".
void TestPcLogHardware::bluetoothStackUnavailable()
{
    QVERIFY(bindMediaManager(CSimulatedPhones::substituteLibrary(),
                             CSimulatedPhones::descriptionWithLines(
                                 "356938035643802", "bluetoothStack = unavailable, Stack A\n")));
    const Item item(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state", "Bluetooth stack 1"}));
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("Off"));
}

void TestPcLogHardware::bluetoothAmongOtherMedia()
{
    // Records are separated by semicolons, their fields by colons. The two that begin with 8 come
    // out as stacks; the other three are passed over. The variable is set before binding, so the
    // records are there from the first query.
    qputenv("PCLOG_STUB_MEDIA",
            "16:1:USB cable;8:2:Stack A;2:1:Infrared port;4:1:COM1;8:9:Stack B");
    QVERIFY(bindMediaManager(mediaStub));
    const Item item(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()),
             QStringList({"Bluetooth state", "Bluetooth stack 1", "Bluetooth stack 2"}));
    // Stacks are numbered by their own count, not by their place among the records: the second and
    // the fifth record become stack 1 and stack 2.
    QCOMPARE(childValue(childNamed(item.get(), "Bluetooth stack 1"), "Name"),
             QStringLiteral("Stack A"));
    QCOMPARE(childValue(childNamed(item.get(), "Bluetooth stack 2"), "Name"),
             QStringLiteral("Stack B"));
    QCOMPARE(childValue(childNamed(item.get(), "Bluetooth stack 2"), "State"),
             QStringLiteral("Unknown"));
    // Active media of other types do not count.
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("Off"));

    // While a library is loaded, opening the same path again gives the copy already in the
    // process. The counter read below is thus the one that the queries of the code under test have
    // changed.
    QLibrary stub(mediaStub);
    const auto outstanding = reinterpret_cast<int (*)()>(stub.resolve("pclogStubOutstanding"));
    // resolve() returns null if the library or the function is not found, so the pointer is
    // checked before it is called.
    QVERIFY(outstanding);
    QCOMPARE(outstanding(), 0);
}

// A failing query must not lose the item: it keeps its state child, reads "Off" and lists no
// stacks.
void TestPcLogHardware::bluetoothMediaQueryFailing()
{
    qputenv("PCLOG_STUB_MEDIA", "fail");
    QVERIFY(bindMediaManager(mediaStub));
    const Item item(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state"}));
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("Off"));

    // The media manager was closed again.
    QLibrary stub(mediaStub);
    const auto outstanding = reinterpret_cast<int (*)()>(stub.resolve("pclogStubOutstanding"));
    QVERIFY(outstanding);
    QCOMPARE(outstanding(), 0);
}

void TestPcLogHardware::bluetoothBrokenRecords()
{
    // A record without a description, and a count without records, show what can be read.
    qputenv("PCLOG_STUB_MEDIA", "8:1:<null>");
    QVERIFY(bindMediaManager(mediaStub));
    // Not const, unlike in the other Bluetooth tests, because the second half replaces the item.
    Item item(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state", "Bluetooth stack 1"}));
    QCOMPARE(childValue(childNamed(item.get(), "Bluetooth stack 1"), "Name"),
             QStringLiteral("Not available"));
    // The missing description affects the name alone; the state of the same record still counts as
    // active.
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("On"));

    qputenv("PCLOG_STUB_MEDIA", "null");
    item.reset(bluetoothInfoItem());
    QCOMPARE(childNames(item.get()), QStringList({"Bluetooth state"}));
    QCOMPARE(childValue(item.get(), "Bluetooth state"), QStringLiteral("Off"));
}

// Supplies a main() with a QCoreApplication and no GUI. The include after it is needed because a
// class with Q_OBJECT defined in a source file has its generated code in the .moc file.
QTEST_GUILESS_MAIN(TestPcLogHardware)
#include "tst_pcloghardware.moc"
