/*
 * Runs a private dbus-daemon and takes the first line it prints as the address, which also decides
 * whether the object is valid. Services are started by sending them a call with dbus-send.
 */
#include "tests/support/csessionbus.h"

#include <QProcessEnvironment>

#include <csignal>

CSessionBus::CSessionBus()
{
    // The daemon leads a process group of its own, so that the services it starts end with it.
    m_daemon.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(10000))
        m_address = QString::fromLocal8Bit(m_daemon.readLine().trimmed());
}

CSessionBus::~CSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Read before terminate(), because processId() is 0 once the daemon has finished.
    const qint64 group = m_daemon.processId();
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
    // A negative number addresses the whole process group, whose ID is the daemon's process ID.
    // With 0 the signal would go to the test's own group.
    if (group > 0)
        ::kill(-pid_t(group), SIGTERM);
}

bool CSessionBus::activate(const QString& name) const
{
    if (!isValid())
        return false;
    QProcess send;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only dbus-send gets this address; the test's own environment stays as it is.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    send.setProcessEnvironment(environment);
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + name, QStringLiteral("/"),
                QStringLiteral("org.freedesktop.DBus.Peer.GetMachineId")});
    return send.waitForFinished(10000) && send.exitStatus() == QProcess::NormalExit &&
           send.exitCode() == 0;
}
