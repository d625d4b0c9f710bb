/*
 * Picks the help file to open: the archive in the install folder wins, and the HTML page is used
 * only when there is no such archive.
 */
#include "ui/mainwindow/helpviewer.h"

#include "base/core/installlayout.h"

#include <QDir>
#include <QFileInfo>

namespace HelpViewer {

QString helpArchivePath(const QString& installDir)
{
    return QDir::toNativeSeparators(
        QDir(installDir).absoluteFilePath(QStringLiteral("help_en.chm")));
}

QString installedHelpPage()
{
    return InstallLayout::helpPage();
}

QString helpFile(const QString& installDir, const QString& page)
{
    const QString archive = helpArchivePath(installDir);
    // isFile() also turns down a folder of that name.
    if (QFileInfo(archive).isFile())
        return archive;
    return page.isEmpty() || !QFileInfo(page).isFile() ? QString() : QDir::toNativeSeparators(page);
}

} // namespace HelpViewer
