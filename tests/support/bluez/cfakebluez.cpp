/*
 * Runs up to two child processes for a test: a dbus-daemon on a configuration written for the
 * given socket, then the fake service. The daemon must come first, because the service is told the
 * address that the daemon prints. start() returns at the first failure with the reason in m_error,
 * and leaves whatever already runs to the destructor.
 */
#include "tests/support/bluez/cfakebluez.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// The longest the bus and the fake may live, whatever happens to the test.
constexpr int LifetimeSeconds = 120;

// The path is percent-encoded except for its slashes: "/tmp/a b/bus" is written as
// unix:path=/tmp/a%20b/bus.
QByteArray busConfig(const QString& socketPath)
{
    // A bus without service activation that lets anyone own any name and call anyone.
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <listen>unix:path=") +
           // Escaped for the address, which leaves nothing to escape for XML.
           QUrl::toPercentEncoding(socketPath, "/") +
           QByteArrayLiteral("</listen>\n  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                             "    <allow send_destination=\"*\"/>\n"
                             "    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n");
}

} // namespace

bool CFakeBluez::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

CFakeBluez::CFakeBluez(const QString& socketPath, const QStringList& arguments, bool withService)
{
    m_valid = start(socketPath, arguments, withService);
}

bool CFakeBluez::start(const QString& socketPath, const QStringList& arguments, bool withService)
{
    if (!isAvailable()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    QTemporaryFile config;
    // The file object ends with this function, while the daemon is given the file by name; the
    // destructor removes it through m_config instead.
    config.setAutoRemove(false);
    if (!config.open() || config.write(busConfig(socketPath)) < 0 || !config.flush()) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    m_config = config.fileName();
    // The process started here is timeout, which ends the daemon after 120 seconds even if the
    // test crashes and no destructor runs. It passes a SIGTERM on to the daemon, so terminate() on
    // m_bus reaches both.
    m_bus.start(QStringLiteral("timeout"),
                {QString::number(LifetimeSeconds), QStringLiteral("dbus-daemon"),
                 QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                 QStringLiteral("--config-file=") + m_config});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") +
                  QString::fromLocal8Bit(m_bus.readAllStandardError());
        return false;
    }
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    if (!withService)
        return true;

    // The service's own messages go to the test's standard error, since m_error says only that it
    // did not start; standard output stays readable for the "ready" line.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QStringLiteral(DIAGNOVA_FAKEBLUEZ),
                    QStringList{QStringLiteral("--address"), m_address,
                                QStringLiteral("--lifetime"), QString::number(LifetimeSeconds)} +
                        arguments);
    // The service prints "ready" only once it owns its bus name, so a test may call it as soon as
    // the constructor returns.
    if (!m_service.waitForStarted(5000) || !m_service.waitForReadyRead(10000) ||
        m_service.readLine().trimmed() != "ready") {
        m_error = QStringLiteral("diagnova-fakebluez did not start");
        return false;
    }
    return true;
}

CFakeBluez::~CFakeBluez()
{
    // The service ends before the bus it is connected to. Each gets five seconds to end by itself
    // before it is killed; one that was not started is skipped.
    for (QProcess* process : {&m_service, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    if (!m_config.isEmpty())
        QFile::remove(m_config);
}
