/*
 * Turns the device map into menu entries and later finds the entry that matches a selection.
 * buildDeviceActions() stores a selection in the data of each device entry, and
 * markCurrentDevice() reads it back, so that data is the only link between the two. An entry
 * without data is the placeholder of an empty list.
 */
#include "ui/device/deviceactions.h"

#include "base/gui/connectionicons.h"
#include "device/csyncoradevice.h"
#include "device/syncoraconnectiontype.h"

#include <QAction>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

QString connectionTypeName(int connectionType)
{
    switch (connectionType) {
    case ConnectionSerial:
        return QObject::tr("Serial");
    case ConnectionInfrared:
        return QObject::tr("Infrared");
    case ConnectionBluetooth:
        return QObject::tr("Bluetooth");
    case ConnectionUsb:
        return QObject::tr("USB");
    default:
        return QObject::tr("Unknown");
    }
}

const QIcon* connectionTypeIcon(int connectionType)
{
    switch (connectionType) {
    case ConnectionInfrared:
        return &infraredConnectionIcon;
    case ConnectionBluetooth:
        return &bluetoothConnectionIcon;
    case ConnectionUsb:
        return &usbConnectionIcon;
    default:
        return nullptr;
    }
}

QList<QAction*> buildDeviceActions(const CSyncoraDeviceMap& devices, QWidget* parent)
{
    QList<QAction*> actions;
    if (devices.isEmpty()) {
        auto* action = new QAction(QObject::tr("No devices connected"), parent);
        action->setEnabled(false);
        actions.append(action);
        return actions;
    }
    // The map's order is the serial numbers' order.
    for (const CSyncoraDevice* device : devices) {
        const QString base =
            device->friendlyName() + QLatin1String(" (") + device->description() + QLatin1Char(')');
        const QList<int> types = device->connectionTypes();
        for (int type : types) {
            QString text = base;
            // The connection is named only where a phone has several: one reachable by USB alone
            // shows its name and description, one with a second connection gets two entries, one
            // of them ending in "via USB".
            if (types.size() > 1)
                text += QObject::tr(" via ") + connectionTypeName(type);
            auto* action = new QAction(text, parent);
            if (const QIcon* icon = connectionTypeIcon(type))
                action->setIcon(*icon);
            action->setData(
                QVariant::fromValue(CSyncoraDeviceSelection(device->serialNumber(), type)));
            actions.append(action);
        }
    }
    return actions;
}

QAction* markCurrentDevice(const QList<QAction*>& actions, const CSyncoraDeviceSelection& current)
{
    QAction* marked = nullptr;
    for (QAction* action : actions) {
        // The "No devices connected" entry holds no selection and shows no mark.
        const bool device = action->data().isValid();
        action->setCheckable(device);
        if (!device)
            continue;
        const CSyncoraDeviceSelection selection =
            CSyncoraDeviceSelection::fromVariant(action->data());
        // The first match wins. With ConnectionNone wanted, a phone listed under USB and then
        // Bluetooth is marked at its USB entry; with Bluetooth wanted, the USB entry is passed
        // over.
        const bool isCurrent = !marked && current.isValid() && selection.isSameDevice(current) &&
                               (current.connectionType() == ConnectionNone ||
                                selection.connectionType() == current.connectionType());
        // Device entries that do not match are set too, which clears a mark left by an earlier
        // call.
        action->setChecked(isCurrent);
        if (isCurrent)
            marked = action;
    }
    return marked;
}
