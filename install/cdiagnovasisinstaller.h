#pragma once

#include "log/cprogressreporter.h"

#include <QMutex>
#include <QString>

class CSisInstallationThread;
class CSyncoraConnector;
class QWidget;

/** Installs the phone application that writes the device log: copies the package out of the
 *  program's resources into the user's private temporary folder, hands it to the connector on
 *  a thread of its own and reports the transfer in steps while the GUI thread keeps running.
 *
 *  Lives on the GUI thread; install(), extractPackage(), reportProgress() and abortInstallSis()
 *  run there. The mutex guards the thread pointer only and is not held while install() waits,
 *  so that an abort, or a second install (which then fails), can take it. The installer owns
 *  the running installation thread; the connector is not owned. */
class CDiagnovaSisInstaller : public CProgressReporter
{
    Q_OBJECT

public:
    explicit CDiagnovaSisInstaller(CSyncoraConnector* connector);
    ~CDiagnovaSisInstaller() override;

    /** Ten steps: one per ten percent of the transfer (a finished one may report eleven). */
    int stepCount() override;

    /** Extracts \a packageResource and installs it on the phone selected in the connector.
     *  Returns only when the installation has ended, processing the GUI thread's events
     *  meanwhile; true when the middleware accepted the package. False at once while another
     *  installation runs, and false after an extraction error (shown over \a parent). */
    bool install(const QString& packageResource, QWidget* parent);

    /** Copies \a resourcePath into "Diagnova.sis" in the private temporary folder, replacing
     *  an older copy only once the new one is complete. Returns the native path of the copy,
     *  or "" after showing the extraction error over \a parent. */
    QString extractPackage(const QString& resourcePath, QWidget* parent);

    /** The percent-to-step rule: \a nProgress / 9 rounded half up (0, 50, 90, 100 give 0, 6,
     *  10, 11). */
    static int stepForPercent(int nProgress);

public Q_SLOTS:
    /** Ends a running installation through the middleware's cancel; the transfer stops at
     *  its next block, the connector releases its lock and no half package stays behind. */
    void abortInstallSis();
    /** Reports the transfer's percentage as a step. */
    void reportProgress(int nProgress);

private:
    CSyncoraConnector* m_connector;
    CSisInstallationThread* m_thread = nullptr;
    bool m_extracting = false;
    QMutex m_mutex;
};
