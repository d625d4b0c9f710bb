// The exports of the substitute middleware: the functions of its three modules that the
// program calls, plus CONACancel and CONARefreshDeviceList. Every other function of the modules
// is missing on purpose, as in a library of an older version. Each export but the terminates
// and the version queries first plays the fault the fault file names for it (CSimFaults).

#include "substitute/csimmiddleware.h"
#include "substitute/phones/simresults.h"

namespace {

// The exports of all three modules work on this one instance, so they share its fault list and its
// allocations.
CSimMiddleware& sim()
{
    return CSimMiddleware::instance();
}

// The "null" fault: the record keeps its numbers and loses its strings.
void dropString(char16_t*& text)
{
    // The string came from the substitute's own allocations and must go back there. Clearing the
    // caller's pointer afterwards, which is why it is taken by reference, keeps the later free
    // call from releasing the same string twice.
    sim().allocations().release(text);
    text = nullptr;
}

void dropStrings(MwDevice& device)
{
    dropString(device.serialNumber);
    dropString(device.friendlyName);
    dropString(device.model);
    dropString(device.manufacturer);
    // The connection records and their count stay, so media and device IDs can still be read; only
    // their strings go. The pointer is tested in the loop condition because a record may have a
    // count but no array.
    for (std::uint32_t i = 0; device.connections && i < device.connectionCount; ++i) {
        dropString(device.connections[i].mediaName);
        dropString(device.connections[i].address);
    }
}

// The result of \a result, with the strings of \a count records dropped on success under the
// "null" fault.
template <typename Record, typename Drop>
MwResult withoutStrings(MwResult result, const CSimFaults::Fault& fault, Record* records,
                        std::uint32_t count, Drop drop)
{
    // After a failure the records may never have been filled, so they are left alone. The drop
    // function is given by the caller because each record type holds different strings; with count
    // 2, it runs on records[0] and records[1] only.
    if (result == 0 && fault.kind == CSimFaults::NullStrings && records) {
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
    CSimFaults::Fault fault;
    // The pattern of most exports here: a result other than 0 is handed to the caller at once and
    // the real call is not made. With 0 the call goes on, and fault tells the export about kinds
    // it has to play itself. The text must be the export's exact name, since that is what the
    // fault is looked up by.
    if (const MwResult failed = sim().faults().enter("FSAPI_Initialize", fault)) {
        return failed;
    }
    // The table kind tells the shared instance which of the three modules is meant, so each module
    // is initialized and terminated under its own kind.
    return sim().initialize(CSimHandleTable::FileSystem, version);
}

MwResult MW_CALL FSAPI_Terminate(void*)
{
    return sim().terminate(CSimHandleTable::FileSystem);
}

MwResult MW_CALL FSAPI_GetAPIVersion()
{
    return sim().apiVersion(CSimHandleTable::FileSystem);
}

MwResult MW_CALL CONAOpenFS(const char16_t* serialNumber, std::uint32_t* media,
                            MwHandle* fileSystem, std::uint32_t* deviceId)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAOpenFS", fault)) {
        return failed;
    }
    return sim().fileSystem().openFS(serialNumber, media, fileSystem, deviceId);
}

MwResult MW_CALL CONACloseFS(MwHandle fileSystem)
{
    CSimFaults::Fault fault;
    // A played failure returns before closeFS is reached, so the caller must not take the handle
    // as closed.
    if (const MwResult failed = sim().faults().enter("CONACloseFS", fault)) {
        return failed;
    }
    return sim().fileSystem().closeFS(fileSystem);
}

MwResult MW_CALL CONARegisterFSNotifyIF(MwHandle fileSystem, std::uint32_t state,
                                        IFSAPINotify* notify)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONARegisterFSNotifyIF", fault)) {
        // When a fault is returned here the registration is not passed on, whether state asks to
        // add or to remove the notify object.
        return failed;
    }
    return sim().fileSystem().registerFSNotify(fileSystem, state, notify);
}

MwResult MW_CALL CONASetCurrentFolder(MwHandle fileSystem, const char16_t* folder)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONASetCurrentFolder", fault)) {
        return failed;
    }
    return sim().fileSystem().setCurrentFolder(fileSystem, folder);
}

MwResult MW_CALL CONAReadFile(MwHandle fileSystem, MwFileInfo* file, std::uint8_t** data,
                              std::uint32_t, const char16_t* sourceFolder)
{
    CSimFaults::Fault fault;
    // Transfers use enterTransfer and hand two kinds of fault down for readFile to play: Unplug as
    // a flag and Stall as a time. A Stall of 500 ms arrives as (false, 500), an Unplug as (true,
    // 0), and no fault as (false, 0). The unnamed number in the parameter list is ignored.
    if (const MwResult failed = sim().faults().enterTransfer("CONAReadFile", fault)) {
        return failed;
    }
    return sim().fileSystem().readFile(
        fileSystem, file, data, sourceFolder, fault.kind == CSimFaults::Unplug,
        fault.kind == CSimFaults::Stall ? fault.milliseconds : 0);
}

