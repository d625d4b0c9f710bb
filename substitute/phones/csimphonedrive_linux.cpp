// The phone drive on Linux: an open folder handle of fs/<letter>. Every path is opened from it
// with openat2 and RESOLVE_BENEATH, so the kernel follows a link only while it stays below the
// drive, at the moment of the open; where the kernel has no openat2, an openat walk one name at
// a time refuses every link instead.

#include "substitute/phones/csimphonedrive.h"

#include "substitute/phones/csimfilesystem.h"
#include "substitute/phones/simresults.h"

#include "platform/native/nativetext.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct CSimDriveFile::Impl
{
    int fd = -1;
    struct stat status = {};
};

struct CSimPhoneDrive::Impl
{
    int fd = -1;
};

namespace {

using Names = std::vector<std::u16string>;

// Set once the kernel turned openat2 down.
std::atomic<bool> g_noOpenat2{false};

// DIAGNOVA_SIM_NO_OPENAT2=1 takes the walk that an older kernel gets, so both can be tested.
bool useOpenat2()
{
    const char* forced = std::getenv("DIAGNOVA_SIM_NO_OPENAT2");
    return !g_noOpenat2.load() && !(forced && forced[0] == '1');
}

class CFd
{
public:
    explicit CFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~CFd() { reset(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

std::int32_t resultOf(int error)
{
    switch (error) {
    case EXDEV: // would leave the drive
    case ELOOP: // a link loop, or a link where the walk follows none
        return SimErrorPathRefused;
    case ENOENT:
    case ENOTDIR:
        return SimErrorNotFound;
    default:
        return SimErrorIo;
    }
}

// Opens the first \a count of \a names below the drive \a root; -1 with \a error set when that
// fails.
int openBelow(int root, const Names& names, std::size_t count, int flags, mode_t mode, int& error)
{
    flags |= O_CLOEXEC;
    if (count == 0) {
        const int fd = ::openat(root, ".", flags & ~(O_CREAT | O_EXCL), mode);
        error = fd < 0 ? errno : 0;
        return fd;
    }
    if (useOpenat2()) {
        std::string relative;
        for (std::size_t i = 0; i < count; ++i) {
            relative += (i ? "/" : "") + Platform::toUtf8(names[i]);
        }
        open_how how = {};
        how.flags = std::uint64_t(flags);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // With RESOLVE_BENEATH a ".." races with any rename on the whole machine: the kernel
        // then answers EAGAIN. A few tries, then the walk, which follows no link at all.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int fd = int(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
            if (fd >= 0 || (errno != ENOSYS && errno != EAGAIN)) {
                error = fd < 0 ? errno : 0;
                return fd;
            }
            if (errno == ENOSYS) {
                g_noOpenat2 = true;
                break;
            }
        }
    }
    CFd folder(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; i < count && folder.get() >= 0; ++i) {
        const std::string name = Platform::toUtf8(names[i]);
        const bool last = i + 1 == count;
        const int next =
            ::openat(folder.get(), name.c_str(),
                     (last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW, mode);
        if (next < 0) {
            error = errno;
            struct stat status = {};
            if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode)) {
                error = ELOOP;
            }
            return -1;
        }
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing on it.
        struct stat status = {};
        if (::fstat(next, &status) == 0 && S_ISLNK(status.st_mode)) {
            ::close(next);
            error = ELOOP;
            return -1;
        }
        folder.reset(next);
    }
    error = 0;
    return folder.release();
}

// The entry of the open folder \a folder whose name matches \a name without regard to case.
bool findEntry(int folder, const std::u16string& name, std::u16string& found)
{
    const std::string exact = Platform::toUtf8(name);
    struct stat status = {};
    if (::fstatat(folder, exact.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        found = name;
        return true;
    }
    // A description of its own, so that the listing does not move the handle's offset.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return false;
    }
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return false;
    }
    bool matched = false;
    while (const dirent* entry = ::readdir(entries)) {
        const std::u16string candidate = Platform::fromUtf8(entry->d_name);
        if (CSimFileSystem::sameName(candidate, name)) {
            found = candidate;
            matched = true;
            break;
        }
    }
    ::closedir(entries);
    return matched;
}

} // namespace

CSimDriveFile::CSimDriveFile()
    : m_impl(std::make_unique<Impl>())
{
}

CSimDriveFile::~CSimDriveFile()
{
    close();
}

std::uint64_t CSimDriveFile::size() const
{
    return std::uint64_t(m_impl->status.st_size);
}

std::uint64_t CSimDriveFile::modified() const
{
    const auto& time = m_impl->status.st_mtim;
    return std::uint64_t(time.tv_sec) * 10000000u + std::uint64_t(time.tv_nsec) / 100u +
           116444736000000000ull;
}

std::int32_t CSimDriveFile::read(std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::read(m_impl->fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return SimErrorIo;
        }
        data += done;
        size -= std::size_t(done);
    }
    return 0;
}

std::int32_t CSimDriveFile::write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(m_impl->fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return SimErrorIo;
        }
        data += done;
        size -= std::size_t(done);
    }
    return 0;
}

std::int32_t CSimDriveFile::close()
{
    if (m_impl->fd < 0) {
        return 0;
    }
    const int result = ::close(m_impl->fd);
    m_impl->fd = -1;
    return result == 0 ? 0 : SimErrorIo;
}

