#pragma once

#include "substitute/phones/csimphonedrive.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/** The file system of one simulated phone: device paths such as "C:\Data\x.xml" map to files
 *  below the phone folder's "fs/" ("fs/C/Data/x.xml"); names match without regard to letter
 *  case, as on the phone. Every path is confined to its drive: "." and "..", characters a
 *  phone path cannot hold and drives the phone does not have (no folder fs/<letter>) are
 *  refused before anything is opened, and everything is opened through the open drive
 *  (CSimPhoneDrive), which refuses links that lead off it. */
class CSimFileSystem
{
public:
    /** Progress of a transfer in percent; returning false cancels it. */
    using Progress = std::function<bool(int percent)>;

    /** A file read from the phone. */
    struct File
    {
        std::vector<std::uint8_t> data;
        std::u16string name;        // as it is on the phone
        std::uint64_t modified = 0; // 100 ns steps since 1601-01-01
    };

    explicit CSimFileSystem(const std::filesystem::path& phoneFolder);

    /** Resolves \a devicePath, absolute ("C:\a", "C:"), rooted ("\a", on the drive of
     *  \a currentFolder) or relative to \a currentFolder: opens its \a drive and sets the
     *  \a names below it as they are on the drive and the device path in normal form
     *  ("C:\a\b", "C:\" for a root). 0 or a Sim error code. */
    std::int32_t resolve(const std::u16string& devicePath, const std::u16string& currentFolder,
                         CSimPhoneDrive& drive, std::vector<std::u16string>& names,
                         std::u16string& normalPath) const;

    /** Whether \a devicePath is a folder of the phone; 0, SimErrorNotFound or another error. */
    std::int32_t checkFolder(const std::u16string& devicePath, const std::u16string& currentFolder,
                             std::u16string& normalPath) const;
    /** Reads the phone file \a devicePath, reporting progress from 0 to 100 in steps of at most
     *  a tenth of it (one step for files of at most 4 KiB). */
    std::int32_t readFile(const std::u16string& devicePath, const std::u16string& currentFolder,
                          File& file, const Progress& progress) const;
    /** Creates the phone folder \a devicePath where it is missing. */
    std::int32_t makeFolder(const std::u16string& devicePath,
                            const std::u16string& currentFolder) const;
    /** Copies the PC's file \a from as \a name into the phone folder \a targetFolder (created
     *  where missing), through a temporary file beside it, reporting progress. */
    std::int32_t install(const std::filesystem::path& from, const std::u16string& targetFolder,
                         const std::u16string& currentFolder, const std::u16string& name,
                         const Progress& progress) const;

    /** A name of one file or folder: not empty, no separator, no "." or "..". */
    static bool isPlainName(const std::u16string& name);
    /** Whether two names of the phone are the same without regard to letter case. */
    static bool sameName(const std::u16string& a, const std::u16string& b);

    /** Largest file the substitute transfers. */
    static constexpr std::uintmax_t MaxFileSize = 64u * 1024 * 1024;

private:
    std::filesystem::path m_root; // the phone's "fs" folder
};
