#pragma once

#include <QString>

/** Shell folder numbers the program asks for by name. */
constexpr int CsidlCommonAppData = 0x23;

/** The path of the shell folder number \a csidl as it is now, without a trailing separator;
 *  empty when the folder is not set or does not exist. */
QString shellFolderPath(int csidl);
