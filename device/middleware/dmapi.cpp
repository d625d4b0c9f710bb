/*
 * Gives the program the device-management calls under the middleware's own names. Initialise and
 * terminate go through the module's user count, which decides when the library is loaded and
 * released. The others go through forward(), which counts the call in flight and returns the
 * library's own result. While no library is loaded they return MwErrorNotLoaded, and an export the
 * library lacks gives MwErrorFunctionNotFound.
 */
#include "device/middleware/cmiddlewaremodule.h"

// The DMAPI functions of the program: each one forwards to the export of the same name in the
// library currently loaded for the module, looked up anew at every call.

MwResult MW_CALL DMAPI_Initialize(std::int32_t version, void* reserved)
{
    // Only a call that finds no library loaded passes its version on. A later one just adds a user
    // and returns MwOk, so its version and reserved pointer are ignored.
    return dmapiModule().initialize(version, reserved);
}

MwResult MW_CALL DMAPI_Terminate(void* reserved)
{
    // With two users the first call takes the count from 2 to 1 and leaves the library alone; the
    // second takes it to 0 and releases it. With no users the result is MwErrorNotLoaded.
    return dmapiModule().terminate(reserved);
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    // The decltype takes the pointer type from this function's own declaration, so the cast
    // follows any change to the signature. The string is not checked by the compiler and must
    // match the export exactly.
    return dmapiModule().forward<decltype(&DMAPI_GetAPIVersion)>("DMAPI_GetAPIVersion");
}

MwResult MW_CALL CONAOpenDM(MwHandle* deviceManager)
{
    // When the library or the export is missing, forward() returns before any call, so the
    // caller's handle variable keeps its old value.
    return dmapiModule().forward<decltype(&CONAOpenDM)>("CONAOpenDM", deviceManager);
}

MwResult MW_CALL CONACloseDM(MwHandle deviceManager)
{
    return dmapiModule().forward<decltype(&CONACloseDM)>("CONACloseDM", deviceManager);
}

MwResult MW_CALL CONASetDeviceListOption(MwHandle deviceManager, std::uint32_t option,
                                         const char16_t* value)
{
    return dmapiModule().forward<decltype(&CONASetDeviceListOption)>("CONASetDeviceListOption",
                                                                     deviceManager, option, value);
}

MwResult MW_CALL CONAGetDeviceCount(MwHandle deviceManager, std::uint32_t* count)
{
    return dmapiModule().forward<decltype(&CONAGetDeviceCount)>("CONAGetDeviceCount", deviceManager,
                                                                count);
}

MwResult MW_CALL CONAGetDevices(MwHandle deviceManager, std::uint32_t* count, MwDevice* devices)
{
    return dmapiModule().forward<decltype(&CONAGetDevices)>("CONAGetDevices", deviceManager, count,
                                                            devices);
}

MwResult MW_CALL CONAGetDevice(MwHandle deviceManager, const char16_t* serialNumber,
                               MwDevice* device)
{
    // CDeviceRecord makes this call under a CModuleHold, so the query and the later free reach the
    // same library.
    return dmapiModule().forward<decltype(&CONAGetDevice)>("CONAGetDevice", deviceManager,
                                                           serialNumber, device);
}

MwResult MW_CALL CONAFreeDeviceStructure(std::uint32_t count, MwDevice* devices)
{
    // Without a hold spanning query and free, a reload in between would send this call to a
    // library that did not fill the records.
    return dmapiModule().forward<decltype(&CONAFreeDeviceStructure)>("CONAFreeDeviceStructure",
                                                                     count, devices);
}

MwResult MW_CALL CONARefreshDeviceList(MwHandle deviceManager, std::uint32_t options)
{
    return dmapiModule().forward<decltype(&CONARefreshDeviceList)>("CONARefreshDeviceList",
                                                                   deviceManager, options);
}

MwResult MW_CALL CONARenameFriendlyName(MwHandle deviceManager, const char16_t* serialNumber,
                                        const char16_t* friendlyName)
{
    return dmapiModule().forward<decltype(&CONARenameFriendlyName)>(
        "CONARenameFriendlyName", deviceManager, serialNumber, friendlyName);
}

MwResult MW_CALL CONARegisterNotifyCallback(MwHandle deviceManager, std::uint32_t state,
                                            MwDeviceNotifyCallback callback)
{
    // The in-flight count covers the registration call only, not the time the callback stays
    // registered.
    return dmapiModule().forward<decltype(&CONARegisterNotifyCallback)>(
        "CONARegisterNotifyCallback", deviceManager, state, callback);
}

MwResult MW_CALL CONARegisterDMNotifyIF(MwHandle deviceManager, std::uint32_t state,
                                        IDMAPIDeviceNotify* notify)
{
    return dmapiModule().forward<decltype(&CONARegisterDMNotifyIF)>("CONARegisterDMNotifyIF",
                                                                    deviceManager, state, notify);
}

MwResult MW_CALL CONASearchDevices(MwHandle deviceManager, std::uint32_t media,
                                   std::uint32_t timeoutMs, std::uint32_t* count,
                                   MwFoundDevice** devices, void* reserved)
{
    // The search counts as in flight until it returns. One that blocks for longer than
    // ReleaseWaitMs, 3000 ms, makes a release that started with it give up and leave the library
    // loaded.
    return dmapiModule().forward<decltype(&CONASearchDevices)>(
        "CONASearchDevices", deviceManager, media, timeoutMs, count, devices, reserved);
}

MwResult MW_CALL CONAFreeConnectionInfoStructures(std::uint32_t count, MwFoundDevice* devices)
{
    // Takes the array pointer itself, where the search took the address of that pointer.
    return dmapiModule().forward<decltype(&CONAFreeConnectionInfoStructures)>(
        "CONAFreeConnectionInfoStructures", count, devices);
}

MwResult MW_CALL CONAChangeDeviceTrustedState(MwHandle deviceManager, std::uint32_t newState,
                                              const char16_t* address, const char16_t* passcode,
                                              const char16_t* name)
{
    return dmapiModule().forward<decltype(&CONAChangeDeviceTrustedState)>(
        "CONAChangeDeviceTrustedState", deviceManager, newState, address, passcode, name);
}

MwResult MW_CALL CONAGetDeviceInfo(MwHandle deviceManager, const char16_t* serialNumber,
                                   std::uint32_t kind, MwDeviceInfo** info)
{
    // The library hands back a pointer through info; CDeviceRecord frees it with the same kind it
    // asked for.
    return dmapiModule().forward<decltype(&CONAGetDeviceInfo)>("CONAGetDeviceInfo", deviceManager,
                                                               serialNumber, kind, info);
}

MwResult MW_CALL CONAFreeDeviceInfoStructure(std::uint32_t kind, MwDeviceInfo* info)
{
    return dmapiModule().forward<decltype(&CONAFreeDeviceInfoStructure)>(
        "CONAFreeDeviceInfoStructure", kind, info);
}
