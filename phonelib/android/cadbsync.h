#pragma once

#include "phonelib/android/cadbhostconnection.h"
#include "phonelib/android/cadbstatus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** The file transfer protocol of adb ("sync:") on a connection already switched to a phone:
 *  STAT (a file's mode, size and time), RECV (a file's bytes in DATA blocks up to DONE), SEND
 *  (a file to the phone in DATA blocks, DONE with its time, the phone's OKAY), QUIT.
 *
 *  A file whose STAT succeeded but whose RECV the phone answers with FAIL is Refused (no
 *  permission), not FileNotFound. Every answer is checked: ids are the protocol's, a block is at most 64 KiB, a FAIL reason
 *  at most 4 KiB, and a file no larger than the caller's limit. A transfer that is cancelled
 *  or fails leaves the connection unusable: the caller closes it (the protocol has no way to
 *  stop a transfer but ending the connection).
 *
 *  Threads: the connection's. */
class CAdbSync
{
public:
    /** The largest block of the protocol. */
    static constexpr std::uint32_t MaxBlockSize = 64 * 1024;
    /** The longest path the protocol takes. */
    static constexpr std::size_t MaxPathSize = 1024;

    struct FileInfo
    {
        std::uint32_t mode = 0; // 0: no such file
        std::uint32_t size = 0;
        std::uint32_t modified = 0; // seconds since 1970
        bool exists() const { return mode != 0; }
        bool isRegularFile() const { return (mode & 0170000u) == 0100000u; }
    };
    /** Called after every block with the bytes moved so far and the total. */
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    /** Opens the sync service on \a connection (already switched to the phone). */
    explicit CAdbSync(CAdbHostConnection& connection);

    CAdbStatus begin();
    CAdbStatus stat(const std::string& path, FileInfo& info);
    /** Reads the file \a path (of \a expectedSize bytes, for the progress) into \a data;
     *  TooLarge beyond \a limit bytes. */
    CAdbStatus receive(const std::string& path, std::uint64_t expectedSize, std::size_t limit,
                       std::vector<std::uint8_t>& data, const Progress& progress);
    /** Writes \a data as the file \a path with the permission bits \a mode. */
    CAdbStatus send(const std::string& path, std::uint32_t mode,
                    const std::vector<std::uint8_t>& data, const Progress& progress);
    /** Ends the sync service politely. */
    void quit();

private:
    CAdbStatus sendRequest(const char id[4], const std::string& payload);
    CAdbStatus readHeader(char id[4], std::uint32_t& value);
    CAdbStatus readFailure(std::uint32_t length);
    static bool isSafePath(const std::string& path);

    CAdbHostConnection& m_connection;
};
