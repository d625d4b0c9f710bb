/*
 * Assembles the four wizard pages and decides what happens when the user closes the window early.
 * The device page works with the connector and the installation page with the installer; the first
 * and last pages are plain text. Closing passes two gates, first whether the wizard allows it at
 * the moment and then the user's answer to a question, and counts as a rejection of the dialog.
 */
#include "install/wizard/cfirsttimerundialog.h"

#include "base/core/appidentity.h"
#include "install/wizard/cdeviceselectionpage.h"
#include "install/wizard/cinstallationpage.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/dialogs/cwizardpage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

namespace {

// The label is created without a parent; the CWizardPage it is passed to receives it as its
// content. The object name is the one the other pages give their texts, so they can be styled
// alike.
QLabel* pageText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setAlignment(Qt::AlignTop);
    return label;
}

} // namespace

// The wizard has no meta-object of its own; its texts still carry its name as context.
CFirstTimeRunDialog::CFirstTimeRunDialog(CSyncoraConnector* connector,
                                         CDiagnovaSisInstaller* installer, QWidget* parent)
    : CWizardDialog(parent)
    , m_connector(connector)
    , m_installer(installer)
{
    setWindowState(Qt::WindowActive);

    QLabel* welcome = pageText(
        APPLICATION_NAME +
        QCoreApplication::translate(
            "CFirstTimeRunDialog",
            " collects information on the status of your mobile device and PC and helps you "
            "diagnose possible problems.<br /><br />Use the Linkwise wizard of Trovane Syncora to "
            "connect your mobile device to the PC.<br /><br />") +
        APPLICATION_NAME +
        QCoreApplication::translate(
            "CFirstTimeRunDialog",
            " needs to install the Diagnova application on your mobile device."));
    auto* welcomePage = new CWizardPage(
        this, QCoreApplication::translate("CFirstTimeRunDialog", "Welcome to ") + APPLICATION_NAME,
        welcome);

    QLabel* ready = pageText(QCoreApplication::translate(
        "CFirstTimeRunDialog", "Start the Diagnova application from the<br />Applications > My "
                               "Own menu on your mobile device before clicking Ok."));
    auto* readyPage = new CWizardPage(
        this,
        QCoreApplication::translate("CFirstTimeRunDialog", "Ready to use ") + APPLICATION_NAME,
        ready);

    // The order of these calls is the order of the pages: a device must be chosen before the
    // installation page is shown, because that page starts the transfer by itself.
    addPage(welcomePage);
    addPage(new CDeviceSelectionPage(connector, this));
    addPage(new CInstallationPage(installer, this));
    addPage(readyPage);
}

void CFirstTimeRunDialog::closeEvent(QCloseEvent* event)
{
    // Without a close button, or while closing is barred, the request is dropped before any
    // question appears.
    if (!hasClose() || !canCloseNow()) {
        event->ignore();
        return;
    }
    CConfirmationDialog question(this, CTwinDialog::ButtonOk | CTwinDialog::ButtonCancel);
    // The dialog offers OK and Cancel buttons; the tool tips rename them to match the Yes and No
    // in the question.
    question.setOkButtonToolTip(QCoreApplication::translate("CFirstTimeRunDialog", "Yes"));
    question.setCancelButtonToolTip(QCoreApplication::translate("CFirstTimeRunDialog", "No"));
    question.setText(
        QCoreApplication::translate("CFirstTimeRunDialog",
                                    "Are you sure you want to quit?<br /><br />To use ") +
        APPLICATION_NAME +
        QStringLiteral(" you must install the Diagnova application on your "
                       "device.<br /><br />Click Yes to quit, or No to continue "
                       "installation."));
    question.centerWindow();
    if (question.exec()) {
        event->accept();
        // The base class handler is not called here, so accepting the event alone would not set
        // the dialog's result; reject() makes exec() report that the wizard was not completed.
        reject();
    } else {
        event->ignore();
    }
}
