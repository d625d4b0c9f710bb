#pragma once

// The item handlers of the "Operating system" section of a Linux PC's log. Each reads the
// system that CSystemRoot::current() names, and the process's environment.

class CLogItem;

/** "Distribution": the system's name and version from os-release. */
CLogItem* distributionItem();
/** "Kernel": the kernel's name and release. */
CLogItem* kernelItem();
/** "Architecture": the machine the kernel runs on ("x86_64"). */
CLogItem* architectureItem();
/** "Desktop": the desktop environments of the session (XDG_CURRENT_DESKTOP). */
CLogItem* desktopItem();
/** "Session type": X11, Wayland or a text console. */
CLogItem* sessionTypeItem();
/** "User interface language": the locale of the program's messages. */
CLogItem* uiLanguageItem();
/** "User name" of the process. */
CLogItem* userNameItem();
/** "Host name" of the machine. */
CLogItem* hostNameItem();
/** "Primary user group" of the process. */
CLogItem* linuxPrimaryGroupItem();
/** "Groups": every group of the process, which decide its access to devices. */
CLogItem* groupsItem();
/** Section "Locale settings": the locale of each category and the formats they give. */
CLogItem* localeSettingsItem();
/** Section "Time zone information": name, offset from UTC and daylight saving time. */
CLogItem* linuxTimeZoneItem();
/** Section "User folders": the XDG user folders, each with whether it exists. */
CLogItem* userFoldersItem();
/** Section "Environment variables" that the program depends on, with the home folder check. */
CLogItem* linuxEnvironmentItem();
