#pragma once

#include <memory>

class COsEnvLogSource;

/** The PC log of the system the program runs on: CWindowsEnvLogSource on Windows,
 *  CLinuxEnvLogSource on Linux. Defined once per operating system. */
std::unique_ptr<COsEnvLogSource> newPcLogSource();
