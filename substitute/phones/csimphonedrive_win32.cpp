// The phone drive on Windows: paths below the drive folder, each checked before it is used
// (its real path must stay below the drive's). Windows has no handle-relative open in the
// standard library, so a link swapped in between the check and the use is not caught here;
// the Linux realisation closes that gap.

#include "substitute/phones/csimphonedrive.h"

#include "substitute/phones/csimfilesystem.h"
#include "substitute/phones/simresults.h"

#include <chrono>
#include <fstream>
#include <system_error>

// The size and time are a snapshot that openRead takes just before it opens the stream. openWrite
// leaves both as they were, so they describe the file only after a successful openRead.
struct CSimDriveFile::Impl
{
    std::fstream stream;
    std::uint64_t size = 0;
    // Counted in the units ticksOf returns; 0 stands for a time that could not be read.
    std::uint64_t modified = 0;
    bool writing = false;
};

struct CSimPhoneDrive::Impl
{
    // Set by open only once a drive is accepted. Every path in this class is built below it, so
    // open must succeed before the other methods are called.
    std::filesystem::path root;
};

namespace {

using Names = std::vector<std::u16string>;

// Joins the first count names below the root without looking at the disk; with count 0 the result
// is the root itself.
std::filesystem::path pathOf(const std::filesystem::path& root, const Names& names,
                             std::size_t count)
{
    std::filesystem::path path = root;
    for (std::size_t i = 0; i < count; ++i) {
        path /= names[i];
    }
    return path;
}

// Compares whole path elements, not text: for the root /p/E the path /p/E/a is inside, while /p/EX
// is not, although its text begins the same way. The root itself counts as inside. Both paths must
// already be in real form, since ".." and links are not resolved here.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) {
            continue; // a trailing separator of the root
        }
        // The end test comes first, so a path shorter than the root is refused without reading
        // past its last element.
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

// The path of \a names when its real form stays on the drive; empty otherwise.
std::int32_t checked(const std::filesystem::path& root, const Names& names, std::size_t count,
                     std::filesystem::path& path)
{
    std::error_code error;
    // The root is resolved too, because a link above the drive folder would otherwise make the two
    // forms differ and refuse every path. weakly_canonical accepts a tail that does not exist yet,
    // which makeFolders depends on.
    const auto realRoot = std::filesystem::weakly_canonical(root, error);
    if (error) {
        return SimErrorPathRefused;
    }
    // Set before the test below, so callers must go by the result and use the path only when it is
    // 0. It is the joined path, not the resolved one.
    path = pathOf(root, names, count);
    const auto real = std::filesystem::weakly_canonical(path, error);
    if (error || !isInside(real, realRoot)) {
        return SimErrorPathRefused;
    }
    return 0;
}

std::uint64_t ticksOf(const std::filesystem::path& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) {
        return 0;
    }
    // The file clock has its own epoch, so the file's age is measured on that clock and then
    // applied to the system clock. The clocks are read one after the other, which makes the result
    // close but not exact to the tick.
    const auto system = std::chrono::system_clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            written - std::filesystem::file_time_type::clock::now());
    const auto sinceUnix =
        std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
    // Microseconds become units of 100 ns, moved from the Unix epoch to 1601 as in a Windows
    // FILETIME. One second after the Unix epoch gives 10000000 + 116444736000000000.
    return std::uint64_t(sinceUnix) * 10 + 116444736000000000ull;
}

} // namespace

CSimDriveFile::CSimDriveFile()
    : m_impl(std::make_unique<Impl>())
{
}

CSimDriveFile::~CSimDriveFile()
{
    // The result is lost here, so a writer that must know whether its data was stored has to call
    // close itself.
    close();
}

std::uint64_t CSimDriveFile::size() const
{
    return m_impl->size;
}

std::uint64_t CSimDriveFile::modified() const
{
    return m_impl->modified;
}

std::int32_t CSimDriveFile::read(std::uint8_t* data, std::size_t size)
{
    m_impl->stream.read(reinterpret_cast<char*>(data), std::streamsize(size));
    // All or nothing: asking for 10 bytes when 6 are left gives SimErrorIo, though those 6 are
    // already in data.
    return std::size_t(m_impl->stream.gcount()) == size ? 0 : SimErrorIo;
}

std::int32_t CSimDriveFile::write(const std::uint8_t* data, std::size_t size)
{
    m_impl->stream.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The stream buffers, so a full disk may show only in a later write or in close.
    return m_impl->stream ? 0 : SimErrorIo;
}

std::int32_t CSimDriveFile::close()
{
    if (!m_impl->stream.is_open()) {
        return 0;
    }
    m_impl->stream.close();
    // A failed flush sets the stream's fail state, and so does an earlier short read; either one
    // makes close report SimErrorIo. A stream that is not open gives 0, so closing twice does no
    // harm.
    return m_impl->stream ? 0 : SimErrorIo;
}

