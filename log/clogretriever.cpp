/*
 * By default a request to stop leaves the running retrieval untouched.
 */
#include "log/clogretriever.h"

void CLogRetriever::abortRetrieval()
{
}
