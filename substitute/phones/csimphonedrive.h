#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/** An open file on a phone drive (see CSimPhoneDrive). */
class CSimDriveFile
{
public:
    CSimDriveFile();
    ~CSimDriveFile();
    CSimDriveFile(const CSimDriveFile&) = delete;
    CSimDriveFile& operator=(const CSimDriveFile&) = delete;

    /** Size of a file opened for reading. */
    std::uint64_t size() const;
    /** Last change of a file opened for reading: 100 ns steps since 1601-01-01. */
    std::uint64_t modified() const;
    /** Reads exactly \a size bytes; 0 or SimErrorIo. */
    std::int32_t read(std::uint8_t* data, std::size_t size);
    /** Writes all \a size bytes; 0 or SimErrorIo. */
    std::int32_t write(const std::uint8_t* data, std::size_t size);
    /** Closes the file; SimErrorIo when what was written did not reach it. */
    std::int32_t close();

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

/** One drive of a simulated phone, the folder fs/<letter> of the phone folder, opened once.
 *  Every device path on the drive is opened through that open folder one name at a time, and
 *  a link is followed only while it stays on the drive, so a link put in (or swapped in while
 *  the drive is used) can never lead out of it; a drive folder that is itself a link is
 *  refused. Names are the drive's own path below its root, one entry per folder.
 *
 *  On Linux the drive is a folder handle (openat2 with RESOLVE_BENEATH; where the kernel lacks
 *  it, an openat walk that refuses every link); on Windows paths are checked before they are
 *  used. Not shared between threads. */
class CSimPhoneDrive
{
public:
    enum class Kind
    {
        Missing,
        Folder,
        File,
        Other
    };

    CSimPhoneDrive();
    ~CSimPhoneDrive();
    CSimPhoneDrive(const CSimPhoneDrive&) = delete;
    CSimPhoneDrive& operator=(const CSimPhoneDrive&) = delete;

    /** Opens the drive \a letter (an upper-case letter; the folder's name may be either case)
     *  of the phone's "fs" folder \a fsFolder. 0, or SimErrorPathRefused when the phone has no
     *  such drive folder or it is a link. */
    std::int32_t open(const std::filesystem::path& fsFolder, char16_t letter);

    /** The names of the drive's entries that match \a parts without regard to case, as they
     *  are on the drive; from the first part that matches nothing on, the parts as given. */
    std::int32_t match(const std::vector<std::u16string>& parts,
                       std::vector<std::u16string>& names) const;
    /** What is at \a names. SimErrorPathRefused for a link that leads off the drive or loops. */
    std::int32_t kind(const std::vector<std::u16string>& names, Kind& kind) const;
    /** Opens the regular file at \a names for reading; SimErrorNotFound when there is none. */
    std::int32_t openRead(const std::vector<std::u16string>& names, CSimDriveFile& file) const;
    /** Creates the folders of \a names that do not exist yet. */
    std::int32_t makeFolders(const std::vector<std::u16string>& names) const;
    /** Creates the file \a name in the folder \a folder anew for writing. */
    std::int32_t openWrite(const std::vector<std::u16string>& folder, const std::u16string& name,
                           CSimDriveFile& file) const;
    /** Renames \a from to \a to in the folder \a folder, replacing \a to. */
    std::int32_t rename(const std::vector<std::u16string>& folder, const std::u16string& from,
                        const std::u16string& to) const;
    /** Removes the file \a name of the folder \a folder, if it is there. */
    void remove(const std::vector<std::u16string>& folder, const std::u16string& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