MwResult MW_CALL CONACancel(MwHandle fileSystem)
{
    CSimFaults::Fault fault;
    // Can be made to fail on its own, apart from the transfer it is meant to cancel, because the
    // fault is looked up under this export's name.
    if (const MwResult failed = sim().faults().enter("CONACancel", fault)) {
        return failed;
    }
    return sim().fileSystem().cancel(fileSystem);
}

MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo* file)
{
    CSimFaults::Fault fault;
    // The file record and the file's bytes are released by separate exports, so a caller of
    // CONAReadFile needs both. When a fault is returned, nothing is passed to freeFileInfo and the
    // record still has to be released.
    if (const MwResult failed = sim().faults().enter("CONAFreeFileInfoStructure", fault)) {
        return failed;
    }
    return sim().fileSystem().freeFileInfo(file);
}

MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t* data)
{
    CSimFaults::Fault fault;
    // As with the file record, a played failure leaves the data with the caller, who still has to
    // release it.
    if (const MwResult failed = sim().faults().enter("CONAFreeFileDataMemory", fault)) {
        return failed;
    }
    return sim().fileSystem().freeFileData(data);
}

MwResult MW_CALL CONAInstallApplication(MwHandle fileSystem, std::uint32_t fileCount,
                                        const char16_t** fileNames, std::uint32_t,
                                        const char16_t* sourceFolder, const char16_t* targetFolder)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enterTransfer("CONAInstallApplication", fault)) {
        return failed;
    }
    // Unplug and Stall are handed down as in CONAReadFile, so both transfers play them in the same
    // form. fileCount is the only length given for fileNames; the unnamed number after it is not
    // used.
    return sim().fileSystem().installApplication(
        fileSystem, fileCount, fileNames, sourceFolder, targetFolder,
        fault.kind == CSimFaults::Unplug, fault.kind == CSimFaults::Stall ? fault.milliseconds : 0);
}

// DMAPI

MwResult MW_CALL DMAPI_Initialize(std::int32_t version, void*)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("DMAPI_Initialize", fault)) {
        return failed;
    }
    return sim().initialize(CSimHandleTable::DeviceManagement, version);
}

MwResult MW_CALL DMAPI_Terminate(void*)
{
    // Ends the device module alone; the file system and media modules are terminated by their own
    // exports.
    return sim().terminate(CSimHandleTable::DeviceManagement);
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    return sim().apiVersion(CSimHandleTable::DeviceManagement);
}

MwResult MW_CALL CONAOpenDM(MwHandle* deviceManager)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAOpenDM", fault)) {
        return failed;
    }
    return sim().deviceManager().openDM(deviceManager);
}

MwResult MW_CALL CONACloseDM(MwHandle deviceManager)
{
    CSimFaults::Fault fault;
    // The handle does not reach closeDM when a fault is returned, so a caller may have to close it
    // again.
    if (const MwResult failed = sim().faults().enter("CONACloseDM", fault)) {
        return failed;
    }
    return sim().deviceManager().closeDM(deviceManager);
}

MwResult MW_CALL CONAGetDeviceCount(MwHandle deviceManager, std::uint32_t* count)
{
    CSimFaults::Fault fault;
    // Callers size the array for CONAGetDevices from this count, so a fault here stops them before
    // they ask for any records.
    if (const MwResult failed = sim().faults().enter("CONAGetDeviceCount", fault)) {
        return failed;
    }
    return sim().deviceManager().deviceCount(deviceManager, count);
}

MwResult MW_CALL CONAGetDevices(MwHandle deviceManager, std::uint32_t* count, MwDevice* devices)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAGetDevices", fault)) {
        return failed;
    }
    // The result is stored first so that *count is read after the call has written it. As
    // arguments of one call the two could be evaluated in either order, and the old count could be
    // used. If the call leaves 2 in *count, two records lose their strings.
    const MwResult result = sim().deviceManager().devices(deviceManager, count, devices);
    return withoutStrings(result, fault, devices, count ? *count : 0, dropStrings);
}

MwResult MW_CALL CONAGetDevice(MwHandle deviceManager, const char16_t* serialNumber,
                               MwDevice* device)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAGetDevice", fault)) {
        return failed;
    }
    const MwResult result = sim().deviceManager().device(deviceManager, serialNumber, device);
    // Always one record. A null device is caught inside withoutStrings, so it needs no test here.
    return withoutStrings(result, fault, device, 1, dropStrings);
}

