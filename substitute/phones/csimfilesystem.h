#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/** The file system of one simulated phone: device paths such as "C:\Data\x.xml" map to files
 *  below the phone folder's "fs/" ("fs/C/Data/x.xml"); names match without regard to letter
 *  case, as on the phone. Every path is confined to the phone: "." and "..", characters a phone
 *  path cannot hold, drives the phone does not have (no folder fs/<letter>) and links that
 *  lead outside are refused before anything is read or written. */
class CSimFileSystem
{
public:
    /** Progress of a transfer in percent; returning false cancels it. */
    using Progress = std::function<bool(int percent)>;

    explicit CSimFileSystem(const std::filesystem::path& phoneFolder);

    /** Resolves \a devicePath, absolute ("C:\a", "C:"), rooted ("\a", on the drive of
     *  \a currentFolder) or relative to \a currentFolder. Sets \a hostPath and the device path
     *  in normal form ("C:\a\b", "C:\" for a root). 0 or a Sim error code. */
    std::int32_t resolve(const std::u16string& devicePath, const std::u16string& currentFolder,
                         std::filesystem::path& hostPath, std::u16string& normalPath) const;

    /** A name of one file or folder: not empty, no separator, no "." or "..". */
    static bool isPlainName(const std::u16string& name);

    /** Reads the whole file, reporting progress from 0 to 100 in steps of at most a tenth of it
     *  (one step for files of at most 4 KiB). */
    static std::int32_t readFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data,
                                 const Progress& progress);
    /** Copies \a from to \a to (through a temporary file beside it), reporting progress. */
    static std::int32_t copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                 const Progress& progress);

    /** Largest file the substitute transfers. */
    static constexpr std::uintmax_t MaxFileSize = 64u * 1024 * 1024;

private:
    std::filesystem::path m_root; // the phone's "fs" folder
};
