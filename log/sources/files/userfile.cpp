/*
 * Turns links away explicitly because QFileInfo::exists() follows them; on Unix the owner must
 * equal the effective user id.
 */
#include "log/sources/files/userfile.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

bool isUserFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists())
        return false;
#if defined(Q_OS_UNIX)
    return info.ownerId() == static_cast<uint>(::geteuid());
#else
    return true;
#endif
}