MwResult MW_CALL CONAFreeDeviceStructure(std::uint32_t count, MwDevice* devices)
{
    CSimFaults::Fault fault;
    // A record that went through the null fault arrives here with null strings, while its
    // connection array is still there to be released.
    if (const MwResult failed = sim().faults().enter("CONAFreeDeviceStructure", fault)) {
        return failed;
    }
    return sim().deviceManager().freeDevices(count, devices);
}

MwResult MW_CALL CONARefreshDeviceList(MwHandle deviceManager, std::uint32_t)
{
    CSimFaults::Fault fault;
    // The unnamed number is ignored; every refresh is asked for in the same way.
    if (const MwResult failed = sim().faults().enter("CONARefreshDeviceList", fault)) {
        return failed;
    }
    return sim().deviceManager().refreshDeviceList(deviceManager);
}

MwResult MW_CALL CONARegisterDMNotifyIF(MwHandle deviceManager, std::uint32_t state,
                                        IDMAPIDeviceNotify* notify)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONARegisterDMNotifyIF", fault)) {
        return failed;
    }
    return sim().deviceManager().registerDMNotify(deviceManager, state, notify);
}

MwResult MW_CALL CONAGetDeviceInfo(MwHandle deviceManager, const char16_t* serialNumber,
                                   std::uint32_t kind, MwDeviceInfo** info)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAGetDeviceInfo", fault)) {
        return failed;
    }
    // info points to the caller's pointer, which the call may set, so *info must be read only
    // after the call. The result is therefore kept in a variable first.
    const MwResult result =
        sim().deviceManager().deviceInfo(deviceManager, serialNumber, kind, info);
    return withoutStrings(result, fault, info ? *info : nullptr, 1, [](MwDeviceInfo& record) {
        dropString(record.description);
        dropString(record.softwareVersion);
    });
}

MwResult MW_CALL CONAFreeDeviceInfoStructure(std::uint32_t kind, MwDeviceInfo* info)
{
    CSimFaults::Fault fault;
    // kind goes down with the record because a plain MwDeviceInfo pointer does not say which kind
    // was asked for.
    if (const MwResult failed = sim().faults().enter("CONAFreeDeviceInfoStructure", fault)) {
        return failed;
    }
    return sim().deviceManager().freeDeviceInfo(kind, info);
}

// MCAPI

MwResult MW_CALL MCAPI_Initialize(std::int32_t version, void*)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("MCAPI_Initialize", fault)) {
        return failed;
    }
    return sim().initialize(CSimHandleTable::MediaManagement, version);
}

MwResult MW_CALL MCAPI_Terminate(void*)
{
    return sim().terminate(CSimHandleTable::MediaManagement);
}

MwResult MW_CALL MCAPI_GetAPIVersion()
{
    return sim().apiVersion(CSimHandleTable::MediaManagement);
}

MwResult MW_CALL CONAOpenMM(MwHandle* mediaManager, std::uint32_t)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAOpenMM", fault)) {
        return failed;
    }
    // The unnamed second parameter is ignored, so its value makes no difference to the handle.
    return sim().mediaManager().openMM(mediaManager);
}

MwResult MW_CALL CONACloseMM(MwHandle mediaManager)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONACloseMM", fault)) {
        return failed;
    }
    return sim().mediaManager().closeMM(mediaManager);
}

MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count, MwMedia** media)
{
    CSimFaults::Fault fault;
    if (const MwResult failed = sim().faults().enter("CONAMMGetMedia", fault)) {
        return failed;
    }
    // Here the middleware supplies the array, unlike CONAGetDevices, which fills one that the
    // caller owns. Both out pointers are read after the call and tested for null, so an incomplete
    // call gives its own result and touches no record.
    const MwResult result = sim().mediaManager().media(mediaManager, count, media);
    return withoutStrings(result, fault, media ? *media : nullptr, count ? *count : 0,
                          [](MwMedia& record) { dropString(record.description); });
}

MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media)
{
    CSimFaults::Fault fault;
    // The array goes back to the middleware together with its strings, so count must be the one
    // CONAMMGetMedia returned.
    if (const MwResult failed = sim().faults().enter("CONAMMFreeMediaStructures", fault)) {
        return failed;
    }
    return sim().mediaManager().freeMedia(count, media);
}

// For tests only.
MW_EXPORT std::int32_t DiagnovaSim_OutstandingAllocations()
{
    return sim().outstandingAllocations();
}

MW_EXPORT std::int32_t DiagnovaSim_OpenHandles()
{
    return sim().openHandles();
}

MW_EXPORT std::int32_t DiagnovaSim_FaultsPlayed()
{
    // Lets a test confirm that the fault it set up was really reached.
    return sim().faults().played();
}

} // extern "C"
