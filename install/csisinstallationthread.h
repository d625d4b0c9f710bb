#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class CSyncoraConnector;

/** One package installation through the connector, on a thread of its own.
 *
 *  The object lives in the GUI thread (it relays the connector's progress there as
 *  installationProgress); run() works on the installation thread and holds the connector's
 *  read lock for the whole transfer. succeeded() is read only after the thread ended. abort()
 *  may be called from any thread. */
class CSisInstallationThread : public QThread
{
    Q_OBJECT

public:
    CSisInstallationThread(CSyncoraConnector* connector, const QString& packagePath);

    /** Whether the middleware accepted the package; meaningful once the thread ended. */
    bool succeeded() const { return m_succeeded; }
    QString packagePath() const { return m_packagePath; }

    /** Asks the running transfer to stop through the middleware's cancel; a transfer that has
     *  not begun yet does not begin. */
    void abort();
    bool isAborted() const { return m_aborted.load(); }

Q_SIGNALS:
    void installationProgress(int nProgress);

protected:
    void run() override;

private:
    CSyncoraConnector* m_connector;
    QString m_packagePath;
    bool m_succeeded = false;
    std::atomic<bool> m_aborted{false};
};
