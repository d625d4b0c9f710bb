/*
 * Checks device records read through a simulated middleware, and the selection and event values
 * that refer to those devices. The phones are plugged in once and a session is opened on them; the
 * record tests then build devices from that session's device manager and a serial number, and
 * compare them with what was plugged in. The selection and event tests use neither phones nor
 * session. The table-driven tests take their rows from the matching _data function.
 */
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceevent.h"
#include "device/csyncoradeviceselection.h"
#include "device/csyncoradeviceselectionevent.h"
#include "device/csyncorafileoperationevent.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/middleware/csimulatedphones.h"

#include <QTest>
#include <QVariant>

#include <memory>

// Qt Test runs the private slots in declaration order, with initTestCase() first and
// cleanupTestCase() last. A slot whose name ends in _data is not a test of its own: it fills the
// table for the slot it is named after.
class TestSyncoraDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void mediaBits_data();
    void mediaBits();
    void recordFromMiddleware();
    void connectionsFromMiddleware_data();
    void connectionsFromMiddleware();
    void missingDescription();
    void unknownDevice();
    void copiedRecord();

    void selectionEquality_data();
    void selectionEquality();
    void clearKeepsFields();
    void selectionInVariant();
    void eventTypes();

private:
    // Declared before m_session, so that implicit destruction, which runs in reverse order, would
    // also end the session before the phones.
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
};

void TestSyncoraDevice::initTestCase()
{
    // The phones come first because the session is expected to find all four of them. If a check
    // in here fails, Qt Test skips the test functions, so they may use m_session without testing
    // it.
    m_phones = std::make_unique<CSimulatedPhones>();
    QVERIFY(m_phones->isValid());
    // USB is deliberately not listed first: the best connection of A1 must come out as USB (1001)
    // by rank, not by position.
    QVERIFY(m_phones->plug("a", CSimulatedPhones::description(
                                    "A1", {"bluetooth, 1002", "usb, 1001", "infrared, 1003"})));
    // A single entry with two media bits, 0x08 and 0x10, under one id.
    QVERIFY(m_phones->plug("b", CSimulatedPhones::description("B1", {"0x18, 2001"})));
    QVERIFY(m_phones->plug("c", CSimulatedPhones::description("C1", {}, QString())));
    QVERIFY(m_phones->plug(
        "d", CSimulatedPhones::description("D1", {"serial, 4001", "infrared, 4002"})));
    m_session = std::make_unique<CMiddlewareSession>();
    QVERIFY(m_session->isOpen());
    QCOMPARE(m_session->deviceCount(), 4);
}

void TestSyncoraDevice::cleanupTestCase()
{
    // The session is closed while the phones it was opened on still exist.
    m_session.reset();
    m_phones.reset();
}

void TestSyncoraDevice::mediaBits_data()
{
    QTest::addColumn<quint32>("media");
    // Enumerators are cast to int in the rows because Qt Test rejects a value whose type differs
    // from the column's.
    QTest::addColumn<int>("type");
    QTest::newRow("bluetooth") << 0x08u << int(ConnectionBluetooth);
    QTest::newRow("usb") << 0x10u << int(ConnectionUsb);
    QTest::newRow("infrared") << 0x02u << int(ConnectionInfrared);
    QTest::newRow("serial") << 0x04u << int(ConnectionSerial);
    // With several bits set, one type wins: Bluetooth over USB, USB over infrared, infrared over
    // serial. This is not numeric order: 0x18 holds 0x10 and 0x08, and the smaller bit wins.
    QTest::newRow("bluetooth before usb") << 0x18u << int(ConnectionBluetooth);
    QTest::newRow("usb before infrared") << 0x12u << int(ConnectionUsb);
    QTest::newRow("infrared before serial") << 0x06u << int(ConnectionInfrared);
    QTest::newRow("other bit") << 0x20u << int(ConnectionNone);
    // The low byte of 0x1001 is 0x01, which matches none of the four media bits, and the 0x1000
    // above it must not count. In the next row 0xFF10 reduces to 0x10, hence USB.
    QTest::newRow("only the low byte") << 0x1001u << int(ConnectionNone);
    QTest::newRow("high bits ignored") << 0xFF10u << int(ConnectionUsb);
}

void TestSyncoraDevice::mediaBits()
{
    QFETCH(quint32, media);
    QFETCH(int, type);
    QCOMPARE(CSyncoraDevice::connectionTypeOfMedia(media), type);
}

void TestSyncoraDevice::recordFromMiddleware()
{
    const CSyncoraDevice device(m_session->deviceManager(), "A1");
    QCOMPARE(device.serialNumber(), QString("A1"));
    QCOMPARE(device.friendlyName(), QString("Phone A1"));
    QCOMPARE(device.manufacturer(), QString("Trovane"));
    QCOMPARE(device.model(), QString("T-900"));
    QCOMPARE(device.description(), QString("Trovane T-900"));
}

