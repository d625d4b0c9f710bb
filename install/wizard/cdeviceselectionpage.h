#pragma once

#include "twin/dialogs/cwizardpage.h"

class CSyncoraConnector;

/** The wizard page where the user picks the phone: Next is available exactly while the
 *  connector holds a valid selection. Main thread only; the connector (not owned) lives in the
 *  device client's thread, its selection is read under its read lock and its notifications
 *  arrive queued. */
class CDeviceSelectionPage : public CWizardPage
{
    Q_OBJECT

public:
    CDeviceSelectionPage(CSyncoraConnector* connector, QObject* parent);

    bool canGoNext() override;
    /** Asks the connector to read the device list again. */
    void pageShown() override;

public Q_SLOTS:
    void notifyDeviceSelected();

private:
    CSyncoraConnector* m_connector;
};
