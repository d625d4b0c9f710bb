/*
 * Builds the wizard page with the device list and ties its Next button to the connector's state.
 * Showing the page asks the connector for a refresh; a deviceSelected signal then leads to
 * requestUpdateState, and canGoNext() reads the selection afresh. The page keeps no copy of the
 * selection, so there is none that could go stale.
 */
#include "install/wizard/cdeviceselectionpage.h"

#include "device/creadlockguard.h"
#include "device/csyncoraconnector.h"
#include "ui/device/cdeviceselectioncombobox.h"

#include <QGridLayout>
#include <QLabel>
#include <QReadWriteLock>

CDeviceSelectionPage::CDeviceSelectionPage(CSyncoraConnector* connector, QObject* parent)
    : CWizardPage(parent, QString(), nullptr)
    , m_connector(connector)
{
    setTitle(tr("Select your mobile device"));

    auto* page = new QLabel;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    // Row 1 stays empty as a gap of 30 pixels between list and help text; row 3 takes the spare
    // height and keeps both at the top.
    grid->setRowMinimumHeight(1, 30);
    grid->setRowStretch(3, 1);

    auto* comboBox = new CDeviceSelectionComboBox(connector, true, page);
    comboBox->setFixedWidth(160);
    grid->addWidget(comboBox, 0, 1);

    auto* help = new QLabel(
        tr("Select your mobile device from the list above.<br /><br />In case you have not "
           "connected your mobile device yet, please do so now.<br /><br />Use the "
           "<i>Linkwise</i> wizard of Trovane Syncora in case the device does not show up "
           "automatically."),
        page);
    help->setObjectName(QStringLiteral("dialogText"));
    help->setAlignment(Qt::AlignTop);
    help->setWordWrap(true);
    grid->addWidget(help, 2, 0, 1, 3);
    setWidget(page);

    if (m_connector)
        connect(m_connector, &CSyncoraConnector::deviceSelected, this,
                &CDeviceSelectionPage::notifyDeviceSelected, Qt::QueuedConnection);
}

void CDeviceSelectionPage::notifyDeviceSelected()
{
    Q_EMIT requestUpdateState();
}

bool CDeviceSelectionPage::canGoNext()
{
    if (!m_connector)
        return false;
    QReadWriteLock* lock = nullptr;
    // The connector names its lock through the second argument. The result of isValid() is
    // computed before guard is destroyed at the end of the function.
    const CSyncoraDeviceSelection selection = m_connector->currentSelection(&lock);
    const CReadLockGuard guard(lock);
    return selection.isValid();
}

void CDeviceSelectionPage::pageShown()
{
    if (m_connector)
        m_connector->refresh();
}
