/*
 * Checks how connected phones become entries the user can choose: the names and icons of
 * connections, the actions built from a device map, and the combo box that shows the current
 * choice. Tests that need phones call start(), which plugs them in, waits until the session counts
 * them and then builds a recording connector. Requests reach the connector as posted events and
 * its answers reach the box as queued calls. The tests deliver these two stages separately, so
 * they can look at the box between request, selection and display.
 */
#include "base/gui/connectionicons.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "device/csyncoradeviceselectionevent.h"
#include "device/syncoraconnectiontype.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "twin/controls/ccomboboxmenu.h"
#include "ui/device/cdeviceselectioncombobox.h"
#include "ui/device/deviceactions.h"

#include <QAction>
#include <QApplication>
#include <QReadWriteLock>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// addColumn() and QFETCH pass values through QMetaType, so this pointer type is declared before
// connectionNames_data() uses it.
Q_DECLARE_METATYPE(const QIcon*)

namespace {

/** A connector that also notes every selection it is asked for. */
class CRecordingConnector : public CSyncoraConnector
{
public:
    using CSyncoraConnector::CSyncoraConnector;

    // Filled in the order of delivery: an entry appears once the posted event has been delivered,
    // not at the moment the box asks.
    QList<CSyncoraDeviceSelection> requests;

protected:
    // The selection is noted before the base class acts, so an invalid request is recorded as
    // well, and the connector still behaves as usual afterwards.
    void handleSelectionEvent(CSyncoraDeviceSelectionEvent* event) override
    {
        requests.append(event->selection());
        CSyncoraConnector::handleSelectionEvent(event);
    }
};

/** A phone description with a name of its own. */
QByteArray phone(const QString& serial, const QString& name, const QStringList& connections)
{
    // One "key = value" pair stands on each line. The serial number written here has to match the
    // one given to plug(), and start() passes the same string to both.
    QByteArray text = "serial = " + serial.toUtf8() + "\nfriendlyName = " + name.toUtf8() +
                      "\nmanufacturer = Trovane\nmodel = T-900\ndescription = Trovane T-900\n";
    // Each connection gets a line of its own, so one serial number can carry several, such as
    // "connection = usb, 1001" followed by "connection = bluetooth, 1003".
    for (const QString& connection : connections)
        text += "connection = " + connection.toUtf8() + '\n';
    return text;
}

// The order of the actions is kept, so comparing the result checks their order as well as their
// texts.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result << action->text();
    return result;
}

} // namespace

