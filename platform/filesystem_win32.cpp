// The file calls on Windows. Names are UTF-16 here, passed to the wide calls as they are.
// Files have no owner the program checks: the temporary folder lies in the user's profile.

#include "platform/filesystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace Platform {

namespace {

// Casts without copying, since wchar_t is 16 bits wide on Windows. The pointer belongs to the
// string and dies with it, so it must not outlive the call it is passed to.
const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// 100-nanosecond ticks from 1601 to 1970.
constexpr std::int64_t EpochTicks = 116444736000000000LL;

// A time equal to EpochTicks gives 0. One second later there are 10,000,000 more ticks, times 100
// is 1,000,000,000 nanoseconds. Times before 1970 come out negative.
std::int64_t nanosecondsOf(const FILETIME& time)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - EpochTicks) * 100;
}

// A reparse point that names another place (a symbolic link, a junction); other reparse
// points (cloud placeholders, deduplicated files) hold the file itself.
bool namesAnotherPlace(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag);
}

// The link test must come first: a junction or a link to a folder carries the directory attribute
// too and would otherwise pass for a folder.
FileKind kindOf(DWORD attributes, DWORD tag)
{
    if (namesAnotherPlace(attributes, tag))
        return FileKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return FileKind::Other;
    return FileKind::Regular;
}

FileStatus statusOf(const WIN32_FIND_DATAW& data)
{
    FileStatus status;
    // For a find result, dwReserved0 holds the reparse tag when the reparse attribute is set;
    // namesAnotherPlace looks at the tag only then.
    status.kind = kindOf(data.dwFileAttributes, data.dwReserved0);
    status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.modified = nanosecondsOf(data.ftLastWriteTime);
    return status;
}

// A name the system cannot parse counts as missing too, since no file can stand there.
bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME;
}

// Sharing everything lets other programs go on reading, writing, renaming or deleting the file
// meanwhile. The caller closes the handle and must test it for INVALID_HANDLE_VALUE.
HANDLE openForReading(const std::u16string& path, bool reparsePoint)
{
    return ::CreateFileW(
        wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | (reparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
        nullptr);
}

} // namespace

bool fileStatus(const std::u16string& path, FileStatus& status, bool followLink)
{
    // Reset first, so that each early return below leaves kind Missing and no stale values.
    status = FileStatus();
    if (followLink) {
        // Through the link: what a plain open reaches.
        const HANDLE file =
            ::CreateFileW(wide(path), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A link whose target is gone ends here as well: true, with kind Missing.
        if (file == INVALID_HANDLE_VALUE)
            return isMissing(::GetLastError());
        BY_HANDLE_FILE_INFORMATION info = {};
        // Both answers are taken before the handle is closed, and the failure is acted on only
        // afterwards, so no path leaks it.
        const bool known = ::GetFileInformationByHandle(file, &info) != 0;
        const DWORD type = ::GetFileType(file);
        ::CloseHandle(file);
        if (!known)
            return false;
        status.kind = type != FILE_TYPE_DISK                               ? FileKind::Other
                      : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder
                                                                           : FileKind::Regular;
        status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status.modified = nanosecondsOf(info.ftLastWriteTime);
        return true;
    }
    // The folder's entry is read instead of opening the file, so a link is described itself and a
    // file that another program holds exclusively still has a status.
    WIN32_FIND_DATAW data = {};
    const HANDLE found =
        ::FindFirstFileExW(wide(path), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE)
        return isMissing(::GetLastError());
    ::FindClose(found);
    status = statusOf(data);
    return true;
}

bool isWritableFolder(const std::u16string&)
{
    // Access lists decide; creating the file tells.
    return true;
}

bool listFolder(const std::u16string& path, const std::function<void(const FolderEntry&)>& entry)
{
    // "C:\a" and "C:\a\" both become "C:\a\*"; an empty path becomes "*", the current folder.
    std::u16string pattern = path;
    if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/')
        pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW data = {};
    const HANDLE found =
        ::FindFirstFileExW(wide(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (found == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty drive has no "." either
    // One item serves the whole listing and is overwritten for the next entry, so the callback
    // must copy what it wants to keep.
    FolderEntry item;
    do {
        const std::u16string name(reinterpret_cast<const char16_t*>(data.cFileName));
        // In a do-while loop, continue goes on to the condition, so FindNextFileW still advances.
        if (name == u"." || name == u"..")
            continue;
        item.name = name;
        item.status = statusOf(data);
        entry(item);
    } while (::FindNextFileW(found, &data));
    ::FindClose(found);
    return true;
}

CCheckedFile::~CCheckedFile()
{
    close();
}

// The members are set only after the last check, so a refused open leaves the object closed. A
// link or placeholder takes a second open by name, and the type and size are then read from the
// handle that is kept.
FileRefusal CCheckedFile::open(const std::u16string& path, const FileRules& rules)
{
    close();
    // What stands there is looked at first: a folder opens only with backup semantics.
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    // A failed look is not reported here, as the open below gives the reason. A folder that is a
    // reparse point goes on, so that a link can be refused as Link.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FileRefusal::NotRegular;
    // The reparse point itself is opened, so that a link is seen and not followed.
    HANDLE file = openForReading(path, true);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return isMissing(error) ? FileRefusal::Missing : FileRefusal::Unreadable;
    }
    // Asked through the handle, so the answer describes what was opened even if the name has
    // changed since.
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
        ::CloseHandle(file);
        return FileRefusal::Unreadable;
    }
    if (namesAnotherPlace(tag.FileAttributes, tag.ReparseTag)) {
        ::CloseHandle(file);
        if (!rules.followLink)
            return FileRefusal::Link;
        file = openForReading(path, false);
    } else if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A placeholder of a cloud folder: its data comes with a plain open.
        ::CloseHandle(file);
        file = openForReading(path, false);
    }
    // Only the second opens can bring an invalid handle here, for instance when a link leads
    // nowhere.
    if (file == INVALID_HANDLE_VALUE)
        return FileRefusal::Unreadable;
    BY_HANDLE_FILE_INFORMATION info = {};
    // Pipes and consoles are not of the disk type and are refused before their size is asked for.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        return FileRefusal::NotRegular;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // A size equal to the limit passes: with maxSize 0, an empty file is still accepted.
    if (size > rules.maxSize) {
        ::CloseHandle(file);
        return FileRefusal::TooLarge;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    m_size = size;
    m_done = 0;
    m_limit = rules.maxSize;
    return FileRefusal::None;
}

FileRefusal CCheckedFile::read(char* buffer, std::size_t capacity, std::size_t& count)
{
    count = 0;
    if (m_handle == -1)
        return FileRefusal::Unreadable;
    // ReadFile takes a 32-bit count, so one call asks for at most 0x10000000 bytes (256 MiB). A
    // piece shorter than capacity therefore does not mean the end; only count 0 does.
    const DWORD wanted = capacity > 0x10000000 ? 0x10000000 : static_cast<DWORD>(capacity);
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), buffer, wanted, &got, nullptr))
        return FileRefusal::Unreadable;
    m_done += got;
    // Catches a file that grew after the open: with a limit of 100 and 90 bytes done, a piece of
    // 20 makes 110 and is refused, count staying 0.
    if (m_done > m_limit)
        return FileRefusal::TooLarge;
    count = got;
    return FileRefusal::None;
}

