#pragma once

#include "log/sources/pc/cosenvlogsource.h"

/** The PC log of a Windows machine: the seventeen handlers of the operating system, hardware
 *  and installed software sections. */
class CWindowsEnvLogSource : public COsEnvLogSource
{
public:
    CWindowsEnvLogSource();

private:
    static const CTableEntry handlers[];
};