// init() and cleanup() run around each test and each data row, so no phone or connector carries
// over from one to the next.
class TestDeviceSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Done once before the first test, since later tests compare the addresses and cache keys of
    // these shared icons.
    void initTestCase() { loadConnectionIcons(); }

    void init()
    {
        // The phones come up before the session and cleanup() takes them down after it, so the
        // session's life lies within theirs.
        m_phones = std::make_unique<CSimulatedPhones>();
        QVERIFY(m_phones->isValid());
        m_session = std::make_unique<CMiddlewareSession>();
        QVERIFY(m_session->isOpen());
    }

    void cleanup()
    {
        // The connector was built on the session's device manager and therefore goes first. In
        // tests that never called start() it is null, and reset() does nothing.
        m_connector.reset();
        m_session.reset();
        m_phones.reset();
    }

    void connectionNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<const QIcon*>("icon");
        // The casts give each value exactly the column's type. A bare nullptr or a QIcon pointer
        // would be streamed as another type, which QTest rejects.
        QTest::newRow("serial") << 1 << QStringLiteral("Serial")
                                << static_cast<const QIcon*>(nullptr);
        QTest::newRow("infrared") << 2 << QStringLiteral("Infrared")
                                  << static_cast<const QIcon*>(&infraredConnectionIcon);
        QTest::newRow("bluetooth") << 4 << QStringLiteral("Bluetooth")
                                   << static_cast<const QIcon*>(&bluetoothConnectionIcon);
        QTest::newRow("usb") << 8 << QStringLiteral("USB")
                             << static_cast<const QIcon*>(&usbConnectionIcon);
        QTest::newRow("none") << 0 << QStringLiteral("Unknown")
                              << static_cast<const QIcon*>(nullptr);
        // Connection types are single bits, and 12 is 8 + 4, USB and Bluetooth together. A
        // combination is no type of its own, so it gives the same answer as 0.
        QTest::newRow("two bits") << 12 << QStringLiteral("Unknown")
                                  << static_cast<const QIcon*>(nullptr);
    }

    void connectionNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(const QIcon*, icon);
        QCOMPARE(connectionTypeName(type), name);
        // The icons are compared by address: the function has to hand out the shared object
        // itself, not a copy of it.
        QCOMPARE(connectionTypeIcon(type), icon);
    }

    void noDevices()
    {
        QWidget parent;
        // An empty map gives one disabled action instead of an empty list. Its data holds no valid
        // selection, so it cannot stand for a device.
        const QList<QAction*> actions = buildDeviceActions(CSyncoraDeviceMap(), &parent);
        QCOMPARE(texts(actions), QStringList(QStringLiteral("No devices connected")));
        QVERIFY(!actions.first()->isEnabled());
        QCOMPARE(actions.first()->parent(), &parent);
        QVERIFY(!CSyncoraDeviceSelection::fromVariant(actions.first()->data()).isValid());
    }

    void orderedBySerial()
    {
        // The phone with serial 200 is plugged first and "Ada" comes before "Zed" in the alphabet.
        // Getting "Zed" first therefore proves that neither the plugging order nor the name
        // decides, only the serial number.
        start({{QStringLiteral("200"), QStringLiteral("Ada"), {QStringLiteral("usb, 1001")}},
               {QStringLiteral("100"), QStringLiteral("Zed"), {QStringLiteral("usb, 1002")}}});
        QWidget parent;
        const QList<QAction*> actions = buildDeviceActions(devices(), &parent);
        QCOMPARE(texts(actions), QStringList({QStringLiteral("Zed (Trovane T-900)"),
                                              QStringLiteral("Ada (Trovane T-900)")}));
        const CSyncoraDeviceSelection first =
            CSyncoraDeviceSelection::fromVariant(actions[0]->data());
        QVERIFY(first.isValid());
        QCOMPARE(first.serialNumber(), QStringLiteral("100"));
        QCOMPARE(first.connectionType(), int(ConnectionUsb));
        QVERIFY(!actions[0]->icon().isNull());
    }

    void severalConnectionsAreSuffixed()
    {
        start({{QStringLiteral("300"),
                QStringLiteral("Cleo"),
                {QStringLiteral("usb, 1001"), QStringLiteral("bluetooth, 1002"),
                 QStringLiteral("infrared, 1003")}}});
        QWidget parent;
        const QList<QAction*> actions = buildDeviceActions(devices(), &parent);
        QCOMPARE(actions.size(), 3);
        // Keyed by connection type, because this test leaves the order of the three entries of one
        // phone open.
        QMap<int, QString> byType;
        for (const QAction* action : actions) {
            const CSyncoraDeviceSelection selection =
                CSyncoraDeviceSelection::fromVariant(action->data());
            QCOMPARE(selection.serialNumber(), QStringLiteral("300"));
            byType.insert(selection.connectionType(), action->text());
            // Each entry carries its own connection's picture.
            QCOMPARE(action->icon().cacheKey(),
                     connectionTypeIcon(selection.connectionType())->cacheKey());
        }
        QCOMPARE(byType.value(ConnectionUsb), QStringLiteral("Cleo (Trovane T-900) via USB"));
        QCOMPARE(byType.value(ConnectionBluetooth),
                 QStringLiteral("Cleo (Trovane T-900) via Bluetooth"));
        QCOMPARE(byType.value(ConnectionInfrared),
                 QStringLiteral("Cleo (Trovane T-900) via Infrared"));
    }

    void serialPhoneHasNoIcon()
    {
        start({{QStringLiteral("400"), QStringLiteral("Dora"), {QStringLiteral("serial, 1001")}}});
        QWidget parent;
        const QList<QAction*> actions = buildDeviceActions(devices(), &parent);
        QCOMPARE(texts(actions), QStringList(QStringLiteral("Dora (Trovane T-900)")));
        QVERIFY(actions.first()->icon().isNull());

        // The sole phone is selected: the box shows its name without a picture.
        CDeviceSelectionComboBox box(m_connector.get(), false, nullptr);
        // The box gets an icon beforehand, so the null icon below proves that the selection
        // cleared it and not that it was never set.
        box.setIcon(&usbConnectionIcon);
        box.setDeviceComboBoxSelection();
        // The box shows the bare name, whereas the action's text adds "(Trovane T-900)".
        QCOMPARE(box.text(), QStringLiteral("Dora"));
        QCOMPARE(box.icon(), static_cast<const QIcon*>(nullptr));
    }

    void foreignActionDataGivesInvalidSelection()
    {
        start({{QStringLiteral("100"), QStringLiteral("Zed"), {QStringLiteral("usb, 1002")}},
               {QStringLiteral("200"), QStringLiteral("Ada"), {QStringLiteral("usb, 1001")}}});
        CDeviceSelectionComboBox box(m_connector.get(), false, nullptr);
        QAction foreign(QStringLiteral("other"), nullptr);
        // The data is a plain string, not a selection. Although "100" is the serial number of a
        // plugged phone, it must not be taken for a choice of that phone.
        foreign.setData(QStringLiteral("100"));
        box.userDeviceSelection(&foreign);
        // Type 0 delivers every event posted to this receiver. The request still arrives, but it
        // carries an invalid selection.
        QCoreApplication::sendPostedEvents(m_connector.get(), 0);
        QCOMPARE(m_connector->requests.size(), 1);
        QVERIFY(!m_connector->requests.first().isValid());
    }

    void choiceShowsOnlyAfterSelectionChanged()
    {
        start({{QStringLiteral("100"), QStringLiteral("Zed"), {QStringLiteral("usb, 1002")}},
               {QStringLiteral("200"),
                QStringLiteral("Ada"),
                {QStringLiteral("usb, 1001"), QStringLiteral("bluetooth, 1003")}}});
        CDeviceSelectionComboBox box(m_connector.get(), false, nullptr);
        QCOMPARE(box.text(), QStringLiteral("(Select device)"));
        // The box was built after start() had refreshed the connector, so it missed that update
        // and stays empty until the next one.
        QVERIFY(box.popup()->actions().isEmpty());

        // The list arrives through the queued devicesUpdated().
        m_connector->refresh();
        // Only events for the connector are delivered. It reads the phones, but the queued call to
        // the box stays pending until processEvents().
        QCoreApplication::sendPostedEvents(m_connector.get(), 0);
        QVERIFY(box.popup()->actions().isEmpty());
        QCoreApplication::processEvents();
        // One entry for Zed and two for Ada, who has two connections.
        QCOMPARE(texts(box.popup()->actions()).size(), 3);
        QCOMPARE(box.popup()->actions().first()->text(), QStringLiteral("Zed (Trovane T-900)"));
        QCOMPARE(box.text(), QStringLiteral("(Select device)"));

        QAction* bluetooth = nullptr;
        for (QAction* action : box.popup()->actions())
            if (CSyncoraDeviceSelection::fromVariant(action->data()).connectionType() ==
                ConnectionBluetooth)
                bluetooth = action;
        QVERIFY(bluetooth);
        // The spy is called directly when the signal is emitted, so it counts the change while the
        // box, reached through a queued call, still shows the old text.
        QSignalSpy changed(m_connector.get(), &CSyncoraConnector::selectionChanged);
        // Stands in for a click in the popup. The text is then checked three times: after the
        // click, after the connector has handled the request, and after the queued signal has
        // arrived. Only the last shows "Ada".
        emit box.popup()->triggered(bluetooth);
        QCOMPARE(box.text(), QStringLiteral("(Select device)"));
        QCoreApplication::sendPostedEvents(m_connector.get(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box.text(), QStringLiteral("(Select device)"));
        QCoreApplication::processEvents();
        QCOMPARE(box.text(), QStringLiteral("Ada"));
        QCOMPARE(box.icon(), &bluetoothConnectionIcon);

        // A second refill drops the old entries instead of piling them up.
        box.updateDeviceComboBox();
        // Entries dropped with deleteLater() remain children until this event reaches them, so it
        // is delivered before the count. The null receiver means all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(box.findChildren<QAction*>(Qt::FindDirectChildrenOnly).size(), 3);
    }

    void placeholderRule_data()
    {
        QTest::addColumn<bool>("showPlaceholder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("icon");
        // Both rows go through the same steps and differ only in the constructor's flag, which
        // decides what an invalid selection leaves in the box.
        QTest::newRow("main window keeps the last name") << false << QStringLiteral("Zed") << true;
        QTest::newRow("placeholder") << true << QStringLiteral("(Select device)") << false;
    }

    void placeholderRule()
    {
        QFETCH(bool, showPlaceholder);
        QFETCH(QString, text);
        QFETCH(bool, icon);
        start({{QStringLiteral("100"), QStringLiteral("Zed"), {QStringLiteral("usb, 1002")}}});
        CDeviceSelectionComboBox box(m_connector.get(), showPlaceholder, nullptr);
        // Both rows start from a shown phone, so that clearing the selection has something to keep
        // or to replace.
        box.setDeviceComboBoxSelection();
        QCOMPARE(box.text(), QStringLiteral("Zed"));
        QCOMPARE(box.icon(), &usbConnectionIcon);
        box.setDeviceComboBoxSelection(CSyncoraDeviceSelection(), nullptr);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.icon() != nullptr, icon);
    }

private:
    // The connections are written in the form phone() puts into the description, for example "usb,
    // 1001".
    struct Phone
    {
        QString serial;
        QString name;
        QStringList connections;
    };

    /** Plugs the phones and makes a connector that has read them (the sole phone selected). */
    void start(const QList<Phone>& phones)
    {
        for (const Phone& p : phones)
            QVERIFY(m_phones->plug(p.serial, phone(p.serial, p.name, p.connections)));
        // The session notices plugged phones with a delay. The macro keeps the event loop running
        // until the count fits, so the connector is built when all of them are known.
        QTRY_COMPARE(m_session->deviceCount(), int(phones.size()));
        m_connector = std::make_unique<CRecordingConnector>(m_session->deviceManager());
        m_connector->refresh();
        // refresh() only posts its request. Delivering it here means the map is filled before
        // devices() reads it.
        QCoreApplication::sendPostedEvents(m_connector.get(), 0);
        QCOMPARE(devices().size(), phones.size());
    }

    /** The connector's map (the records stay the connector's). */
    CSyncoraDeviceMap devices()
    {
        // deviceList() hands its lock over in the locked state, and the caller has to release it.
        // The map is copied first, so it can be used after the unlock.
        QReadWriteLock* lock = nullptr;
        const CSyncoraDeviceMap map = m_connector->deviceList(&lock);
        lock->unlock();
        return map;
    }

    // Members are destroyed in reverse order of declaration, connector first and phones last,
    // which is the order cleanup() uses.
    std::unique_ptr<CSimulatedPhones> m_phones;
    std::unique_ptr<CMiddlewareSession> m_session;
    std::unique_ptr<CRecordingConnector> m_connector;
};

QTEST_MAIN(TestDeviceSelection)
#include "tst_deviceselection.moc"
