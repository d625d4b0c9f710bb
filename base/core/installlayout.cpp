/*
 * Locates the installed data folder at a fixed path relative to the executable's folder, and the
 * help page inside that folder. An empty string stands for "not found" and passes through the
 * later steps unchanged, so a caller can chain them and test only the last result.
 */
#include "base/core/installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstallLayout {

QString executableFolder()
{
#if defined(Q_OS_LINUX)
    // The kernel's own record of the executable; needed before the application object exists.
    const QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    if (executable.isFile())
        return executable.absolutePath();
#endif
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString dataFolder(const QString& executableFolder)
{
    if (executableFolder.isEmpty())
        return QString();
    // cleanPath folds ".." as text, without following links: "/opt/bin/../share" becomes
    // "/opt/share".
    const QString folder =
        QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(DIAGNOVA_DATA_FROM_BIN)));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString programDataFolder()
{
    return dataFolder(executableFolder());
}

QString helpPage(const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return QString();
    const QString page = QDir(dataFolder).filePath(QStringLiteral("help/help_en.html"));
    return QFileInfo(page).isFile() ? page : QString();
}

} // namespace InstallLayout
