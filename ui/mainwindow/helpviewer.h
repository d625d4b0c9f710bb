#pragma once

#include <QString>

/** Opens the program's help file with the system's viewer: HTML Help on Windows, the desktop's
 *  handler for the file elsewhere. */
namespace HelpViewer {

/** Opens the help file at the native path \a path; false when no viewer took it. */
bool openHelpFile(const QString& path);

} // namespace HelpViewer
