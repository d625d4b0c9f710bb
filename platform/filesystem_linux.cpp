// The file calls on Linux. Names are bytes here: every path is turned back into the bytes it
// was read from (fileNameBytes), so that a name that is not UTF-8 stays the same name.

#include "platform/filesystem.h"
#include "platform/native/nativetext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string native(const std::u16string& path)
{
    return fileNameBytes(path);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISLNK(mode))
        return FileKind::Link;
    return FileKind::Other;
}

FileStatus statusOf(const struct stat& st)
{
    FileStatus status;
    status.kind = kindOf(st.st_mode);
    status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    status.ownedByUser = st.st_uid == ::geteuid();
    status.permissions = st.st_mode & 07777;
    return status;
}

bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

/** The folder that holds \a path ("." for a bare name). */
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/** Whether the rules accept a file of \a owner in the folder of \a path. */
bool ownerAccepted(const std::string& path, uid_t owner, OwnerRule rule)
{
    const uid_t user = ::geteuid();
    switch (rule) {
    case OwnerRule::Anyone:
        return true;
    case OwnerRule::User:
        return owner == user;
    case OwnerRule::UserWhereShared: {
        if (owner == user || owner == 0)
            return true;
        struct stat folder = {};
        if (::stat(folderOf(path).c_str(), &folder) != 0)
            return false;
        // A folder only its owner writes to holds what its owner let in.
        return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || owner == folder.st_uid;
    }
    }
    return false;
}

FileRefusal check(const std::string& path, const struct stat& st, const FileRules& rules)
{
    if (S_ISLNK(st.st_mode))
        return FileRefusal::Link;
    if (!S_ISREG(st.st_mode))
        return FileRefusal::NotRegular;
    if (!ownerAccepted(path, st.st_uid, rules.owner))
        return FileRefusal::OtherOwner;
    if (static_cast<std::uint64_t>(st.st_size) > rules.maxSize)
        return FileRefusal::TooLarge;
    return FileRefusal::None;
}

} // namespace

bool fileStatus(const std::u16string& path, FileStatus& status, bool followLink)
{
    struct stat st = {};
    const std::string name = native(path);
    if ((followLink ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) != 0) {
        status = FileStatus();
        return isMissing(errno);
    }
    status = statusOf(st);
    return true;
}

bool isWritableFolder(const std::u16string& path)
{
    return ::access(native(path).c_str(), W_OK | X_OK) == 0;
}

bool listFolder(const std::u16string& path, const std::function<void(const FolderEntry&)>& entry)
{
    const int folder = ::open(native(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    FolderEntry found;
    while (const dirent* item = ::readdir(listing)) {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st = {};
        // An entry removed since the listing was read is no longer there.
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        found.name = fileNameText(name);
        found.status = statusOf(st);
        entry(found);
    }
    ::closedir(listing);
    return true;
}

CCheckedFile::~CCheckedFile()
{
    close();
}

FileRefusal CCheckedFile::open(const std::u16string& path, const FileRules& rules)
{
    close();
    const std::string name = native(path);
    // What stands there is looked at first: a FIFO or a device is never opened at all.
    struct stat before = {};
    const int looked =
        rules.followLink ? ::stat(name.c_str(), &before) : ::lstat(name.c_str(), &before);
    if (looked != 0)
        return isMissing(errno) ? FileRefusal::Missing : FileRefusal::Unreadable;
    FileRefusal refusal = check(name, before, rules);
    if (refusal != FileRefusal::None)
        return refusal;
    // Something else may stand there by now: the open neither follows a link nor waits for a
    // FIFO's writer, and what it opened is checked again.
    const int flags =
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (rules.followLink ? 0 : O_NOFOLLOW);
    const int file = ::open(name.c_str(), flags);
    if (file < 0) {
        if (errno == ELOOP)
            return FileRefusal::Link;
        return isMissing(errno) ? FileRefusal::Missing : FileRefusal::Unreadable;
    }
    struct stat opened = {};
    if (::fstat(file, &opened) != 0) {
        ::close(file);
        return FileRefusal::Unreadable;
    }
    refusal = check(name, opened, rules);
    if (refusal != FileRefusal::None) {
        ::close(file);
        return refusal;
    }
    m_handle = file;
    m_size = static_cast<std::uint64_t>(opened.st_size);
    m_done = 0;
    m_limit = rules.maxSize;
    return FileRefusal::None;
}

FileRefusal CCheckedFile::read(char* buffer, std::size_t capacity, std::size_t& count)
{
    count = 0;
    if (m_handle < 0)
        return FileRefusal::Unreadable;
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_handle), buffer, capacity);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileRefusal::Unreadable;
        m_done += static_cast<std::uint64_t>(got);
        if (m_done > m_limit)
            return FileRefusal::TooLarge;
        count = static_cast<std::size_t>(got);
        return FileRefusal::None;
    }
}

void CCheckedFile::close()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
    m_size = 0;
    m_done = 0;
}

int createNewFile(const std::u16string& path, bool privateFile, bool& exists, int& error)
{
    exists = false;
    // O_EXCL fails on any name that exists, a link among them, so nothing is ever followed;
    // the umask applies to the mode as for any new file.
    const int file = ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            privateFile ? 0600 : 0666);
    if (file < 0) {
        error = errno;
        exists = errno == EEXIST;
    }
    return file;
}

bool syncFile(int descriptor, int& error)
{
    if (::fsync(descriptor) == 0)
        return true;
    error = errno;
    return false;
}

bool setPermissions(int descriptor, std::uint32_t permissions, int& error)
{
    if (::fchmod(descriptor, static_cast<mode_t>(permissions)) == 0)
        return true;
    error = errno;
    return false;
}

bool renameOver(const std::u16string& from, const std::u16string& to, int& error)
{
    if (std::rename(native(from).c_str(), native(to).c_str()) == 0)
        return true;
    error = errno;
    return false;
}

bool removeFile(const std::u16string& path)
{
    return ::unlink(native(path).c_str()) == 0;
}

PrivateFolder makePrivateFolder(const std::u16string& path, int& error)
{
    const std::string name = native(path);
    if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return PrivateFolder::NotCreated;
    }
    // Whether just made or already there, it must be ours alone: anyone could have put a
    // folder or a link at that name in the shared temporary folder first.
    struct stat st = {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return PrivateFolder::NotFolder;
    if (st.st_uid != ::geteuid())
        return PrivateFolder::OtherOwner;
    if ((st.st_mode & 077) != 0)
        return PrivateFolder::OpenToOthers;
    return PrivateFolder::Ready;
}

std::u16string userTag()
{
    return fromUtf8(std::to_string(::geteuid()));
}

std::u16string systemErrorText(int error)
{
    return fromUtf8(std::strerror(error));
}

} // namespace Platform
