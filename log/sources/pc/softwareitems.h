#pragma once

// The item handlers of the PC log's "Installed software" section and the helpers they share.

#include <QString>

class CLogItem;

/** Section "Trovane Syncora" with version and language, or null when the suite is not
 *  installed. */
CLogItem* syncoraItem();
/** Section "Trovane Syncora Enterprise Edition", or null. */
CLogItem* syncoraEnterpriseItem();
/** "Tethra version": the installed connectivity middleware. */
CLogItem* tethraVersionItem();
/** "Wirelet version": the installed cable driver. */
CLogItem* wireletVersionItem();
/** Section "Trovane Syncora files" with the suite's log files from the temporary folder (the
 *  permissions log, when the temporary folder has none, from the current folder), or null
 *  when there is none. Only the user's own files that are no links are read. */
CLogItem* syncoraFilesItem();

/** The "DisplayVersion" of the first uninstall entry whose "DisplayName" is exactly
 *  \a displayName, or an empty string. */
QString uninstallDisplayVersion(const QString& displayName);
/** The name of the language recorded in the uninstall key \a keyName, or an empty string. */
QString uninstallLanguageName(const QString& keyName);
/** The native path of \a path, a rule, and the file's text (or why it cannot be shown). */
QString fileDump(const QString& path);
