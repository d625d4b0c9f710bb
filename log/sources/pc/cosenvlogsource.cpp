/*
 * Gives the handler-driven log its translated title and nothing more.
 */
#include "log/sources/pc/cosenvlogsource.h"

COsEnvLogSource::COsEnvLogSource()
    : CItemHandlerLogSource(CProgressReporter::tr("PC log"))
{
}
