#pragma once

#include <QString>

#include <memory>
#include <optional>

class CDeviceIconAsyncProvider;
class CDiagnovaMainWin;
class CDiagnovaSisInstaller;
class CLogObjectGraph;
class CLogPrinter;
class CSyncoraClient;
class CSyncoraConnector;
class QSettings;
class QSplashScreen;

/** The start-up sequence: the three places of the entry frame where the program's own objects
 *  are registered, styled and built. Everything runs on the main thread. The sequence owns the
 *  objects it builds for the whole run and destroys them in reverse order of creation; when
 *  the start ends early nothing after the failed step exists. */
class CStartupSequence
{
public:
    CStartupSequence();
    ~CStartupSequence();
    CStartupSequence(const CStartupSequence&) = delete;
    CStartupSequence& operator=(const CStartupSequence&) = delete;

    /** First place, before the splash: registers the value types that travel through queued
     *  connections. */
    static void registerTypes();

    /** Second place, before the style sheet: creates and installs the application style. */
    static void installStyle();

    /** Third place: binds the middleware, runs the first-time-run wizard when asked to, builds
     *  the object graph, gathers the PC and updater logs and shows the main window. Returns 1
     *  when the middleware is missing, 2 when the wizard was not completed, nothing when the
     *  event loop should run. */
    std::optional<int> run(int argc, char* argv[], QSplashScreen& splash);

    /** The first-time-run wizard over \a splash; true when the user completed it, which is
     *  then stored in the settings. */
    static bool runFirstTimeRunDialog(CSyncoraConnector* connector,
                                      CDiagnovaSisInstaller* installer, QSplashScreen& splash);

    CDiagnovaMainWin* mainWindow() const { return m_mainWin.get(); }

private:
    /** Tells the user the middleware is missing. */
    static void showMiddlewareMissing(QSplashScreen& splash);
    void tearDown();

    std::unique_ptr<CSyncoraClient> m_client;
    std::unique_ptr<CDiagnovaSisInstaller> m_installer;
    std::unique_ptr<CLogObjectGraph> m_logs;
    std::unique_ptr<CLogPrinter> m_printer;
    std::unique_ptr<CDiagnovaMainWin> m_mainWin;
    std::unique_ptr<QSettings> m_settings;
    QString m_iconDirectory;
    std::unique_ptr<CDeviceIconAsyncProvider> m_iconProvider;
};