void TestSyncoraDevice::connectionsFromMiddleware_data()
{
    QTest::addColumn<QString>("serial");
    // Listed in ascending numeric order of the enumerators, because the test sorts what it finds
    // before comparing.
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("best");
    QTest::addColumn<quint32>("bestId");
    QTest::newRow("usb, bluetooth, infrared")
        << "A1" << QList<int>{ConnectionInfrared, ConnectionBluetooth, ConnectionUsb}
        << int(ConnectionUsb) << 1001u;
    // One entry gives one connection: 0x18 resolves to Bluetooth, so USB is not reported although
    // its bit is set. Between separate entries the ranking differs, as A1 prefers USB to
    // Bluetooth.
    QTest::newRow("both bits in one byte")
        << "B1" << QList<int>{ConnectionBluetooth} << int(ConnectionBluetooth) << 2001u;
    QTest::newRow("no connection") << "C1" << QList<int>{} << int(ConnectionNone) << 0u;
    QTest::newRow("serial and infrared") << "D1" << QList<int>{ConnectionSerial, ConnectionInfrared}
                                         << int(ConnectionInfrared) << 4002u;
}

void TestSyncoraDevice::connectionsFromMiddleware()
{
    QFETCH(QString, serial);
    QFETCH(QList<int>, types);
    QFETCH(int, best);
    QFETCH(quint32, bestId);
    const CSyncoraDevice device(m_session->deviceManager(), serial);
    QList<int> found = device.connectionTypes();
    // Sorting keeps the order in which connections are reported out of the comparison.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, types);
    QCOMPARE(device.bestConnectionType(), best);
    QCOMPARE(device.deviceId(best), bestId);
    // Asking for a type the device lacks gives id 0; D1 is the one phone plugged in with a serial
    // connection.
    QCOMPARE(device.deviceId(ConnectionSerial), serial == "D1" ? 4001u : 0u);
}

void TestSyncoraDevice::missingDescription()
{
    const CSyncoraDevice device(m_session->deviceManager(), "C1");
    QCOMPARE(device.description(), QString("unknown"));
    QCOMPARE(device.friendlyName(), QString("Phone C1"));
}

void TestSyncoraDevice::unknownDevice()
{
    // The middleware fails both calls: nothing of its records is read.
    CSyncoraDevice device(m_session->deviceManager(), "A1");
    // The record already holds A1's data, so the checks below also catch fields left over from the
    // earlier read. The serial number is the one asked for, even though the lookup fails.
    device.readFromMiddleware(m_session->deviceManager(), "nobody");
    QCOMPARE(device.serialNumber(), QString("nobody"));
    QVERIFY(device.friendlyName().isEmpty());
    QVERIFY(device.manufacturer().isEmpty());
    QVERIFY(device.model().isEmpty());
    QCOMPARE(device.description(), QString("unknown"));
    QVERIFY(device.connectionTypes().isEmpty());
    QCOMPARE(device.bestConnectionType(), int(ConnectionNone));

    // Neither does a middleware that is not there at all.
    const CSyncoraDevice unbound(0xDEAD, "A1");
    QCOMPARE(unbound.serialNumber(), QString("A1"));
    QVERIFY(unbound.friendlyName().isEmpty());
    QVERIFY(unbound.connectionTypes().isEmpty());
}

void TestSyncoraDevice::copiedRecord()
{
    const CSyncoraDevice device(m_session->deviceManager(), "A1");
    const CSyncoraDevice copy(device);
    QCOMPARE(copy.serialNumber(), device.serialNumber());
    QCOMPARE(copy.friendlyName(), device.friendlyName());
    QCOMPARE(copy.manufacturer(), device.manufacturer());
    QCOMPARE(copy.model(), device.model());
    QCOMPARE(copy.description(), device.description());
    // The id and the count show that the connections are copied along with the texts.
    QCOMPARE(copy.deviceId(ConnectionBluetooth), 1002u);
    QCOMPARE(copy.connectionTypes().size(), 3);
}

