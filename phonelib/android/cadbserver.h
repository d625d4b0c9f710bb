#pragma once

#include "phonelib/android/cadbsocket.h"
#include "phonelib/android/cadbstatus.h"

#include <cstdint>
#include <string>

/** Where the adb server of this session listens, and how to start it when it does not run yet.
 *
 *  The port is the one the adb tool uses: ANDROID_ADB_SERVER_PORT, else 5037, always on the
 *  loopback interface. Starting runs the adb tool itself ("adb -P PORT start-server"), which
 *  forks the server and returns once it answers; the server then lives on after this program,
 *  as it does after every adb command.
 *
 *  Threads: any; starts are made one at a time (a process-wide mutex). */
class CAdbServer
{
public:
    static constexpr std::uint16_t DefaultPort = 5037;

    /** The server the adb tool would use in this environment. */
    static CAdbServer fromEnvironment();

    explicit CAdbServer(std::uint16_t port = DefaultPort, std::string program = "adb");
    /** The server of \a other, started with \a program (empty: never started). */
    CAdbServer(const CAdbServer& other, std::string program);

    std::uint16_t port() const { return m_port; }
    /** Why the environment names no usable port (empty when it does). */
    const std::string& configurationError() const { return m_configurationError; }

    /** Connects \a socket to the server; when nothing listens and \a startIfNeeded, starts the
     *  server and tries once more. */
    CAdbStatus connect(CAdbSocket& socket, bool startIfNeeded) const;
    /** Runs "adb -P PORT start-server" and waits (a bounded time) for it to end;
     *  ServerUnavailable at once when no program is named. */
    CAdbStatus start() const;

private:
    std::uint16_t m_port;
    std::string m_program;
    std::string m_configurationError;
};