CSimPhoneDrive::CSimPhoneDrive()
    : m_impl(std::make_unique<Impl>())
{
}

CSimPhoneDrive::~CSimPhoneDrive() = default;

std::int32_t CSimPhoneDrive::open(const std::filesystem::path& fsFolder, char16_t letter)
{
    std::error_code error;
    std::filesystem::path drive = fsFolder / std::u16string(1, letter);
    // The exact letter is tried first, and the folder is searched with sameName only when that
    // fails. symlink_status does not follow links, so a link counts as found here and is refused
    // below.
    if (!std::filesystem::exists(std::filesystem::symlink_status(drive, error))) {
        drive.clear();
        for (std::filesystem::directory_iterator it(fsFolder, error), end; !error && it != end;
             it.increment(error)) {
            if (CSimFileSystem::sameName(it->path().filename().u16string(),
                                         std::u16string(1, letter))) {
                drive = it->path();
                break;
            }
        }
    }
    if (drive.empty() || std::filesystem::is_symlink(drive, error) ||
        !std::filesystem::is_directory(drive, error)) {
        return SimErrorPathRefused; // not one of the phone's drives
    }
    m_impl->root = drive;
    return 0;
}

// Replaces each part with the name stored on disk where sameName finds one. After the first part
// without a match the rest are taken as given, since nothing can exist below a missing folder. It
// leaves paths unchecked and returns 0 even for missing parts.
std::int32_t CSimPhoneDrive::match(const Names& parts, Names& names) const
{
    names.clear();
    std::filesystem::path folder = m_impl->root;
    bool missing = false;
    for (const auto& part : parts) {
        std::u16string name = part;
        std::error_code error;
        if (!missing &&
            !std::filesystem::exists(std::filesystem::symlink_status(folder / part, error))) {
            missing = true;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
                 it.increment(error)) {
                if (CSimFileSystem::sameName(it->path().filename().u16string(), part)) {
                    name = it->path().filename().u16string();
                    missing = false;
                    break;
                }
            }
        }
        names.push_back(name);
        // Goes down by the stored name, so the next part is looked up in the folder that was
        // really found.
        folder /= name;
    }
    return 0;
}

std::int32_t CSimPhoneDrive::kind(const Names& names, Kind& kind) const
{
    // A missing entry is a normal answer: the result is 0 and the kind says Missing. Only a
    // refused path gives an error code.
    kind = Kind::Missing;
    std::filesystem::path path;
    if (const std::int32_t result = checked(m_impl->root, names, names.size(), path)) {
        return result;
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return 0;
    }
    kind = std::filesystem::is_directory(status)      ? Kind::Folder
           : std::filesystem::is_regular_file(status) ? Kind::File
                                                      : Kind::Other;
    return 0;
}

std::int32_t CSimPhoneDrive::openRead(const Names& names, CSimDriveFile& file) const
{
    Kind found = Kind::Missing;
    if (const std::int32_t result = kind(names, found)) {
        return result;
    }
    if (found != Kind::File) {
        return SimErrorNotFound;
    }
    const std::filesystem::path path = pathOf(m_impl->root, names, names.size());
    std::error_code error;
    CSimDriveFile::Impl& impl = file.impl();
    impl.size = std::filesystem::file_size(path, error);
    if (error) {
        return SimErrorIo;
    }
    impl.modified = ticksOf(path);
    // An fstream that is still open refuses a second open, so the previous file is closed first.
    file.close();
    impl.stream.open(path, std::ios::in | std::ios::binary);
    return impl.stream ? 0 : SimErrorIo;
}

std::int32_t CSimPhoneDrive::makeFolders(const Names& names) const
{
    std::filesystem::path path;
    if (const std::int32_t result = checked(m_impl->root, names, names.size(), path)) {
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error ? SimErrorIo : 0;
}

std::int32_t CSimPhoneDrive::openWrite(const Names& folder, const std::u16string& name,
                                       CSimDriveFile& file) const
{
    std::filesystem::path path;
    if (const std::int32_t result = checked(m_impl->root, folder, folder.size(), path)) {
        return result;
    }
    file.close();
    // An existing file is emptied at once. The stream creates no folders, so makeFolders has to
    // come first for a new one.
    file.impl().stream.open(path / name, std::ios::out | std::ios::binary | std::ios::trunc);
    return file.impl().stream ? 0 : SimErrorIo;
}

std::int32_t CSimPhoneDrive::rename(const Names& folder, const std::u16string& from,
                                    const std::u16string& to) const
{
    const std::filesystem::path path = pathOf(m_impl->root, folder, folder.size());
    std::error_code error;
    std::filesystem::rename(path / from, path / to, error);
    return error ? SimErrorIo : 0;
}

void CSimPhoneDrive::remove(const Names& folder, const std::u16string& name) const
{
    std::error_code ignored;
    // Failure is ignored: a missing file is no error, and a folder that is not empty stays.
    std::filesystem::remove(pathOf(m_impl->root, folder, folder.size()) / name, ignored);
}
