#pragma once

#include <QString>

/** What an installed program runs on when neither the environment nor the system names
 *  anything else: the substitute middleware and the demo set installed in its data folder
 *  (InstallLayout). Applied once at start, on the main thread, before the application object
 *  and any thread exist, since it sets the process's environment. */
namespace InstalledDefaults {

/** Which phones the program talks to: the phone library (real phones), the substitute's demo
 *  phones, or whatever the environment and the system name (Default). */
enum class Middleware
{
    Default,
    Phones,
    Demo
};

/** "phones" or "demo" (the values of --middleware and of the setting "middleware"); Default
 *  for anything else, with \a valid false unless \a text is empty. */
Middleware middlewareFrom(const QString& text, bool* valid = nullptr);

/** The registry stand-in of the phone library installed beside \a dataFolder (by its own
 *  package: share/diagnova-phones/registry.ini), or of the phone library of the build tree;
 *  empty when there is none. */
QString phoneLibraryRegistry(const QString& dataFolder);

/** The registry stand-in that names a library: with \a choice Phones the phone library's
 *  (phoneLibraryRegistry), with Demo the substitute's "registry.ini" of \a dataFolder; these
 *  two win over the environment. With Default: DIAGNOVA_REGISTRY_FILE, else the system file
 *  /etc/diagnova/registry.ini, else the phone library's when it is installed, else the
 *  substitute's.
 *  The user's phones folder of the substitute, when DIAGNOVA_SIM_PHONES is not set and the
 *  folder does not exist yet, becomes a copy of the demo phones (so that plugging and
 *  installing change the copy). The demo's suite files stand for the common application data
 *  folder unless DIAGNOVA_COMMON_APPDATA is set or the suite's folders exist there; the demo
 *  phones and suite files only when the substitute is chosen. Without a data folder (the build
 *  tree) only an explicit choice changes anything. */
void apply(const QString& dataFolder, Middleware choice = Middleware::Default);

/** Copies the folder tree \a source (folders and regular files only, hidden ones too, at most
 *  1024 entries and 64 MiB) to \a target, which must not exist: into a new folder
 *  beside it, renamed to \a target when complete. False, with nothing at \a target, on any
 *  failure. */
bool copyTree(const QString& source, const QString& target);

} // namespace InstalledDefaults
