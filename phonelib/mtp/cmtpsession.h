#pragma once

#include "phonelib/androidphone/candroidfacts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <libmtp.h>

/** One MTP phone opened through libmtp (uncached: nothing is listed before it is needed), for
 *  one listing or one transfer; released again by the destructor, so that other programs
 *  (a file manager, gvfs) can have the phone between our calls.
 *
 *  Every answer of the phone is read against a limit: texts of at most 256 bytes, at most 16
 *  storages, folders of at most 65,536 entries, files no larger than the caller takes.
 *
 *  Threads: libmtp keeps state of its own that is not safe across threads; every call into it,
 *  detecting included, is made under mutex(), which the caller takes for the whole session. */
class CMtpSession
{
public:
    static constexpr std::size_t MaxText = 256;
    static constexpr std::size_t MaxStorages = 16;
    static constexpr std::size_t MaxFolderEntries = 65536;

    /** A phone file found by its path. */
    struct File
    {
        std::uint32_t id = 0;
        std::uint64_t size = 0;
        std::int64_t modified = 0; // seconds since 1970
    };
    /** Bytes so far and total; false cancels. */
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    enum Result
    {
        Ok,
        NotFound,
        TooLarge,
        Cancelled,
        Failed
    };

    /** The lock of every libmtp call. */
    static std::mutex& mutex();
    /** The MTP devices on the bus (LIBMTP_Detect_Raw_Devices); false with \a error when libmtp
     *  could not look (no device attached is an empty list, not a failure). */
    static bool detect(std::vector<LIBMTP_raw_device_t>& devices, std::string& error);

    explicit CMtpSession(const LIBMTP_raw_device_t& raw);
    ~CMtpSession();
    CMtpSession(const CMtpSession&) = delete;
    CMtpSession& operator=(const CMtpSession&) = delete;

    bool isOpen() const { return m_device != nullptr; }

    /** Names, serial number, version, battery and storages as CAndroidFacts. */
    void readFacts(CAndroidFacts& facts);
    /** Whether the phone shows any storage (a locked phone shows none). */
    bool hasStorage();
    /** Finds \a name in the folder \a folders (from the storage's top, folder names compared
     *  without regard to letter case) on any storage. */
    Result find(const std::vector<std::string>& folders, const std::string& name, File& file);
    /** Whether the folder \a folders (from the storage's top) exists on any storage. */
    Result findFolder(const std::vector<std::string>& folders);
    /** Reads \a file into \a data; TooLarge beyond \a limit bytes. */
    Result read(const File& file, std::size_t limit, std::vector<std::uint8_t>& data,
                const Progress& progress);
    /** The phone's latest error texts, for the debug output; clears them. */
    std::string takeErrors();

private:
    static void initialise();
    std::vector<std::pair<std::uint32_t, std::string>> storageIds();
    /** The entry \a name below \a parent on \a storage; false when there is none. */
    bool child(std::uint32_t storage, std::uint32_t parent, const std::string& name, bool folder,
               File& found, bool& tooMany);
    static std::string taken(char* text);

    LIBMTP_mtpdevice_t* m_device = nullptr;
};
