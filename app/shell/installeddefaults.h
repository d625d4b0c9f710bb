#pragma once

#include <QString>

/** What an installed program runs on when neither the environment nor the system names
 *  anything else: the substitute middleware and the demo set installed in its data folder
 *  (InstallLayout). Applied once at start, on the main thread, before the application object
 *  and any thread exist, since it sets the process's environment. */
namespace InstalledDefaults {

/** The registry stand-in "registry.ini" of \a dataFolder, which names the installed library,
 *  unless DIAGNOVA_REGISTRY_FILE is set or the system file /etc/diagnova/registry.ini exists.
 *  The user's phones folder of the substitute, when DIAGNOVA_SIM_PHONES is not set and the
 *  folder does not exist yet, becomes a copy of the demo phones (so that plugging and
 *  installing change the copy). The demo's suite files stand for the common application data
 *  folder unless DIAGNOVA_COMMON_APPDATA is set or the suite's folders exist there. Nothing
 *  happens without a data folder (the build tree). */
void apply(const QString& dataFolder);

/** Copies the folder tree \a source (folders and regular files only, hidden ones too, at most
 *  1024 entries and 64 MiB) to \a target, which must not exist: into a new folder
 *  beside it, renamed to \a target when complete. False, with nothing at \a target, on any
 *  failure. */
bool copyTree(const QString& source, const QString& target);

} // namespace InstalledDefaults
