/*
 * Hands the local path to the desktop as a file URL and returns whether that was accepted.
 */
#include "ui/mainwindow/helpviewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace HelpViewer {

bool openHelpFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace HelpViewer
