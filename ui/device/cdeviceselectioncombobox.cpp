#include "ui/device/cdeviceselectioncombobox.h"

#include "device/creadlockguard.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradevice.h"
#include "twin/controls/ccomboboxmenu.h"
#include "ui/device/deviceactions.h"

#include <QAction>
#include <QReadWriteLock>

CDeviceSelectionComboBox::CDeviceSelectionComboBox(CSyncoraConnector* connector,
                                                   bool showPlaceholder, QWidget* parent)
    : CComboBoxButton(parent)
    , m_showPlaceholder(showPlaceholder)
    , m_connector(connector)
{
    auto* popup = new CComboBoxMenu(this);
    setPopup(popup);
    connect(popup, &CComboBoxMenu::triggered, this, &CDeviceSelectionComboBox::userDeviceSelection);
    if (m_connector) {
        // The connector lives in the client thread.
        connect(m_connector, &CSyncoraConnector::devicesUpdated, this,
                &CDeviceSelectionComboBox::updateDeviceComboBox, Qt::QueuedConnection);
        connect(m_connector, &CSyncoraConnector::selectionChanged, this,
                qOverload<>(&CDeviceSelectionComboBox::setDeviceComboBoxSelection),
                Qt::QueuedConnection);
    }
    setText(tr("(Select device)"));
}

void CDeviceSelectionComboBox::userDeviceSelection(QAction* pAction)
{
    if (!m_connector)
        return;
    const CSyncoraDeviceSelection selection =
        pAction ? CSyncoraDeviceSelection::fromVariant(pAction->data()) : CSyncoraDeviceSelection();
    // Only posts an event to the connector's thread.
    m_connector->selectConnection(selection);
}

void CDeviceSelectionComboBox::updateDeviceComboBox()
{
    if (!m_connector)
        return;
    QReadWriteLock* lock = nullptr;
    const CSyncoraDeviceMap devices = m_connector->deviceList(&lock);
    CReadLockGuard guard(lock);
    // The old entries go once the current event is done: a popup still open in its own wait
    // may be about to hand one of them back.
    const QList<QAction*> oldActions = popup()->actions();
    popup()->clearActions();
    for (QAction* action : oldActions)
        action->deleteLater();
    popup()->addActions(buildDeviceActions(devices, this));
    guard.release();
    // A changed record (a new name) changes no selection, yet the box must show it.
    setDeviceComboBoxSelection();
}

void CDeviceSelectionComboBox::setDeviceComboBoxSelection()
{
    if (!m_connector)
        return;
    QReadWriteLock* lock = nullptr;
    const CSyncoraDevice* device = nullptr;
    const CSyncoraDeviceSelection selection = m_connector->currentSelection(&lock, &device);
    const CReadLockGuard guard(lock);
    setDeviceComboBoxSelection(selection, device);
}

void CDeviceSelectionComboBox::setDeviceComboBoxSelection(CSyncoraDeviceSelection Selection,
                                                          const CSyncoraDevice* pSelectedDevice)
{
    popup()->setCurrentAction(markCurrentDevice(popup()->actions(), Selection));
    if (Selection.isValid()) {
        setText(pSelectedDevice ? pSelectedDevice->friendlyName() : Selection.serialNumber());
        setIcon(connectionTypeIcon(Selection.connectionType()));
    } else if (m_showPlaceholder) {
        setText(tr("(Select device)"));
        setIcon(nullptr);
    }
}
