#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

/** The file calls beneath the program's rules about files from outside (base/core/filesafety):
 *  what stands at a name without following a link there, a folder's entries with the bytes of
 *  their names kept, an open for reading that checks what it opened and never waits, and the
 *  exclusive creation, syncing and renaming of a file that replaces another only when complete.
 *
 *  Paths are UTF-16: on Windows the system's own names, on Linux the bytes of the name as
 *  fileNameText (platform/native/nativetext.h) keeps them, so a name that is not UTF-8 is
 *  opened under its own bytes. Error numbers are the system's (errno, GetLastError); see
 *  systemErrorText. One realisation per system: filesystem_linux.cpp, filesystem_win32.cpp. */
namespace Platform {

/** What stands at a name. */
enum class FileKind
{
    Missing,
    Regular,
    Folder,
    /** A symbolic link (on Windows a reparse point that names another place). */
    Link,
    /** A FIFO, a device or a socket. */
    Other,
};

struct FileStatus
{
    FileKind kind = FileKind::Missing;
    std::uint64_t size = 0;
    /** Last modification in nanoseconds since 1970 (UTC). */
    std::int64_t modified = 0;
    /** Whether it belongs to the user running the program; true where files have no owner the
     *  program checks (Windows). */
    bool ownedByUser = true;
    /** Its permission bits (as 0644); 0 where the system keeps none (Windows). */
    std::uint32_t permissions = 0;
};

/** What stands at \a path, a link there not followed (with \a followLink: what the link leads
 *  to). False only when the system could not tell (no access to the folder); nothing at the
 *  name is kind Missing. */
bool fileStatus(const std::u16string& path, FileStatus& status, bool followLink = false);

/** Whether the user may create files in the folder \a path (true where only trying tells). */
bool isWritableFolder(const std::u16string& path);

/** One entry of a folder listing. */
struct FolderEntry
{
    std::u16string name;
    FileStatus status;
};

/** Calls \a entry for every entry of the folder at \a path but "." and "..", with its status
 *  (links not followed), in the system's order. False when the folder cannot be read. */
bool listFolder(const std::u16string& path, const std::function<void(const FolderEntry&)>& entry);

/** Why a checked open refused a file. */
enum class FileRefusal
{
    None,
    Missing,
    Link,
    /** A folder, a FIFO, a device or a socket: nothing that is read like a file. */
    NotRegular,
    /** Another user's file where the rules ask for the user's own. */
    OtherOwner,
    /** Larger than the rules allow, at the open or because it grew while being read. */
    TooLarge,
    Unreadable,
};

/** Whose file a checked open accepts. */
enum class OwnerRule
{
    Anyone,
    /** The user's own only (a folder every user writes to, such as the temporary folder). */
    User,
    /** In a folder that others than its owner may write to, only the user's, the folder
     *  owner's or the administrator's file; elsewhere anyone's. */
    UserWhereShared,
};

struct FileRules
{
    std::uint64_t maxSize = 0;
    OwnerRule owner = OwnerRule::Anyone;
    /** A link at the name is followed (to a regular file): for files that only the user or
     *  the administrator place, such as settings. */
    bool followLink = false;
};

/** A file opened for reading under FileRules: the type, owner and size are checked before it is
 *  opened and again on what was opened, the open itself cannot wait (a FIFO put in place
 *  between the two is refused, not waited for), and reading stops at the limit. Not shared
 *  between threads; closes itself. */
class CCheckedFile
{
public:
    CCheckedFile() = default;
    ~CCheckedFile();
    CCheckedFile(const CCheckedFile&) = delete;
    CCheckedFile& operator=(const CCheckedFile&) = delete;

    FileRefusal open(const std::u16string& path, const FileRules& rules);
    /** The size the open found. */
    std::uint64_t size() const { return m_size; }
    /** Reads the next piece, at most \a capacity bytes, into \a buffer; \a count 0 at the end.
     *  TooLarge once more than the limit was read, Unreadable on a read error. */
    FileRefusal read(char* buffer, std::size_t capacity, std::size_t& count);
    void close();

private:
    std::intptr_t m_handle = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_done = 0;
    std::uint64_t m_limit = 0;
};

/** Creates \a path for writing as a new file: an existing name, a link among them, makes it fail
 *  with \a exists set. \a privateFile: readable by the user alone; else by whom the umask
 *  lets. Returns a C runtime file descriptor, or -1 with \a error. */
int createNewFile(const std::u16string& path, bool privateFile, bool& exists, int& error);
/** Writes the file's data through to the disk. */
bool syncFile(int descriptor, int& error);
/** Gives the open file the permission bits \a permissions (nothing to do on Windows). */
bool setPermissions(int descriptor, std::uint32_t permissions, int& error);
/** Renames \a from over \a to, replacing (never following) what stands at \a to. */
bool renameOver(const std::u16string& from, const std::u16string& to, int& error);
/** Removes the file (or link) at \a path. */
bool removeFile(const std::u16string& path);

/** What making the user's private folder found. */
enum class PrivateFolder
{
    Ready,
    NotCreated,
    NotFolder,
    OtherOwner,
    OpenToOthers,
};
/** Creates \a path for the user alone, or accepts an existing folder that is no link, is the
 *  user's own and grants nobody else access. */
PrivateFolder makePrivateFolder(const std::u16string& path, int& error);
/** A short text naming the user, for the private folder's name. */
std::u16string userTag();

/** The system's text for the error number. */
std::u16string systemErrorText(int error);

} // namespace Platform
