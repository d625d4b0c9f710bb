/*
 * Linux factory: each call builds a new source that the caller owns.
 */
#include "log/sources/pc/pclogsource.h"

#include "log/sources/pc/clinuxenvlogsource.h"

std::unique_ptr<COsEnvLogSource> newPcLogSource()
{
    return std::make_unique<CLinuxEnvLogSource>();
}
