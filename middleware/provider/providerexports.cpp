// The exports of a middleware library made with the provider: the functions of its three
// modules that the program calls, plus CONACancel and CONARefreshDeviceList. Every other
// function of the modules is missing on purpose, as in a library of an older version. Each
// export but the terminates and the version queries first plays the fault the fault file names
// for it (CProviderFaults). Compiled into each such library (add_middleware_library), so that
// the exports are the library's own.

#include "middleware/provider/cmiddlewareprovider.h"
#include "middleware/provider/providerresults.h"

namespace {

// The exports share the one object that instance() returns, so a handle opened through one of them
// is known to the others.
CMiddlewareProvider& provider()
{
    return CMiddlewareProvider::instance();
}

// The "null" fault: the record keeps its numbers and loses its strings.
void dropString(char16_t*& text)
{
    // Released here because the caller, left with a null pointer, can no longer hand the string
    // back to be freed.
    provider().allocations().release(text);
    text = nullptr;
}

void dropStrings(MwDevice& device)
{
    dropString(device.serialNumber);
    dropString(device.friendlyName);
    dropString(device.model);
    dropString(device.manufacturer);
    // The connection array and its count stay as they are, so the record can still be walked and
    // freed as usual. A null array is skipped whatever its count says.
    for (std::uint32_t i = 0; device.connections && i < device.connectionCount; ++i) {
        dropString(device.connections[i].mediaName);
        dropString(device.connections[i].address);
    }
}

// The result of \a result, with the strings of \a count records dropped on success under the
// "null" fault.
template <typename Record, typename Drop>
MwResult withoutStrings(MwResult result, const CProviderFaults::Fault& fault, Record* records,
                        std::uint32_t count, Drop drop)
{
    // After a failure the records may never have been filled, and releasing their pointers would
    // act on whatever the caller's memory held. The records are also left alone under any other
    // kind of fault.
    if (result == 0 && fault.kind == CProviderFaults::NullStrings && records) {
        for (std::uint32_t i = 0; i < count; ++i) {
            drop(records[i]);
        }
    }
    return result;
}

} // namespace

extern "C" {

// FSAPI

MwResult MW_CALL FSAPI_Initialize(std::int32_t version, void*)
{
    CProviderFaults::Fault fault;
    // A result other than 0 is the played answer and ends the call before the provider is asked,
    // so an initialise that fails here adds no user.
    if (const MwResult failed = provider().faults().enter("FSAPI_Initialize", fault)) {
        return failed;
    }
    return provider().initialize(CProviderHandleTable::FileSystem, version);
}

MwResult MW_CALL FSAPI_Terminate(void*)
{
    // No fault is looked up, so a played failure cannot keep the provider from seeing the
    // terminate.
    return provider().terminate(CProviderHandleTable::FileSystem);
}

MwResult MW_CALL FSAPI_GetAPIVersion()
{
    // The version comes back in the same type as the error codes, so a caller has to tell the two
    // apart by value.
    return provider().apiVersion(CProviderHandleTable::FileSystem);
}

MwResult MW_CALL CONAOpenFS(const char16_t* serialNumber, std::uint32_t* media,
                            MwHandle* fileSystem, std::uint32_t* deviceId)
{
    CProviderFaults::Fault fault;
    // A failure played here returns before any output is written; the caller's handle, media and
    // device ID keep what they held.
    if (const MwResult failed = provider().faults().enter("CONAOpenFS", fault)) {
        return failed;
    }
    return provider().fileSystem().openFS(serialNumber, media, fileSystem, deviceId);
}

MwResult MW_CALL CONACloseFS(MwHandle fileSystem)
{
    CProviderFaults::Fault fault;
    // When this fails the module has not been asked, so the handle stays open and still counts as
    // such.
    if (const MwResult failed = provider().faults().enter("CONACloseFS", fault)) {
        return failed;
    }
    return provider().fileSystem().closeFS(fileSystem);
}

MwResult MW_CALL CONARegisterFSNotifyIF(MwHandle fileSystem, std::uint32_t state,
                                        IFSAPINotify* notify)
{
    CProviderFaults::Fault fault;
    // On a played failure the registration stays as it was. After a failed unregister the earlier
    // interface can therefore still be called, and the caller must keep it alive.
    if (const MwResult failed = provider().faults().enter("CONARegisterFSNotifyIF", fault)) {
        return failed;
    }
    return provider().fileSystem().registerFSNotify(fileSystem, state, notify);
}

MwResult MW_CALL CONASetCurrentFolder(MwHandle fileSystem, const char16_t* folder)
{
    CProviderFaults::Fault fault;
    // A played failure leaves the handle's current folder unchanged, so later calls that rely on
    // it still use the previous one.
    if (const MwResult failed = provider().faults().enter("CONASetCurrentFolder", fault)) {
        return failed;
    }
    return provider().fileSystem().setCurrentFolder(fileSystem, folder);
}

MwResult MW_CALL CONAReadFile(MwHandle fileSystem, MwFileInfo* file, std::uint8_t** data,
                              std::uint32_t, const char16_t* sourceFolder)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAReadFile", fault)) {
        return failed;
    }
    // Unplug does not fail in enter(): the read really begins and the module plays the loss once
    // progress has passed 0. The unnamed size argument is not used.
    return provider().fileSystem().readFile(fileSystem, file, data, sourceFolder,
                                            fault.kind == CProviderFaults::Unplug);
}

