// diagnova-fakeadbd: fake Android phones behind Debian's real adb server, for the tests.
//
//   diagnova-fakeadbd start --dir DIR [--phones TEMPLATE] [--lifetime SECONDS]
//   diagnova-fakeadbd run   --dir DIR [--phones TEMPLATE] [--lifetime SECONDS]
//   diagnova-fakeadbd stop  --dir DIR
//
// "start" (a CTest fixture's set-up) copies the phone folders of TEMPLATE to DIR/phones, goes
// to the background and returns once the adb server lists every phone; "stop" (the fixture's
// clean-up) ends it. "run" (a test's own fake) stays in the foreground, says "ready" on
// standard output and takes commands on standard input, one a line, each answered "ok" or
// "error ...": "plug NAME" connects the phone folder DIR/phones/NAME, "unplug NAME" takes it
// away, "fault NAME WHAT HOW..." makes the phone play a fault (a line of its faults file),
// "mode NAME device|unauthorized|offline" changes its mode (plug it again to see it from the
// start), "quit" (or the end of standard input, when the test goes) ends it. Either way it ends
// by itself after its lifetime (default 600 s), and its adb server with it.

#include "tests/support/fakeadbd/cfakeadbdaemon.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Options
{
    QString command;
    QString dir;
    QString phones;
    int lifetime = 600;
};

bool parse(int argc, char** argv, Options& options)
{
    if (argc < 2) {
        return false;
    }
    options.command = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == "--dir") {
            options.dir = QDir(value).absolutePath();
        } else if (name == "--phones") {
            options.phones = QDir(value).absolutePath();
        } else if (name == "--lifetime") {
            options.lifetime = value.toInt();
        } else {
            return false;
        }
    }
    return !options.dir.isEmpty() && options.lifetime > 0 &&
           (options.command == QLatin1String("start") || options.command == QLatin1String("run") ||
            options.command == QLatin1String("stop"));
}

QString pidFile(const Options& options)
{
    return options.dir + QStringLiteral("/fakeadbd.pid");
}

bool copyTemplate(const Options& options)
{
    QDir(options.dir).removeRecursively();
    const QString target = options.dir + QStringLiteral("/phones");
    if (!QDir().mkpath(target)) {
        return false;
    }
    QDirIterator it(options.phones, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = target + source.mid(options.phones.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(copy);
        } else if (!QFile::copy(source, copy)) {
            return false;
        }
    }
    return true;
}

// Servers a test started itself (to see the client start one) end with the fixture too.
void killRememberedServers(const Options& options)
{
    QFile file(options.dir + QStringLiteral("/started-servers"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const unsigned port = line.trimmed().toUInt();
        if (port == 0 || port > 65535) {
            continue;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char request[] = "0009host:kill";
            if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) > 0) {
                char reply[4];
                pollfd entry{fd, POLLIN, 0};
                if (::poll(&entry, 1, 2000) > 0) {
                    (void)::recv(fd, reply, sizeof reply, 0);
                }
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    file.close();
    file.remove();
}

// The fake itself; \a ready gets one byte once the phones are listed.
int serve(int argc, char** argv, const Options& options, int ready)
{
    QCoreApplication app(argc, argv);
    CFakeAdbDaemon daemon(options.dir);
    QString error;
    if (!daemon.start(error)) {
        std::fprintf(stderr, "diagnova-fakeadbd: %s\n", qPrintable(error));
        return 1;
    }
    QFile pid(pidFile(options));
    if (pid.open(QIODevice::WriteOnly)) {
        pid.write(QByteArray::number(qint64(::getpid())) + '\n');
        pid.close();
    }
    std::fprintf(stderr, "diagnova-fakeadbd: ready in %s\n", qPrintable(options.dir));
    std::unique_ptr<QSocketNotifier> commands;
    QByteArray pending;
    if (ready >= 0) {
        const char byte = 1;
        while (::write(ready, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(ready);
    } else {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        commands = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
        QObject::connect(commands.get(), &QSocketNotifier::activated, &app, [&] {
            char buffer[4096];
            const ssize_t count = ::read(0, buffer, sizeof buffer);
            if (count <= 0) {
                app.quit();
                return;
            }
            pending.append(buffer, qsizetype(count));
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                const QString argument = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
                QString error;
                if (line == "quit") {
                    app.quit();
                    return;
                } else if (line.startsWith("plug ")) {
                    error = daemon.plug(argument);
                } else if (line.startsWith("unplug ")) {
                    error = daemon.unplug(argument);
                } else if (line.startsWith("fault ") || line.startsWith("mode ")) {
                    error = daemon.change(QString::fromUtf8(line));
                } else {
                    error = QStringLiteral("unknown command");
                }
                std::fputs(error.isEmpty() ? "ok\n" : qPrintable(QStringLiteral("error ") + error + u'\n'),
                           stdout);
                std::fflush(stdout);
            }
        });
    }
    QTimer::singleShot(std::chrono::seconds(options.lifetime), &app, &QCoreApplication::quit);
    const int status = app.exec();
    killRememberedServers(options);
    return status;
}

int start(int argc, char** argv, const Options& options)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        // CTest waits for the output pipes of a set-up test: the background fake keeps none.
        const QByteArray log = (options.dir + QStringLiteral("/fakeadbd.log")).toLocal8Bit();
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::_exit(serve(argc, argv, options, fds[1]));
    }
    ::close(fds[1]);
    pollfd entry{fds[0], POLLIN, 0};
    char byte = 0;
    const bool ready = ::poll(&entry, 1, 60000) > 0 && ::read(fds[0], &byte, 1) == 1;
    ::close(fds[0]);
    if (!ready) {
        ::kill(child, SIGKILL);
        QFile log(options.dir + QStringLiteral("/fakeadbd.log"));
        if (log.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s", log.readAll().constData());
        }
        std::fprintf(stderr, "diagnova-fakeadbd: did not start\n");
        return 1;
    }
    return 0;
}

bool isFake(pid_t pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("diagnova-fakeadbd");
}

int stop(const Options& options)
{
    killRememberedServers(options);
    QFile file(pidFile(options));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    if (pid <= 1 || !isFake(pid)) {
        return 0;
    }
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && isFake(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (isFake(pid)) {
        ::kill(pid, SIGKILL);
    }
    QFile::remove(pidFile(options));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: diagnova-fakeadbd start|run|stop --dir DIR "
                             "[--phones TEMPLATE] [--lifetime SECONDS]\n");
        return 64;
    }
    if (options.command == QLatin1String("stop")) {
        return stop(options);
    }
    if (!options.phones.isEmpty() && !copyTemplate(options)) {
        std::fprintf(stderr, "diagnova-fakeadbd: cannot copy %s\n", qPrintable(options.phones));
        return 1;
    }
    if (options.command == QLatin1String("start")) {
        return start(argc, argv, options);
    }
    return serve(argc, argv, options, -1);
}