void TestSyncoraDevice::selectionEquality_data()
{
    QTest::addColumn<CSyncoraDeviceSelection>("first");
    QTest::addColumn<CSyncoraDeviceSelection>("second");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("sameDevice");

    // Clearing leaves the serial number in place, so these two are invalid yet still hold
    // different serials.
    CSyncoraDeviceSelection clearedA("A", 8);
    clearedA.clear();
    CSyncoraDeviceSelection clearedB("B", 4);
    clearedB.clear();
    QTest::newRow("two invalid") << CSyncoraDeviceSelection() << CSyncoraDeviceSelection() << true
                                 << true;
    // Validity is decided before the fields: two invalid selections are equal and count as the
    // same device whatever they still hold, while a valid one never matches an invalid one with
    // the same serial.
    QTest::newRow("invalid, other serials") << clearedA << clearedB << true << true;
    QTest::newRow("valid and invalid, same serial")
        << CSyncoraDeviceSelection("A", 8) << clearedA << false << false;
    // The connection type matters to equality but not to isSameDevice().
    QTest::newRow("same device, other connection")
        << CSyncoraDeviceSelection("A", 4) << CSyncoraDeviceSelection("A", 8) << false << true;
    QTest::newRow("equal") << CSyncoraDeviceSelection("A", 8) << CSyncoraDeviceSelection("A", 8)
                           << true << true;
    QTest::newRow("other device") << CSyncoraDeviceSelection("A", 8)
                                  << CSyncoraDeviceSelection("B", 8) << false << false;
    QTest::newRow("serial differs in case")
        << CSyncoraDeviceSelection("ab", 8) << CSyncoraDeviceSelection("AB", 8) << false << false;
}

void TestSyncoraDevice::selectionEquality()
{
    QFETCH(CSyncoraDeviceSelection, first);
    QFETCH(CSyncoraDeviceSelection, second);
    QFETCH(bool, equal);
    QFETCH(bool, sameDevice);
    QCOMPARE(first == second, equal);
    QCOMPARE(first != second, !equal);
    // Both comparisons are repeated with the operands swapped, so a check that looks at the
    // validity of one side only would fail.
    QCOMPARE(second == first, equal);
    QCOMPARE(first.isSameDevice(second), sameDevice);
    QCOMPARE(second.isSameDevice(first), sameDevice);
}

void TestSyncoraDevice::clearKeepsFields()
{
    CSyncoraDeviceSelection selection;
    QVERIFY(!selection.isValid());
    QVERIFY(selection.serialNumber().isEmpty());
    selection.set("A", 4);
    QVERIFY(selection.isValid());
    // Clearing withdraws validity and nothing else, so isValid() has to be asked before the fields
    // are relied on.
    selection.clear();
    QVERIFY(!selection.isValid());
    QCOMPARE(selection.serialNumber(), QString("A"));
    QCOMPARE(selection.connectionType(), 4);
}

void TestSyncoraDevice::selectionInVariant()
{
    const int id = registerDeviceSelectionType();
    // Registering again must return the same id, and the type must then be found by its name.
    QCOMPARE(registerDeviceSelectionType(), id);
    QCOMPARE(QMetaType::fromName("CSyncoraDeviceSelection").id(), id);

    const QVariant held = QVariant::fromValue(CSyncoraDeviceSelection("A", 8));
    const CSyncoraDeviceSelection back = CSyncoraDeviceSelection::fromVariant(held);
    QVERIFY(back.isValid());
    QCOMPARE(back.serialNumber(), QString("A"));
    QCOMPARE(back.connectionType(), 8);

    // A bare serial number or connection type is not converted into a selection; a variant of
    // another type, or an empty one, gives an invalid selection.
    QVERIFY(!CSyncoraDeviceSelection::fromVariant(QVariant(QString("A"))).isValid());
    QVERIFY(!CSyncoraDeviceSelection::fromVariant(QVariant(8)).isValid());
    QVERIFY(!CSyncoraDeviceSelection::fromVariant(QVariant()).isValid());
}

void TestSyncoraDevice::eventTypes()
{
    const CSyncoraDeviceEvent device(CSyncoraDeviceEvent::DeviceRemoved, "A");
    // The numbers are written out to pin them: 1000 is QEvent::User, the first value Qt leaves to
    // applications, and the three event classes must stay distinct. The kinds are pinned too, so
    // reordering their enumerators fails here.
    QCOMPARE(int(device.type()), 1000);
    QCOMPARE(device.kind(), 3);
    QCOMPARE(device.serialNumber(), QString("A"));

    const CSyncoraFileOperationEvent file(CSyncoraFileOperationEvent::ProgressNotice, 0x800, 50);
    QCOMPARE(int(file.type()), 1001);
    QCOMPARE(file.kind(), 0);
    QCOMPARE(file.operation(), 0x800);
    QCOMPARE(file.progress(), 50);

    const CSyncoraDeviceSelectionEvent selection(CSyncoraDeviceSelection("A", 2));
    QCOMPARE(int(selection.type()), 1002);
    // This proves the contents because the expected selection is valid; two invalid ones would be
    // equal regardless of their fields.
    QCOMPARE(selection.selection(), CSyncoraDeviceSelection("A", 2));
}

// Creates a QCoreApplication only, so the test runs without a display. The moc output is included
// below because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestSyncoraDevice)
#include "tst_syncoradevice.moc"
