#include "clogretriever.h"

void CLogRetriever::abortRetrieval()
{
}
