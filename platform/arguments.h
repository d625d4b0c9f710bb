#pragma once

#include <string>
#include <vector>

namespace Platform {

/** The program's arguments, the program's name first, as text that keeps them whole: on Linux
 *  the bytes of \a argv as fileNameText keeps them (so a file name that is not UTF-8 names the
 *  same file again), on Windows the wide command line as the system splits it. One
 *  realisation per system: arguments_linux.cpp, arguments_win32.cpp. */
std::vector<std::u16string> programArguments(int argc, char* argv[]);

} // namespace Platform
