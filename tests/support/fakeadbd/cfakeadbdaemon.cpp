/*
 * Runs a real adb server against fake phones: one local listener for each phone folder, the server
 * as a child process on a port of its own, and short-lived adb clients that connect and disconnect
 * phones. All of it shares one thread, so phones answer only while the event loop turns, and the
 * waits for the server's device list alternate blocking queries with keepServing(). start() has to
 * come first, because it settles the server's program and port, which plug() and unplug() use.
 * change() only edits a phone's folder, from which the phone reads its mode and faults afresh.
 */
#include "tests/support/fakeadbd/cfakeadbdaemon.h"

#include "tests/support/fakeadbd/cfakeadbconnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Lets the phones answer the server while we wait for it.
void keepServing(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // processEvents() returns early when nothing is pending, so the deadline and not the 10 ms
    // sets how long this lasts.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

QByteArray stateWord(CFakeAdbPhone::Mode mode)
{
    switch (mode) {
    case CFakeAdbPhone::Device:
        return "device";
    case CFakeAdbPhone::Unauthorized:
        return "unauthorized";
    case CFakeAdbPhone::Offline:
        return "offline";
    }
    return QByteArray();
}

std::uint16_t freePort()
{
    // The probe's destructor closes the port on return, so the server can bind it. 0 means that no
    // port could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

} // namespace

CFakeAdbDaemon::CFakeAdbDaemon(const QString& dir, QObject* parent) : QObject(parent), m_dir(dir)
{
}

CFakeAdbDaemon::~CFakeAdbDaemon()
{
    // The server gets 3 seconds to end by itself before it is killed, while the phones still
    // listen. They go last.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
    m_phones.clear();
}

bool CFakeAdbDaemon::start(QString& error)
{
    // The order matters and the first failure ends it: the phones need ports before the server can
    // connect to them, and the environment file comes last because a reader may take it as the
    // sign that all is up.
    return listen(error) && startServer(error) && connectPhones(error) && writeEnvironment(error);
}

bool CFakeAdbDaemon::listen(QString& error)
{
    const QDir phones(m_dir + QStringLiteral("/phones"));
    const QStringList folders = phones.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        if (!addPhone(folder)) {
            error = QStringLiteral("cannot listen for ") + folder;
            return false;
        }
    }
    return true;
}

CFakeAdbDaemon::Phone* CFakeAdbDaemon::addPhone(const QString& name)
{
    auto entry = std::make_unique<Phone>();
    entry->phone = std::make_unique<CFakeAdbPhone>(m_dir + QStringLiteral("/phones/") + name);
    entry->listener = std::make_unique<QTcpServer>();
    // Never one of adb's emulator ports (5554 to 5585), which its server probes itself.
    if (!entry->listener->listen(QHostAddress::LocalHost, 0)) {
        return nullptr;
    }
    // Both objects live on the heap, so these pointers stay valid when m_phones grows or the entry
    // moves. In Phone the listener is declared after the phone and so dies first, taking along the
    // connections that still refer to the phone.
    const CFakeAdbPhone* phone = entry->phone.get();
    QTcpServer* listener = entry->listener.get();
    // The connections belong to the listener: an unplugged phone takes them along.
    connect(listener, &QTcpServer::newConnection, this, [phone, listener] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = listener->nextPendingConnection()) {
            new CFakeAdbConnection(socket, *phone, listener);
        }
    });
    m_phones.push_back(std::move(entry));
    return m_phones.back().get();
}

CFakeAdbDaemon::Phone* CFakeAdbDaemon::findPhone(const QString& name) const
{
    for (const auto& entry : m_phones) {
        if (entry->phone->name() == name) {
            return entry.get();
        }
    }
    return nullptr;
}

QString CFakeAdbDaemon::address(const Phone* entry)
{
    return QStringLiteral("127.0.0.1:%1").arg(entry->listener->serverPort());
}

QProcessEnvironment CFakeAdbDaemon::serverEnvironment() const
{
    // Used for the server and for each adb client, so that both agree on port and home whatever
    // the caller's own environment says.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir + QStringLiteral("/home"));
    environment.insert(QStringLiteral("TMPDIR"), m_dir + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(m_serverPort));
    // The server's own start-up probe of emulators on 5555 and up stays out of our ports.
    environment.insert(QStringLiteral("ADB_LOCAL_TRANSPORT_MAX_PORT"), QStringLiteral("5555"));
    // This variable can name key files elsewhere, which would bring keys from outside the private
    // home into the test.
    environment.remove(QStringLiteral("ADB_VENDOR_KEYS"));
    return environment;
}

