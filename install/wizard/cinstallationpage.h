#pragma once

#include "twin/dialogs/cwizardpage.h"

class CDiagnovaSisInstaller;
class QLabel;
class QProgressBar;
class QPushButton;

/** The wizard page that transfers the phone application: it installs once when first entered
 *  and on every press of Reinstall, and blocks all navigation and closing while it runs. Main
 *  thread only; the installer (not owned) does the transfer on its own thread while install()
 *  keeps the events going. */
class CInstallationPage : public CWizardPage
{
    Q_OBJECT

public:
    CInstallationPage(CDiagnovaSisInstaller* installer, QObject* parent);

    bool canGoNext() override;
    bool canGoBack() override;
    bool canClose() override;
    /** Installs on the first visit only. */
    void pageShown() override;

    bool isInstalled() const { return m_installed; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QPushButton* reinstallButton() const { return m_reinstallButton; }
    QProgressBar* progressBar() const { return m_progressBar; }

public Q_SLOTS:
    void install();

private:
    CDiagnovaSisInstaller* m_installer;
    bool m_installed = false;
    bool m_installing = false;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_reinstallButton = nullptr;
};
