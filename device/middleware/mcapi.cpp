/*
 * Offers the middleware's media management calls as ordinary functions, through mcapiModule() and
 * separate from the file system module. Initialization and termination use the module's own
 * members; the others pass their own type, export name and arguments to forward(). A media manager
 * handle is opened first, used by the media and notification calls, and closed last.
 */
#include "device/middleware/cmiddlewaremodule.h"

// The MCAPI functions of the program: each one forwards to the export of the same name in the
// library currently loaded for the module, looked up anew at every call.

MwResult MW_CALL MCAPI_Initialize(std::int32_t version, void* reserved)
{
    return mcapiModule().initialize(version, reserved);
}

MwResult MW_CALL MCAPI_Terminate(void* reserved)
{
    return mcapiModule().terminate(reserved);
}

MwResult MW_CALL MCAPI_GetAPIVersion()
{
    return mcapiModule().forward<decltype(&MCAPI_GetAPIVersion)>("MCAPI_GetAPIVersion");
}

// The handle comes back through mediaManager; the later calls take it by value.
MwResult MW_CALL CONAOpenMM(MwHandle* mediaManager, std::uint32_t options)
{
    return mcapiModule().forward<decltype(&CONAOpenMM)>("CONAOpenMM", mediaManager, options);
}

MwResult MW_CALL CONACloseMM(MwHandle mediaManager)
{
    return mcapiModule().forward<decltype(&CONACloseMM)>("CONACloseMM", mediaManager);
}

// The library supplies the array and its length; both go back together through
// CONAMMFreeMediaStructures.
MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count, MwMedia** media)
{
    return mcapiModule().forward<decltype(&CONAMMGetMedia)>("CONAMMGetMedia", mediaManager, count,
                                                            media);
}

MwResult MW_CALL CONAMMSetMedia(MwHandle mediaManager, MwMedia* media)
{
    return mcapiModule().forward<decltype(&CONAMMSetMedia)>("CONAMMSetMedia", mediaManager, media);
}

// The callback reaches the library as it is, so it must stay callable while registered.
MwResult MW_CALL CONARegisterMMNotifyCallback(MwHandle mediaManager, std::uint32_t state,
                                              MwMediaNotifyCallback callback)
{
    return mcapiModule().forward<decltype(&CONARegisterMMNotifyCallback)>(
        "CONARegisterMMNotifyCallback", mediaManager, state, callback);
}

MwResult MW_CALL CONARegisterMCNotifyIF(MwHandle mediaManager, std::uint32_t state,
                                        IMCAPIMediaNotify* notify)
{
    return mcapiModule().forward<decltype(&CONARegisterMCNotifyIF)>("CONARegisterMCNotifyIF",
                                                                    mediaManager, state, notify);
}

// count must be the one received with media, since the pointer alone does not tell the array's
// length.
MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media)
{
    return mcapiModule().forward<decltype(&CONAMMFreeMediaStructures)>("CONAMMFreeMediaStructures",
                                                                       count, media);
}