bool CFakeAdbDaemon::startServer(QString& error)
{
    QDir().mkpath(m_dir + QStringLiteral("/home"));
    QDir().mkpath(m_dir + QStringLiteral("/tmp"));
    const QString adb = QStandardPaths::findExecutable(QStringLiteral("adb"));
    if (adb.isEmpty()) {
        error = QStringLiteral("adb is not installed");
        return false;
    }
    // A port that was free a moment ago; taken meanwhile, the server fails and we try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_serverPort = freePort();
        m_server.setProgram(adb);
        m_server.setArguments({QStringLiteral("-P"), QString::number(m_serverPort),
                               QStringLiteral("nodaemon"), QStringLiteral("server")});
        m_server.setProcessEnvironment(serverEnvironment());
        m_server.setStandardOutputFile(m_dir + QStringLiteral("/adb-server.log"),
                                       QIODevice::Append);
        m_server.setStandardErrorFile(m_dir + QStringLiteral("/adb-server.log"), QIODevice::Append);
        // The server goes with us, however we end.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start();
        // A program that cannot be started will not start on another port either, so this ends the
        // attempts at once.
        if (!m_server.waitForStarted(5000)) {
            error = QStringLiteral("cannot start adb: ") + m_server.errorString();
            return false;
        }
        const QDeadlineTimer deadline(10000);
        // Leaves early when the server exits, as it does when its port was taken, so the next
        // attempt need not wait out the 10 seconds.
        while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
            if (hostQuery("host:version").startsWith("OKAY")) {
                return true;
            }
            keepServing(100);
        }
        // The same QProcess is used again, and it cannot start anew until the old process has
        // ended.
        m_server.kill();
        m_server.waitForFinished(3000);
    }
    error = QStringLiteral("the adb server did not answer");
    return false;
}

QByteArray CFakeAdbDaemon::hostQuery(const QByteArray& service) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_serverPort);
    if (!socket.waitForConnected(1000)) {
        return QByteArray();
    }
    // A request starts with its length as four hex digits: "host:version" has 12 bytes and goes
    // out as "000chost:version".
    socket.write(QByteArray::number(service.size(), 16).rightJustified(4, '0') + service);
    QByteArray answer;
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        // This wait runs no event loop, so the phones stand still meanwhile. Callers that need
        // them to make progress call keepServing() between queries.
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            break;
        }
        answer += socket.readAll();
        // Four status bytes and four hex digits come before the body: "OKAY0004" announces 4 more
        // bytes, so the answer is whole at 12. Without a readable length the loop runs until the
        // server closes or time is up.
        if (answer.size() >= 8) {
            bool ok = false;
            const int length = answer.mid(4, 4).toInt(&ok, 16);
            if (ok && answer.size() >= 8 + length) {
                break;
            }
        }
    }
    // May be empty or cut short after a timeout, so callers check for "OKAY" first.
    return answer;
}

bool CFakeAdbDaemon::connectPhones(QString& error)
{
    std::vector<Phone*> plugged;
    for (const auto& entry : m_phones) {
        // Phones left out here still have a listener and a port, and plug() can connect them
        // later.
        if (entry->phone->pluggedAtStart()) {
            plugged.push_back(entry.get());
        }
    }
    if (!connectAndWait(plugged)) {
        error = QStringLiteral("the adb server does not list every phone");
        return false;
    }
    return true;
}

bool CFakeAdbDaemon::waitForList(const QByteArrayList& present, const QByteArrayList& absent)
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const QByteArray list = hostQuery("host:devices");
        // A failed query proves nothing, so it counts neither as present nor as absent. With both
        // lists empty, the first "OKAY" is enough.
        bool listed = list.startsWith("OKAY");
        for (const QByteArray& line : present) {
            listed = listed && list.contains(line);
        }
        for (const QByteArray& serial : absent) {
            listed = listed && !list.contains(QByteArray(serial + '\t'));
        }
        if (listed) {
            return true;
        }
        keepServing(50);
    }
    return false;
}

bool CFakeAdbDaemon::connectAndWait(const std::vector<Phone*>& phones)
{
    QList<QProcess*> connects;
    QByteArrayList expected;
    for (const Phone* entry : phones) {
        expected.append(address(entry).toLatin1() + '\t' + stateWord(entry->phone->mode()) + '\n');
        // All clients start before any wait, so several phones connect side by side.
        connects.append(runAdb({QStringLiteral("connect"), address(entry)}));
    }
    // "adb connect" waits for an offline phone's handshake; the server lists it long before.
    const bool listed = waitForList(expected, {});
    // Gives clients that are nearly done a moment to end by themselves before the rest are killed.
    keepServing(50);
    for (QProcess* process : std::as_const(connects)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        delete process;
    }
    return listed;
}

