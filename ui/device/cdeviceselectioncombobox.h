#pragma once

#include "device/csyncoradeviceselection.h"
#include "twin/controls/ccomboboxbutton.h"

class CSyncoraConnector;
class CSyncoraDevice;
class QAction;

/** The device combo box: its list holds one entry per connection of every phone, choosing one
 *  asks the connector for it, and it shows the selected phone's name and connection icon.
 *  Main thread only; the connector (not owned) lives in the client thread and reaches it
 *  through queued connections; its lists are read under its read lock. */
class CDeviceSelectionComboBox : public CComboBoxButton
{
    Q_OBJECT

public:
    CDeviceSelectionComboBox(CSyncoraConnector* connector, bool showPlaceholder, QWidget* parent);

public Q_SLOTS:
    /** Asks the connector for the selection \a pAction holds. */
    void userDeviceSelection(QAction* pAction);
    /** Refills the list from the connector's devices. */
    void updateDeviceComboBox();
    /** Shows the connector's current selection. */
    void setDeviceComboBoxSelection();
    /** Shows \a Selection, \a pSelectedDevice being its record (null when none). */
    void setDeviceComboBoxSelection(CSyncoraDeviceSelection Selection,
                                    const CSyncoraDevice* pSelectedDevice);

private:
    bool m_showPlaceholder;
    CSyncoraConnector* m_connector;
};
