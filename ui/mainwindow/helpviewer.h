#pragma once

#include <QString>

/** The program's help: the HTML Help file "help_en.chm" in the install folder when there is
 *  one, else the HTML help page installed with the program, opened with the system's viewer
 *  (HTML Help for the former on Windows, the desktop's handler for the file elsewhere). */
namespace HelpViewer {

/** The native path of "help_en.chm" inside \a installDir (the working folder when empty). */
QString helpArchivePath(const QString& installDir);

/** The program's own HTML help page; empty when it is missing. */
QString installedHelpPage();

/** The help file to open: the archive of \a installDir when it exists, else the HTML page
 *  \a page (the installed one when not given); empty when neither exists. */
QString helpFile(const QString& installDir, const QString& page = installedHelpPage());

/** Opens the help file at the native path \a path; false when no viewer took it. */
bool openHelpFile(const QString& path);

} // namespace HelpViewer