// Resetting the handle to -1 makes a second call harmless, so open() and the destructor can both
// call this at any time.
void CCheckedFile::close()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
    m_size = 0;
    m_done = 0;
}

// The share mode 0 keeps others from opening the file until the descriptor is closed. The privacy
// flag is not used here.
int createNewFile(const std::u16string& path, bool, bool& exists, int& error)
{
    exists = false;
    // CREATE_NEW fails on any name that exists, a link among them.
    const HANDLE file = ::CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return -1;
    }
    // On success the descriptor owns the handle: closing the descriptor closes both, and the
    // handle must not be closed separately.
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY);
    if (descriptor < 0) {
        // The C runtime reports this failure through errno, so a fixed Windows error is given. The
        // handle is closed before the deletion because its share mode would block it.
        error = static_cast<int>(ERROR_TOO_MANY_OPEN_FILES);
        ::CloseHandle(file);
        ::DeleteFileW(wide(path));
    }
    return descriptor;
}

bool syncFile(int descriptor, int& error)
{
    // The handle is only borrowed from the descriptor and must not be closed here.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle))
        return true;
    error = static_cast<int>(::GetLastError());
    return false;
}

bool setPermissions(int, std::uint32_t, int&)
{
    // Access follows the folder's access list.
    return true;
}

// Write-through makes the call return only once the move is on the disk. Copying is not allowed by
// the flags, so a move to another volume fails instead of becoming a copy that could stop halfway.
bool renameOver(const std::u16string& from, const std::u16string& to, int& error)
{
    if (::MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = static_cast<int>(::GetLastError());
    return false;
}

// For a symbolic link this deletes the link and leaves its target.
bool removeFile(const std::u16string& path)
{
    return ::DeleteFileW(wide(path)) != 0;
}

PrivateFolder makePrivateFolder(const std::u16string& path, int& error)
{
    // An existing name of any kind gets past this, even a plain file; the attributes below decide.
    if (!::CreateDirectoryW(wide(path), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = static_cast<int>(::GetLastError());
        return PrivateFolder::NotCreated;
    }
    const DWORD attributes = ::GetFileAttributesW(wide(path));
    // A junction has the directory attribute as well, so the reparse attribute is tested
    // separately.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return PrivateFolder::NotFolder;
    return PrivateFolder::Ready;
}

std::u16string userTag()
{
    // Room for 256 characters, the longest user name, and the closing null.
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!::GetUserNameW(name, &size))
        return u"user";
    return std::u16string(reinterpret_cast<const char16_t*>(name));
}

std::u16string systemErrorText(int error)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer in text,
    // hence the cast; LocalFree must release it. Inserts are ignored because no arguments are
    // passed for placeholders such as %1.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message;
    if (length > 0 && text)
        message.assign(reinterpret_cast<const char16_t*>(text), length);
    if (text)
        ::LocalFree(text);
    // System messages end in a line break, which would disturb a text built around them.
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r'))
        message.pop_back();
    if (message.empty()) {
        // Error 12345 without a text gives "Windows error 12345"; a negative number is shown as
        // its unsigned 32-bit value.
        const std::string digits = std::to_string(static_cast<unsigned long>(error));
        message = u"Windows error ";
        message.append(digits.begin(), digits.end());
    }
    return message;
}

} // namespace Platform
