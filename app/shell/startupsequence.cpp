#include "app/shell/startupsequence.h"

#include "app/shell/clogobjectgraph.h"
#include "app/shell/mainwindowwiring.h"
#include "base/core/appidentity.h"
#include "base/core/csleeper.h"
#include "device/csyncoraclient.h"
#include "device/csyncoraconnector.h"
#include "device/csyncoradeviceselection.h"
#include "device/icons/cdeviceiconasyncprovider.h"
#include "install/cdiagnovasisinstaller.h"
#include "install/wizard/cfirsttimerundialog.h"
#include "log/clogsource.h"
#include "log/export/clogprinter.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cwindowsenvlogsource.h"
#include "log/sources/updater/cupdexlogsource.h"
#include "twin/dialogs/cconfirmationdialog.h"
#include "twin/style/ctwinstyle.h"
#include "ui/mainwindow/cdiagnovamainwin.h"

#include <QApplication>
#include <QSettings>
#include <QSplashScreen>
#include <QTextStream>

CStartupSequence::CStartupSequence() = default;

CStartupSequence::~CStartupSequence()
{
    tearDown();
}

void CStartupSequence::tearDown()
{
    // Reverse order of creation; the icon provider's and the client's destructors stop their
    // threads, the client's last of all releases the middleware.
    m_iconProvider.reset();
    m_iconDirectory.clear();
    m_settings.reset();
    m_mainWin.reset();
    m_printer.reset();
    m_logs.reset();
    m_installer.reset();
    m_client.reset();
}

void CStartupSequence::registerTypes()
{
    registerDeviceSelectionType();
}

void CStartupSequence::installStyle()
{
    // The application takes ownership of the style.
    QApplication::setStyle(new CTwinStyle);
}

void CStartupSequence::showMiddlewareMissing(QSplashScreen& splash)
{
    QString text;
    QTextStream stream(&text);
    stream << QObject::tr("An error occurred during startup:") << "<br /><br />"
           << QObject::tr("Trovane Syncora is missing.") << "<br /><br />"
           << QObject::tr("Please install one Trovane Syncora in order to be able to run ")
           << APPLICATION_NAME << "."
           << "<br />";
    stream.flush();

    CConfirmationDialog dialog(nullptr, CTwinDialog::ButtonOk);
    dialog.setText(text);
    dialog.setWindowIcon(QApplication::windowIcon());
    dialog.centerWindow();
    splash.finish(&dialog);
    dialog.exec();
}

bool CStartupSequence::runFirstTimeRunDialog(CSyncoraConnector* connector,
                                             CDiagnovaSisInstaller* installer,
                                             QSplashScreen& splash)
{
    waitProcessingEvents(2000);
    auto wizard = std::make_unique<CFirstTimeRunDialog>(connector, installer, nullptr);
    wizard->setWindowIcon(QApplication::windowIcon());
    // The height is fixed before centring, so the wizard stands in the middle of the screen.
    wizard->setFixedHeight(400);
    wizard->centerWindow();
    splash.finish(wizard.get());
    QCoreApplication::processEvents();

    const bool completed = wizard->exec();
    if (completed) {
        QSettings().setValue(QStringLiteral("firstTimeRun"), false);
        splash.show();
        QCoreApplication::processEvents();
    }
    return completed;
}

std::optional<int> CStartupSequence::run(int argc, char* argv[], QSplashScreen& splash)
{
    // 1: the middleware.
    m_client = std::make_unique<CSyncoraClient>();
    if (!m_client->open()) {
        showMiddlewareMissing(splash);
        m_client.reset();
        return 1;
    }

    // 2-3: the installer and, when asked for, the first-time-run wizard.
    CSyncoraConnector* connector = m_client->connector();
    m_installer = std::make_unique<CDiagnovaSisInstaller>(connector);
    if (isFirstTimeRun(argc, argv) &&
        !runFirstTimeRunDialog(connector, m_installer.get(), splash)) {
        tearDown();
        return 2;
    }

    // 4-8: sources, exporter, processor and printer, all in the order phone, PC, updater.
    m_logs = std::make_unique<CLogObjectGraph>(connector);
    m_printer = std::make_unique<CLogPrinter>();
    QCoreApplication::processEvents();

    // 9-10: the main window.
    m_mainWin = std::make_unique<CDiagnovaMainWin>(APPLICATION_NAME, connector);
    m_mainWin->centerWindow();
    QCoreApplication::processEvents();
    m_mainWin->setWindowIcon(QApplication::windowIcon());
    m_mainWin->setSisInstaller(m_installer.get());

    // 11-13: the phone's picture.
    m_settings = std::make_unique<QSettings>();
    m_iconDirectory = m_settings->value(QStringLiteral("deviceIconDir")).toString();
    m_iconProvider = std::make_unique<CDeviceIconAsyncProvider>(
        connector, QPixmap(QStringLiteral(":/graphics/mcpic_generic.png")),
        QPixmap(QStringLiteral(":/graphics/mcpic_generic_off.png")));
    m_iconProvider->setIconDirectory(m_iconDirectory);
    m_iconProvider->start(QThread::InheritPriority);
    m_mainWin->setDeviceIconProvider(m_iconProvider.get());

    // 14: the logs that need no phone, while the splash is up.
    m_logs->retrievePcAndUpdexLogs();

    // 15-16: the window gets the logs and the printer, and the connector's signals, queued
    // since the connector lives in the client's thread.
    CDiagnovaMainWin* window = m_mainWin.get();
    wireMainWindow(*window, *m_logs, m_printer.get(), connector);
    window->updateLogViews();

    // 17-18: show it and read the devices; the first selection refreshes all logs.
    QCoreApplication::processEvents();
    window->show();
    splash.finish(window);
    QCoreApplication::processEvents();
    window->forceRefreshLogsOnConnection();
    connector->refresh();
    QCoreApplication::processEvents();
    return std::nullopt;
}
