#pragma once

#include "twin/dialogs/cwizarddialog.h"

class CDiagnovaSisInstaller;
class CSyncoraConnector;

/** The first-time-run wizard: welcome, device selection, installation of the phone
 *  application and a closing page. exec() is true only when the user pressed OK on the last
 *  page; closing it early asks first. Main thread only; connector and installer are not
 *  owned, the pages are children of the wizard. */
class CFirstTimeRunDialog : public CWizardDialog
{
public:
    CFirstTimeRunDialog(CSyncoraConnector* connector, CDiagnovaSisInstaller* installer,
                        QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CSyncoraConnector* m_connector;
    CDiagnovaSisInstaller* m_installer;
};
