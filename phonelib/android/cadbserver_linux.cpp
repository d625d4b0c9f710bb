/*
 * Works out the adb server's port, connects to it and, when asked, runs the adb tool to bring the
 * server up. A bad port setting is stored by fromEnvironment() and returned by connect() before
 * the socket is touched. connect() tries the port, tries again under a process-wide lock, and only
 * then calls start(), which spawns the tool and polls for its exit; a last attempt then reaches
 * the new server. start() takes no lock itself, so direct callers are not serialized.
 */
#include "phonelib/android/cadbserver.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int ConnectTimeoutMs = 2000;
// "adb start-server" returns once the forked server answers; it gives up itself after a few
// seconds. This bound is only for an adb that hangs.
constexpr auto StartTimeout = std::chrono::seconds(20);

// One mutex for all CAdbServer objects, whatever their port; the language makes its creation on
// first use thread-safe.
std::mutex& startMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

CAdbServer CAdbServer::fromEnvironment()
{
    const char* value = std::getenv("ANDROID_ADB_SERVER_PORT");
    if (!value || !*value) {
        return CAdbServer();
    }
    // As the adb tool: a positive decimal number below 65536, nothing else.
    char* end = nullptr;
    // strtoul reports overflow through errno but does not reset it on success, so an old value
    // would look like a failure.
    errno = 0;
    const unsigned long port = std::strtoul(value, &end, 10);
    // strtoul stops quietly at the first character it cannot use, so "5037x" is caught by the test
    // on end. It also accepts a sign, which is why "+5037" needs a test of its own.
    if (errno != 0 || !end || *end != '\0' || port == 0 || port > 65535 || value[0] == '-' ||
        value[0] == '+') {
        CAdbServer server;
        server.m_configurationError =
            std::string("ANDROID_ADB_SERVER_PORT is not a port number: ") + value;
        return server;
    }
    return CAdbServer(std::uint16_t(port));
}

CAdbServer::CAdbServer(std::uint16_t port, std::string program)
    : m_port(port), m_program(std::move(program))
{
}

// Copying first keeps the port and any configuration error of the other server; only the program
// changes.
CAdbServer::CAdbServer(const CAdbServer& other, std::string program) : CAdbServer(other)
{
    m_program = std::move(program);
}

CAdbStatus CAdbServer::connect(CAdbSocket& socket, bool startIfNeeded) const
{
    if (!m_configurationError.empty()) {
        return CAdbStatus(CAdbStatus::ServerUnavailable, m_configurationError);
    }
    CAdbStatus status = socket.connectLoopback(m_port, ConnectTimeoutMs);
    // Any failed connect goes on to the start below, a timeout as well as a refused connection.
    if (status || !startIfNeeded) {
        return status;
    }
    {
        // Another thread may have started it meanwhile: try again under the lock first.
        std::lock_guard<std::mutex> lock(startMutex());
        // Threads that fail together queue at the lock; the later ones find the server started by
        // the first and do not spawn another.
        status = socket.connectLoopback(m_port, ConnectTimeoutMs);
        if (status) {
            return status;
        }
        if (CAdbStatus started = start(); !started) {
            return started;
        }
    }
    return socket.connectLoopback(m_port, ConnectTimeoutMs);
}

CAdbStatus CAdbServer::start() const
{
    if (m_program.empty()) {
        return CAdbStatus(CAdbStatus::ServerUnavailable, "no adb server, and none to be started");
    }
    const std::string port = std::to_string(m_port);
    // posix_spawnp takes pointers to non-const char but does not change the strings. The list must
    // end with a null pointer, and port must outlive the call.
    std::vector<char*> arguments = {const_cast<char*>(m_program.c_str()),
                                    const_cast<char*>("-P"), const_cast<char*>(port.c_str()),
                                    const_cast<char*>("start-server"), nullptr};

    // The server outlives this program: it gets none of the program's descriptors and no
    // terminal, only /dev/null.
    posix_spawn_file_actions_t actions;
    // The child carries these actions out in the order added: descriptors 0 to 2 are replaced,
    // then everything from 3 up is closed.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored signals and the blocked mask survive an exec, so without this the server would
    // inherit this program's choices. The two sets take effect only through the flags set at the
    // end.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // The error number is the return value, not errno, and the program is looked up in PATH when
    // its name has no slash.
    const int error =
        posix_spawnp(&pid, m_program.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return CAdbStatus(CAdbStatus::ServerUnavailable,
                          "cannot run " + m_program + ": " + std::strerror(error));
    }

    // A steady clock keeps the bound right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    for (;;) {
        int wstatus = 0;
        // With WNOHANG the call returns 0 while the child runs, which lets the loop reach the
        // deadline test.
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) {
                return CAdbStatus();
            }
            // A child ended by a signal is reported as 128 plus its number, as shells do: signal 9
            // gives 137.
            return CAdbStatus(CAdbStatus::ServerUnavailable,
                              m_program + " start-server failed (status " +
                                  std::to_string(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
                                                                    : 128 + WTERMSIG(wstatus)) +
                                  ")");
        }
        if (done < 0 && errno != EINTR) {
            return CAdbStatus(CAdbStatus::ServerUnavailable,
                              std::string("waitpid: ") + std::strerror(errno));
        }
        // SIGKILL cannot be caught, so the blocking waitpid that follows ends soon; it also reaps
        // the child, which would otherwise remain a zombie.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            return CAdbStatus(CAdbStatus::ServerUnavailable,
                              m_program + " start-server did not finish");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
