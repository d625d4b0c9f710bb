#pragma once

// The item handlers of the PC log's "Operating system" section and the helpers they share.

#include "platform/systemqueries.h"

#include <QString>

class CLogItem;

/** "Windows version": name, edition and build of the running Windows. */
CLogItem* windowsVersionItem();
/** "Windows Service Pack". */
CLogItem* servicePackItem();
/** "Operating system language": the language of the system's user interface. */
CLogItem* osLanguageItem();
/** "Primary user group" of the process. */
CLogItem* primaryUserGroupItem();
/** Section "Windows shell folders" with the path of each of 22 folders. */
CLogItem* shellFoldersItem();
/** Section "Windows locale information" with the user's locale settings. */
CLogItem* localeInfoItem();
/** Section "Environment variables" with a few variables and the "Home directory" check. */
CLogItem* environmentItem();
/** Section "Time zone information", or the item "Time zone information" = "Not available". */
CLogItem* timeZoneItem();

/** The value of the environment variable \a name, or "Not available". */
QString environmentValue(const QString& name);
/** A text item of the locale \a lcid, or "Not available". */
QString localeInfo(Platform::LocaleItem item, std::uint32_t lcid = Platform::LocaleUserDefault);
/** The name of the language of locale \a lcid, or "Unknown". */
QString languageName(std::uint32_t lcid);
/** The display name of the time zone whose registry key is \a keyName, or "Not available". */
QString timeZoneDisplayName(const QString& keyName);
