#pragma once

#include <QString>

/** Where the files installed with the program lie. An installed program keeps its data folder
 *  (<prefix>/share/diagnova on Linux) at a fixed place beside its executable's folder: the
 *  help page, the registry stand-in naming the substitute middleware, and the demo set. The
 *  build tree has the help page at the same place; nothing else. */
namespace InstallLayout {

/** The folder of the running executable, known without an application object; empty when the
 *  system cannot tell. */
QString executableFolder();

/** The data folder that belongs to an executable in \a executableFolder; empty when there is
 *  none. */
QString dataFolder(const QString& executableFolder);

/** The running program's data folder; empty when there is none. */
QString programDataFolder();

/** The HTML help page ("help/help_en.html") of the data folder  dataFolder; empty when
 *  absent. */
QString helpPage(const QString& dataFolder = programDataFolder());

} // namespace InstallLayout
