/*
 * Works on a fixture directory whose phones are plain folders, so a test changes a phone by
 * rewriting files in that folder. The constructor takes the server port and phone addresses from
 * the fixture's env file, and the other methods build on them. Faults and modes are files, while
 * plugging and unplugging go through the real adb tool, run against the fixture's own server.
 */
#include "tests/support/android/cfakeadb.h"

#include "tests/support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

CFakeAdb::CFakeAdb() : m_dir(qEnvironmentVariable("DIAGNOVA_FAKE_ADB_DIR"))
{
    QFile file(m_dir + QStringLiteral("/fakeadbd.env"));
    // Returning here leaves the port at 0, which is what isValid() reports as no fixture.
    if (m_dir.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Only the first '=' splits the line, so a value may contain more of them.
        const qsizetype at = line.indexOf('=');
        if (at < 0) {
            continue;
        }
        const QString name = QString::fromUtf8(line.left(at));
        const QString value = QString::fromUtf8(line.mid(at + 1));
        if (name == QLatin1String("ANDROID_ADB_SERVER_PORT")) {
            m_port = std::uint16_t(value.toUInt());
        } else if (name.startsWith(QLatin1String("phone."))) {
            m_addresses.insert(name.mid(6), value);
        }
    }
}

QString CFakeAdb::phoneFolder(const QString& phone) const
{
    return m_dir + QStringLiteral("/phones/") + phone;
}

QString CFakeAdb::phoneFile(const QString& phone, const QString& path) const
{
    // The path has to begin with a slash, since none is added after "fs".
    return phoneFolder(phone) + QStringLiteral("/fs") + path;
}

bool CFakeAdb::setFault(const QString& phone, const QString& what, const QString& how)
{
    const QString path = phoneFolder(phone) + QStringLiteral("/faults");
    QFile file(path);
    QByteArray kept;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The space after the key keeps longer keys apart: replacing "pull" drops "pull = x"
            // but keeps "pull2 = x".
            if (!line.isEmpty() && !line.startsWith(QByteArray(what.toUtf8() + ' '))) {
                kept += line + '\n';
            }
        }
        file.close();
    }
    if (!how.isEmpty()) {
        kept += what.toUtf8() + " = " + how.toUtf8() + '\n';
    }
    return writeFile(path, kept);
}

bool CFakeAdb::clearFaults(const QString& phone)
{
    return writeFile(phoneFolder(phone) + QStringLiteral("/faults"), QByteArray());
}

bool CFakeAdb::setMode(const QString& phone, const QString& mode)
{
    return writeFile(phoneFolder(phone) + QStringLiteral("/phone.conf"),
                     "mode = " + mode.toUtf8() + '\n');
}

bool CFakeAdb::runAdb(const QStringList& arguments, QByteArray* output) const
{
    QProcess adb;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir + QStringLiteral("/home"));
    environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(m_port));
    adb.setProcessEnvironment(environment);
    adb.start(QStringLiteral("adb"), QStringList{QStringLiteral("-P"), QString::number(m_port)} +
                                         arguments);
    // Also false when adb could not be started. After a timeout the process is killed and waited
    // for, so that it has ended before the QProcess is destroyed.
    if (!adb.waitForFinished(20000)) {
        adb.kill();
        adb.waitForFinished();
        return false;
    }
    if (output) {
        *output = adb.readAllStandardOutput() + adb.readAllStandardError();
    }
    return adb.exitStatus() == QProcess::NormalExit && adb.exitCode() == 0;
}

bool CFakeAdb::plug(const QString& phone) const
{
    // adb can exit with 0 although the connection failed, so the text decides as well; "already
    // connected to" also counts as success.
    QByteArray output;
    return runAdb({QStringLiteral("connect"), serial(phone)}, &output) &&
           output.contains("connected to");
}

bool CFakeAdb::unplug(const QString& phone) const
{
    return runAdb({QStringLiteral("disconnect"), serial(phone)});
}

bool CFakeAdb::rememberServer(std::uint16_t port) const
{
    // Appending keeps the ports remembered earlier, one per line.
    QFile file(m_dir + QStringLiteral("/started-servers"));
    return file.open(QIODevice::WriteOnly | QIODevice::Append) &&
           file.write(QByteArray::number(port) + '\n') > 0;
}
