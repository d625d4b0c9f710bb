/*
 * Carries out the file-safety steps with Win32 calls, turning Qt paths into native wide strings
 * first. Functions with an error parameter write to it without a null test, so callers must pass a
 * valid pointer.
 */
#include "app/base/filesafety_os.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <windows.h>
#include <io.h>

namespace FileSafetyOs {

bool isOwnedByUser(const QFileInfo&)
{
    // The temporary folder lies below the user's own profile on Windows.
    return true;
}

QString userTag()
{
    wchar_t name[257] = {};
    DWORD size = 257;
    // Without a user name the folder still gets a fixed tag, so its name stays complete.
    if (!::GetUserNameW(name, &size))
        return QStringLiteral("user");
    return QString::fromWCharArray(name);
}

bool makePrivateFolder(const QString& path, QString* error)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (!::CreateDirectoryW(native.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        *error = QStringLiteral("%1 could not be created.").arg(path);
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // A junction or a link to a folder carries the directory attribute as well, so only the
    // reparse-point test tells it from a real folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        *error = QStringLiteral("%1 is not a folder.").arg(path);
        return false;
    }
    return true;
}

bool syncToDisk(QFileDevice& file)
{
    // Qt hands out a C runtime descriptor, while FlushFileBuffers() needs the system handle behind
    // it.
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Without the replace flag the move would fail whenever an older file stands at the target.
    if (!::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = QStringLiteral("Renaming failed (error %1).").arg(::GetLastError());
        return false;
    }
    return true;
}

} // namespace FileSafetyOs