MwResult MW_CALL CONACancel(MwHandle fileSystem)
{
    CProviderFaults::Fault fault;
    // With a failure played here the cancel never reaches the operation, which runs on as if
    // nobody had asked.
    if (const MwResult failed = provider().faults().enter("CONACancel", fault)) {
        return failed;
    }
    return provider().fileSystem().cancel(fileSystem);
}

MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo* file)
{
    CProviderFaults::Fault fault;
    // A played failure frees nothing; the structure still belongs to the caller, who can pass it
    // in again.
    if (const MwResult failed = provider().faults().enter("CONAFreeFileInfoStructure", fault)) {
        return failed;
    }
    return provider().fileSystem().freeFileInfo(file);
}

MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t* data)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAFreeFileDataMemory", fault)) {
        return failed;
    }
    // Takes the data pointer that CONAReadFile gave out. The file information from the same read
    // is freed by its own call, so a complete clean-up needs both.
    return provider().fileSystem().freeFileData(data);
}

MwResult MW_CALL CONAInstallApplication(MwHandle fileSystem, std::uint32_t fileCount,
                                        const char16_t** fileNames, std::uint32_t,
                                        const char16_t* sourceFolder, const char16_t* targetFolder)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAInstallApplication", fault)) {
        return failed;
    }
    // As with reading, an unplug is handed down and played in the middle of the installation. The
    // number of names comes from fileCount; the unnamed argument after the names is ignored.
    return provider().fileSystem().installApplication(fileSystem, fileCount, fileNames,
                                                      sourceFolder, targetFolder,
                                                      fault.kind == CProviderFaults::Unplug);
}

// DMAPI

MwResult MW_CALL DMAPI_Initialize(std::int32_t version, void*)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("DMAPI_Initialize", fault)) {
        return failed;
    }
    // Each module is initialised on its own: a FileSystem user does not make the DeviceManagement
    // calls usable, since the handle table counts users by module.
    return provider().initialize(CProviderHandleTable::DeviceManagement, version);
}

MwResult MW_CALL DMAPI_Terminate(void*)
{
    return provider().terminate(CProviderHandleTable::DeviceManagement);
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    return provider().apiVersion(CProviderHandleTable::DeviceManagement);
}

MwResult MW_CALL CONAOpenDM(MwHandle* deviceManager)
{
    CProviderFaults::Fault fault;
    // A played failure gives out no handle, so there is nothing for the caller to close.
    if (const MwResult failed = provider().faults().enter("CONAOpenDM", fault)) {
        return failed;
    }
    return provider().deviceManager().openDM(deviceManager);
}

MwResult MW_CALL CONACloseDM(MwHandle deviceManager)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONACloseDM", fault)) {
        return failed;
    }
    return provider().deviceManager().closeDM(deviceManager);
}

MwResult MW_CALL CONAGetDeviceCount(MwHandle deviceManager, std::uint32_t* count)
{
    CProviderFaults::Fault fault;
    // The count is not written on a played failure, so the caller must look at the result before
    // using it.
    if (const MwResult failed = provider().faults().enter("CONAGetDeviceCount", fault)) {
        return failed;
    }
    return provider().deviceManager().deviceCount(deviceManager, count);
}

MwResult MW_CALL CONAGetDevices(MwHandle deviceManager, std::uint32_t* count, MwDevice* devices)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAGetDevices", fault)) {
        return failed;
    }
    const MwResult result = provider().deviceManager().devices(deviceManager, count, devices);
    // The count is read after the call, so it covers the records the module reports as filled. The
    // null check is needed because this argument is worked out even when the call has failed.
    return withoutStrings(result, fault, devices, count ? *count : 0, dropStrings);
}

MwResult MW_CALL CONAGetDevice(MwHandle deviceManager, const char16_t* serialNumber,
                               MwDevice* device)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAGetDevice", fault)) {
        return failed;
    }
    const MwResult result = provider().deviceManager().device(deviceManager, serialNumber, device);
    // The caller's single record is treated as an array of one. A null device needs no check here,
    // because withoutStrings() skips null records.
    return withoutStrings(result, fault, device, 1, dropStrings);
}

MwResult MW_CALL CONAFreeDeviceStructure(std::uint32_t count, MwDevice* devices)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAFreeDeviceStructure", fault)) {
        return failed;
    }
    // Records that lost their strings under the "null" fault come back through here too, with null
    // strings and their connection arrays still in place.
    return provider().deviceManager().freeDevices(count, devices);
}