QProcess* CFakeAdbDaemon::runAdb(const QStringList& arguments)
{
    // Returns at once with the client perhaps still starting. The caller waits for it and deletes
    // it; the parent only catches what is left over.
    auto* process = new QProcess(this);
    process->setProcessEnvironment(serverEnvironment());
    process->setProgram(m_server.program());
    process->setArguments(QStringList{QStringLiteral("-P"), QString::number(m_serverPort)} +
                          arguments);
    process->start();
    return process;
}

QString CFakeAdbDaemon::plug(const QString& name)
{
    // A phone already known keeps its listener, and with it the port and serial it had before.
    Phone* entry = findPhone(name);
    if (!entry) {
        if (!QFileInfo(m_dir + QStringLiteral("/phones/") + name).isDir()) {
            return QStringLiteral("no phone folder ") + name;
        }
        entry = addPhone(name);
        if (!entry) {
            return QStringLiteral("cannot listen for ") + name;
        }
    }
    QString error;
    if (!connectAndWait({entry}) || !writeEnvironment(error)) {
        // An empty error means that the wait for the list failed, because writeEnvironment() then
        // never ran.
        return error.isEmpty() ? QStringLiteral("the adb server does not list ") + name : error;
    }
    return QString();
}

QString CFakeAdbDaemon::unplug(const QString& name)
{
    Phone* entry = findPhone(name);
    if (!entry) {
        // A phone that is not there counts as unplugged already.
        return QString();
    }
    // Taken now because the address comes from the listener, which is gone after the erase below,
    // as is whatever entry points to.
    const QString serial = address(entry);
    std::unique_ptr<QProcess> disconnect(runAdb({QStringLiteral("disconnect"), serial}));
    disconnect->waitForFinished(10000);
    // The phone goes for good: its port closes, its connections end.
    m_phones.erase(std::find_if(m_phones.begin(), m_phones.end(),
                                [entry](const auto& candidate) { return candidate.get() == entry; }));
    if (!waitForList({}, {serial.toLatin1()})) {
        return QStringLiteral("the adb server still lists ") + name;
    }
    QString error;
    writeEnvironment(error);
    return error;
}

QString CFakeAdbDaemon::change(const QString& command)
{
    // For example, "fault pixel pull stop 100" appends "pull = stop 100" to the faults of the
    // phone "pixel".
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The name must be a plain folder name: a slash or a leading dot could lead out of the phones
    // folder.
    if (words.size() < 3 || words[1].contains(QLatin1Char('/')) || words[1].startsWith(u'.')) {
        return QStringLiteral("bad command");
    }
    const QString folder = m_dir + QStringLiteral("/phones/") + words[1];
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("no phone folder ") + words[1];
    }
    if (words[0] == QLatin1String("mode")) {
        // The new file replaces the old one in one step on commit, so a phone reading its mode
        // never meets half a file. It holds the mode line alone.
        QSaveFile conf(folder + QStringLiteral("/phone.conf"));
        const QByteArray text = "mode = " + words[2].toUtf8() + '\n';
        return conf.open(QIODevice::WriteOnly) && conf.write(text) == text.size() && conf.commit()
                   ? QString()
                   : QStringLiteral("cannot write phone.conf");
    }
    if (words.size() < 4) {
        return QStringLiteral("bad command");
    }
    QFile faults(folder + QStringLiteral("/faults"));
    const QByteArray line = words[2].toUtf8() + " = " + words.mid(3).join(u' ').toUtf8() + '\n';
    return faults.open(QIODevice::WriteOnly | QIODevice::Append) && faults.write(line) == line.size()
               ? QString()
               : QStringLiteral("cannot write faults");
}

bool CFakeAdbDaemon::writeEnvironment(QString& error)
{
    QByteArray text = "ANDROID_ADB_SERVER_PORT=" + QByteArray::number(m_serverPort) + '\n';
    // Lists each phone that has a listener, connected or not, so a test knows the address of one
    // it plugs in later.
    for (const auto& entry : m_phones) {
        text += "phone." + entry->phone->name().toUtf8() + '=' + address(entry.get()).toLatin1() +
                '\n';
    }
    // Until commit() succeeds the previous file stays in place, so a reader sees the old list or
    // the new one, never a part.
    QSaveFile file(m_dir + QStringLiteral("/fakeadbd.env"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("cannot write fakeadbd.env");
        return false;
    }
    return true;
}
