// A tiny middleware library for the binding's tests. Built three times: without CONAOpenDM
// (STUB_PARTIAL), with a DMAPI_Initialize that fails (STUB_FAILING), and without
// DMAPI_Initialize at all (STUB_NO_INITIALIZE).

#include "device/middleware/api/middlewareapi.h"

extern "C" {

#if !defined(STUB_NO_INITIALIZE)
MwResult MW_CALL DMAPI_Initialize(std::int32_t, void*)
{
#if defined(STUB_FAILING)
    return -42;
#else
    return 0;
#endif
}
#endif

MwResult MW_CALL DMAPI_Terminate(void*)
{
    return 0;
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    return 7;
}

} // extern "C"