MwResult MW_CALL CONARefreshDeviceList(MwHandle deviceManager, std::uint32_t)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONARefreshDeviceList", fault)) {
        return failed;
    }
    // Only the handle is passed on; the unnamed option has no effect.
    return provider().deviceManager().refreshDeviceList(deviceManager);
}

MwResult MW_CALL CONARegisterDMNotifyIF(MwHandle deviceManager, std::uint32_t state,
                                        IDMAPIDeviceNotify* notify)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONARegisterDMNotifyIF", fault)) {
        return failed;
    }
    // The state and the interface go on unchecked; what a pair of them means is settled in the
    // device manager, not at the export.
    return provider().deviceManager().registerDMNotify(deviceManager, state, notify);
}

MwResult MW_CALL CONAGetDeviceInfo(MwHandle deviceManager, const char16_t* serialNumber,
                                   std::uint32_t kind, MwDeviceInfo** info)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAGetDeviceInfo", fault)) {
        return failed;
    }
    const MwResult result =
        provider().deviceManager().deviceInfo(deviceManager, serialNumber, kind, info);
    // The module allocates this record itself, so its address is read from info only after the
    // call. The count is fixed at 1, and a null record is skipped.
    return withoutStrings(result, fault, info ? *info : nullptr, 1, [](MwDeviceInfo& record) {
        dropString(record.description);
        dropString(record.softwareVersion);
    });
}

MwResult MW_CALL CONAFreeDeviceInfoStructure(std::uint32_t kind, MwDeviceInfo* info)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAFreeDeviceInfoStructure", fault)) {
        return failed;
    }
    // The kind goes along with the pointer and should be the one the record was asked for with.
    return provider().deviceManager().freeDeviceInfo(kind, info);
}

// MCAPI

MwResult MW_CALL MCAPI_Initialize(std::int32_t version, void*)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("MCAPI_Initialize", fault)) {
        return failed;
    }
    // A fault named for this export touches this module alone; the other two initialises are
    // looked up under their own names.
    return provider().initialize(CProviderHandleTable::MediaManagement, version);
}

MwResult MW_CALL MCAPI_Terminate(void*)
{
    return provider().terminate(CProviderHandleTable::MediaManagement);
}

MwResult MW_CALL MCAPI_GetAPIVersion()
{
    return provider().apiVersion(CProviderHandleTable::MediaManagement);
}

MwResult MW_CALL CONAOpenMM(MwHandle* mediaManager, std::uint32_t)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAOpenMM", fault)) {
        return failed;
    }
    // The unnamed second argument is ignored. The handle comes from the sequence shared by the
    // modules, so its number need not be 1 even for the first media handle.
    return provider().mediaManager().openMM(mediaManager);
}

MwResult MW_CALL CONACloseMM(MwHandle mediaManager)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONACloseMM", fault)) {
        return failed;
    }
    // Closing a handle does not free media records fetched with it; they stay with the caller
    // until CONAMMFreeMediaStructures.
    return provider().mediaManager().closeMM(mediaManager);
}

MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count, MwMedia** media)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAMMGetMedia", fault)) {
        return failed;
    }
    const MwResult result = provider().mediaManager().media(mediaManager, count, media);
    // Both outputs are read after the call, when the module has set them. With no media the array
    // is null and the count 0, so nothing is dropped. Otherwise each record loses its description
    // and keeps its ID, type and state.
    return withoutStrings(result, fault, media ? *media : nullptr, count ? *count : 0,
                          [](MwMedia& record) { dropString(record.description); });
}

MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media)
{
    CProviderFaults::Fault fault;
    if (const MwResult failed = provider().faults().enter("CONAMMFreeMediaStructures", fault)) {
        return failed;
    }
    // Takes the count and array from CONAMMGetMedia together; descriptions dropped by the "null"
    // fault are null by then.
    return provider().mediaManager().freeMedia(count, media);
}

// Which library this is: "diagnova-phones 1.0.0", "ZezaDEZ 1.0.0".
MW_EXPORT const char* DiagnovaProvider_Version()
{
    // Comes from a macro and not from the provider, so asking for the version neither needs an
    // initialise nor plays a fault.
    return DIAGNOVA_MW_LIBRARY_VERSION;
}

// For tests: what the library holds for its callers now.
MW_EXPORT std::int32_t DiagnovaProvider_OutstandingAllocations()
{
    // Asked without going through enter(), so a fault file cannot distort what a test measures. A
    // non-zero number after a test has freed everything points to memory still held.
    return provider().outstandingAllocations();
}

MW_EXPORT std::int32_t DiagnovaProvider_OpenHandles()
{
    // Handles are separate from allocations: closing them all does not bring the number of
    // outstanding allocations down.
    return provider().openHandles();
}

MW_EXPORT std::int32_t DiagnovaProvider_FaultsPlayed()
{
    // Reading the number does not count as a call that can play a fault, so a test can ask
    // repeatedly without changing it.
    return provider().faults().played();
}

} // extern "C"