CSimPhoneDrive::CSimPhoneDrive()
    : m_impl(std::make_unique<Impl>())
{
}

CSimPhoneDrive::~CSimPhoneDrive()
{
    if (m_impl->fd >= 0) {
        ::close(m_impl->fd);
    }
}

std::int32_t CSimPhoneDrive::open(const std::filesystem::path& fsFolder, char16_t letter)
{
    CFd root(::open(fsFolder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::u16string name;
    if (root.get() < 0 || !findEntry(root.get(), std::u16string(1, letter), name)) {
        return SimErrorPathRefused; // not one of the phone's drives
    }
    const int drive = ::openat(root.get(), Platform::toUtf8(name).c_str(),
                               O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (drive < 0) {
        return SimErrorPathRefused;
    }
    if (m_impl->fd >= 0) {
        ::close(m_impl->fd);
    }
    m_impl->fd = drive;
    return 0;
}

std::int32_t CSimPhoneDrive::match(const Names& parts, Names& names) const
{
    names.clear();
    int error = 0;
    CFd folder(openBelow(m_impl->fd, names, 0, O_PATH | O_DIRECTORY, 0, error));
    for (const auto& part : parts) {
        std::u16string name = part;
        if (folder.get() >= 0 && findEntry(folder.get(), part, name)) {
            names.push_back(name);
            folder.reset(names.size() < parts.size() ? openBelow(m_impl->fd, names, names.size(),
                                                                 O_PATH | O_DIRECTORY, 0, error)
                                                     : -1);
        } else {
            names.push_back(part);
            folder.reset();
        }
    }
    return 0;
}

std::int32_t CSimPhoneDrive::kind(const Names& names, Kind& kind) const
{
    kind = Kind::Missing;
    int error = 0;
    CFd entry(openBelow(m_impl->fd, names, names.size(), O_PATH, 0, error));
    if (entry.get() < 0) {
        const std::int32_t result = resultOf(error);
        return result == SimErrorNotFound ? 0 : result;
    }
    struct stat status = {};
    if (::fstat(entry.get(), &status) != 0) {
        return SimErrorIo;
    }
    kind = S_ISDIR(status.st_mode)   ? Kind::Folder
           : S_ISREG(status.st_mode) ? Kind::File
                                     : Kind::Other;
    return 0;
}

std::int32_t CSimPhoneDrive::openRead(const Names& names, CSimDriveFile& file) const
{
    int error = 0;
    // Non-blocking, so that a FIFO on the drive cannot hold the caller.
    CFd fd(openBelow(m_impl->fd, names, names.size(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, error));
    if (fd.get() < 0) {
        return resultOf(error);
    }
    CSimDriveFile::Impl& impl = file.impl();
    if (::fstat(fd.get(), &impl.status) != 0) {
        return SimErrorIo;
    }
    if (!S_ISREG(impl.status.st_mode)) {
        return SimErrorNotFound;
    }
    file.close();
    impl.fd = fd.release();
    return 0;
}

std::int32_t CSimPhoneDrive::makeFolders(const Names& names) const
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        int error = 0;
        CFd parent(openBelow(m_impl->fd, names, i, O_PATH | O_DIRECTORY, 0, error));
        if (parent.get() < 0) {
            return resultOf(error) == SimErrorPathRefused ? SimErrorPathRefused : SimErrorIo;
        }
        if (::mkdirat(parent.get(), Platform::toUtf8(names[i]).c_str(), 0755) != 0 &&
            errno != EEXIST) {
            return SimErrorIo;
        }
    }
    Kind made = Kind::Missing;
    const std::int32_t result = kind(names, made);
    return result ? result : made == Kind::Folder ? 0 : SimErrorIo;
}

std::int32_t CSimPhoneDrive::openWrite(const Names& folder, const std::u16string& name,
                                       CSimDriveFile& file) const
{
    int error = 0;
    CFd parent(openBelow(m_impl->fd, folder, folder.size(), O_PATH | O_DIRECTORY, 0, error));
    if (parent.get() < 0) {
        return resultOf(error) == SimErrorPathRefused ? SimErrorPathRefused : SimErrorIo;
    }
    const std::string entry = Platform::toUtf8(name);
    ::unlinkat(parent.get(), entry.c_str(), 0); // a file left by a transfer that broke off
    const int fd = ::openat(parent.get(), entry.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return SimErrorIo;
    }
    file.close();
    file.impl().fd = fd;
    return 0;
}

std::int32_t CSimPhoneDrive::rename(const Names& folder, const std::u16string& from,
                                    const std::u16string& to) const
{
    int error = 0;
    CFd parent(openBelow(m_impl->fd, folder, folder.size(), O_PATH | O_DIRECTORY, 0, error));
    if (parent.get() < 0) {
        return SimErrorIo;
    }
    return ::renameat(parent.get(), Platform::toUtf8(from).c_str(), parent.get(),
                      Platform::toUtf8(to).c_str()) == 0
               ? 0
               : SimErrorIo;
}

void CSimPhoneDrive::remove(const Names& folder, const std::u16string& name) const
{
    int error = 0;
    CFd parent(openBelow(m_impl->fd, folder, folder.size(), O_PATH | O_DIRECTORY, 0, error));
    if (parent.get() >= 0) {
        ::unlinkat(parent.get(), Platform::toUtf8(name).c_str(), 0);
    }
}
