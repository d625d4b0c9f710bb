#pragma once

#include <QString>

/** The program's name: the framework's application name, the main window's title and the
 *  default title of every dialog. */
extern const QString APPLICATION_NAME;

/** Identity and settings keys of the program. */
namespace AppIdentity {

/** Organisation under which the per-user settings are kept. */
QString organisationName();
/** The maker's web domain (used by the framework on platforms that key settings by domain). */
QString organisationDomain();

/** Settings keys: the only values the program keeps per user. */
inline constexpr char firstTimeRunKey[] = "firstTimeRun";
inline constexpr char deviceIconDirKey[] = "deviceIconDir";
inline constexpr char installDirKey[] = "installDir";
/** Which phones to talk to when the command line does not say: "phones" or "demo". */
inline constexpr char middlewareKey[] = "middleware";

/** The command-line switch that forces the first-time-run wizard. */
inline constexpr char firstTimeRunSwitch[] = "-firsttimerun";

/** Sets the organisation and application names; call before the application object exists. */
void applyIdentity();

/** The largest settings file read; the program keeps a few short values. */
inline constexpr qint64 MaxSettingsFileSize = 1024 * 1024;

/** Looks at the files the settings store will read (and the lock file beside the user's own)
 *  before anything reads them, since the store opens them without a check: a FIFO there
 *  (or a link to one) would hold the start for ever, a device or a huge file would be read
 *  without end. When one is anything but a regular file of at most MaxSettingsFileSize
 *  bytes, the settings of this run are kept in the user's private temporary folder instead,
 *  and the returned message (one line, translated) says so; empty when all is well. Call once
 *  the application object and its translation exist, before the first QSettings. */
QString keepSettingsReadable();

} // namespace AppIdentity

/** True when the first argument is exactly "-firsttimerun"; otherwise the stored
 *  "firstTimeRun" setting (false when absent). With the switch the setting is not read. */
bool isFirstTimeRun(int argc, char* argv[]);
