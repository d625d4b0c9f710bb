#pragma once

#include "log/sources/pc/cosenvlogsource.h"

/** The PC log of a Linux machine: what the system's files, udev, the package database and
 *  BlueZ say of the operating system, the hardware with the phones on the bus, and the
 *  software the program and the phones need, in the sections of the Windows log. */
class CLinuxEnvLogSource : public COsEnvLogSource
{
public:
    CLinuxEnvLogSource();

private:
    static const CTableEntry handlers[];
};
