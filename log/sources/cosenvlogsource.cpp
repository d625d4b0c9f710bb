/*
 * Builds the PC log's source, handing its translated title to the base class.
 */
#include "cosenvlogsource.h"

COsEnvLogSource::COsEnvLogSource()
    : CItemHandlerLogSource(CProgressReporter::tr("PC log"))
{
}
