#pragma once

#include "log/sources/pc/citemhandlerlogsource.h"

/** The PC log: an item-handler log titled "PC log", with no handlers of its own. */
class COsEnvLogSource : public CItemHandlerLogSource
{
public:
    COsEnvLogSource();
};
