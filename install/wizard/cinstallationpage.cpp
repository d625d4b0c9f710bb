/*
 * Shows the installation page, which starts the transfer by itself when it appears and offers a
 * button to repeat it. install() waits inside the installer while events are still processed, so
 * the page stays live during the transfer. Two flags steer the wizard: m_installing bars Next,
 * Back and Close, and m_installed opens Next after a success. requestUpdateState follows each
 * change of m_installing so that the buttons can catch up.
 */
#include "install/wizard/cinstallationpage.h"

#include "install/cdiagnovasisinstaller.h"
#include "twin/controls/pixmapwidgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

CInstallationPage::CInstallationPage(CDiagnovaSisInstaller* installer, QObject* parent)
    : CWizardPage(parent, QString(), nullptr)
    , m_installer(installer)
{
    setTitle(tr("Installation on mobile device"));

    auto* page = new QLabel;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);

    QIcon icon;
    icon.addFile(QStringLiteral(":/graphics/icon_refresh.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/graphics/icon_refresh_dimmed.png"), QSize(), QIcon::Disabled);
    m_reinstallButton =
        createPixmapButton(nullptr, QStringLiteral("btn_big"), tr("Reinstall"), &icon);
    // Hidden until the first attempt has ended, as pageShown() starts that one without a click.
    m_reinstallButton->hide();

    // A layout gives a hidden widget no room, so the row is held at the button's height and does
    // not jump when the button appears.
    grid->setRowMinimumHeight(0, m_reinstallButton->height());
    grid->setRowMinimumHeight(1, 30);
    grid->setRowStretch(3, 1);

    m_progressBar = new QProgressBar(page);
    QProgressBar* progressBar = m_progressBar;
    progressBar->setFixedWidth(160);
    // The bar counts steps, not percent: 30 percent becomes int(30 / 9.0 + 0.5) = 3 of 10.
    progressBar->setMaximum(m_installer ? m_installer->stepCount() : 10);
    grid->addWidget(progressBar, 0, 1);
    grid->addWidget(m_reinstallButton, 0, 2, Qt::AlignCenter);

    m_statusLabel = new QLabel(page);
    m_statusLabel->setObjectName(QStringLiteral("dialogText"));
    m_statusLabel->setAlignment(Qt::AlignTop);
    m_statusLabel->setWordWrap(true);
    grid->addWidget(m_statusLabel, 2, 0, 1, 4);
    setWidget(page);

    if (m_installer)
        connect(m_installer, &CDiagnovaSisInstaller::progressChanged, progressBar,
                &QProgressBar::setValue);
    connect(m_reinstallButton, &QPushButton::clicked, this, &CInstallationPage::install);
}

bool CInstallationPage::canGoNext()
{
    return m_installed && !m_installing;
}

bool CInstallationPage::canGoBack()
{
    return !m_installing;
}

bool CInstallationPage::canClose()
{
    return !m_installing;
}

void CInstallationPage::pageShown()
{
    // Coming back to the page after a success does not transfer the package again; after a failure
    // it starts a new attempt.
    if (m_installed)
        return;
    install();
    m_reinstallButton->show();
}

void CInstallationPage::install()
{
    // Set before the signal, so that a wizard asking canGoBack() or canClose() in response already
    // gets false.
    m_installing = true;
    Q_EMIT requestUpdateState();
    // The button may sit under the pointer while disabled; it must not keep its hover look.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_reinstallButton, &leave);
    m_reinstallButton->setEnabled(false);
    m_statusLabel->setText(tr("Installing Diagnova.sis on mobile device..."));

    // Returns only after the transfer has ended. A missing installer and a refused or failed
    // installation all lead to the failure text.
    if (m_installer && m_installer->install(QStringLiteral(":/sis/Diagnova.sis"), nullptr)) {
        m_installed = true;
        // A finished transfer may report one step beyond the maximum, which a bar ignores.
        m_progressBar->setValue(m_progressBar->maximum());
        m_statusLabel->setText(
            tr("Installation package successfully transferred to the device.<br /><br />Please "
               "finish the installation on your mobile device, then click Next."));
    } else {
        m_statusLabel->setText(tr("The installation failed. Please check that your mobile device "
                                  "is still connected to your PC."));
    }

    // Cleared on both paths and before the signal; otherwise the wizard would stay locked, even
    // after a success.
    m_installing = false;
    Q_EMIT requestUpdateState();
    m_reinstallButton->setEnabled(true);
}
