#pragma once

#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbserver.h"
#include "phonelib/android/cadbstatus.h"
#include "phonelib/android/cadbsync.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** A client of the adb server: the phones it lists, shell commands and file transfers on a
 *  phone, installation of a package. Each call opens a connection of its own and closes it
 *  before it returns, on every path.
 *
 *  Calls that list phones start the server when none runs (as every adb command does); calls
 *  on a phone do not, since a server that just started knows no phone yet.
 *
 *  Threads: any; calls share nothing but the server's address. A call given a cancel flag stops
 *  within a few milliseconds of it being set, with Cancelled. */
class CAdbClient
{
public:
    /** The most a shell command may print unless the caller says otherwise. */
    static constexpr std::size_t DefaultOutputLimit = 1024 * 1024;
    /** The largest package installed. */
    static constexpr std::size_t MaxPackageSize = 512 * 1024 * 1024;

    explicit CAdbClient(CAdbServer server = CAdbServer::fromEnvironment());

    const CAdbServer& server() const { return m_server; }
    /** How long any answer may keep silent (default 10 s). */
    void setSilenceLimit(int milliseconds) { m_silenceMs = milliseconds; }
    int silenceLimit() const { return m_silenceMs; }

    /** The server's protocol version ("host:version"). */
    CAdbStatus serverVersion(int& version) const;
    /** The phones of the long list ("host:devices-l"). */
    CAdbStatus devices(std::vector<CAdbDevice>& devices) const;
    /** A host service that answers one length-prefixed text ("host:connect:HOST:PORT"). */
    CAdbStatus hostQuery(const std::string& service, std::string& reply) const;
    /** Asks the server to end ("host:kill"). */
    CAdbStatus killServer() const;

    /** Runs \a command in the phone's shell; its output (standard output and error, as the
     *  phone mixes them) in \a output, TooLarge beyond \a limit bytes. */
    CAdbStatus shell(const std::string& serial, const std::string& command, std::string& output,
                     std::size_t limit = DefaultOutputLimit,
                     const std::atomic<bool>* cancel = nullptr) const;
    /** Mode, size and time of \a path on the phone. */
    CAdbStatus stat(const std::string& serial, const std::string& path,
                    CAdbSync::FileInfo& info) const;
    /** Copies the regular file \a path from the phone; FileNotFound when it is none, TooLarge
     *  beyond \a limit bytes. Its mode, size and time in \a info when asked. */
    CAdbStatus pull(const std::string& serial, const std::string& path, std::size_t limit,
                    std::vector<std::uint8_t>& data, const CAdbSync::Progress& progress = {},
                    const std::atomic<bool>* cancel = nullptr,
                    CAdbSync::FileInfo* info = nullptr) const;
    /** Writes \a data to \a path on the phone. */
    CAdbStatus push(const std::string& serial, const std::vector<std::uint8_t>& data,
                    const std::string& path, std::uint32_t mode,
                    const CAdbSync::Progress& progress = {},
                    const std::atomic<bool>* cancel = nullptr) const;
    /** Installs the package file \a localPath: pushes it to the phone's temporary folder,
     *  runs "pm install -r" on it and removes it again. The progress covers the push. */
    CAdbStatus install(const std::string& serial, const std::string& localPath,
                       const CAdbSync::Progress& progress = {},
                       const std::atomic<bool>* cancel = nullptr) const;

    /** The phone's folder where a pushed package waits for the package manager. */
    static std::string stagingPath(const std::string& localPath);

private:
    CAdbStatus openHost(CAdbHostConnection& connection, bool start,
                        const std::atomic<bool>* cancel) const;
    CAdbStatus openDevice(CAdbHostConnection& connection, const std::string& serial,
                          const std::atomic<bool>* cancel) const;

    CAdbServer m_server;
    int m_silenceMs = 10000;
};
