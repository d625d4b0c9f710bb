/*
 * Windows factory with the same signature, so linking both definitions would clash.
 */
#include "log/sources/pc/pclogsource.h"

#include "log/sources/pc/cwindowsenvlogsource.h"

std::unique_ptr<COsEnvLogSource> newPcLogSource()
{
    return std::make_unique<CWindowsEnvLogSource>();
}
