/*
 * Carries out the file-safety steps with POSIX calls, judging ownership by the effective user id.
 * Functions with an error parameter write to it without a null test, so callers must pass a valid
 * pointer.
 */
#include "app/base/filesafety_os.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSafetyOs {

bool isOwnedByUser(const QFileInfo& info)
{
    return info.ownerId() == static_cast<uint>(::geteuid());
}

QString userTag()
{
    return QString::number(::geteuid());
}

bool makePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing name is no failure yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("%1 could not be created: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Whether just made or already there, it must be ours alone: anyone could have put a
    // folder or a link at that name in the shared temporary folder first.
    struct stat st;
    // lstat() describes a link itself, where stat() would describe its target, so a link to a
    // folder fails S_ISDIR here.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("%1 is not a folder.").arg(path);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1 belongs to another user.").arg(path);
        return false;
    }
    // The mask keeps the group and other bits: 0700 gives 0 and passes, 0750 gives 050 and is
    // refused.
    if ((st.st_mode & 077) != 0) {
        *error = QStringLiteral("%1 may be used by other users.").arg(path);
        return false;
    }
    return true;
}

bool syncToDisk(QFileDevice& file)
{
    return ::fsync(file.handle()) == 0;
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace FileSafetyOs
