// The exports of the substitute middleware: the functions of its three modules that the
// program calls, plus CONACancel and CONARefreshDeviceList. Every other function of the modules
// is missing on purpose, as in a library of an older version.

#include "substitute/csimmiddleware.h"
#include "substitute/phones/simresults.h"

namespace {

CSimMiddleware& sim()
{
    return CSimMiddleware::instance();
}

} // namespace

extern "C" {

// FSAPI

MwResult MW_CALL FSAPI_Initialize(std::int32_t version, void*)
{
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
    return sim().fileSystem().openFS(serialNumber, media, fileSystem, deviceId);
}

MwResult MW_CALL CONACloseFS(MwHandle fileSystem)
{
    return sim().fileSystem().closeFS(fileSystem);
}

MwResult MW_CALL CONARegisterFSNotifyIF(MwHandle fileSystem, std::uint32_t state,
                                        IFSAPINotify* notify)
{
    return sim().fileSystem().registerFSNotify(fileSystem, state, notify);
}

MwResult MW_CALL CONASetCurrentFolder(MwHandle fileSystem, const char16_t* folder)
{
    return sim().fileSystem().setCurrentFolder(fileSystem, folder);
}

MwResult MW_CALL CONAReadFile(MwHandle fileSystem, MwFileInfo* file, std::uint8_t** data,
                              std::uint32_t, const char16_t* sourceFolder)
{
    return sim().fileSystem().readFile(fileSystem, file, data, sourceFolder);
}

MwResult MW_CALL CONACancel(MwHandle fileSystem)
{
    return sim().fileSystem().cancel(fileSystem);
}

MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo* file)
{
    return sim().fileSystem().freeFileInfo(file);
}

MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t* data)
{
    return sim().fileSystem().freeFileData(data);
}

MwResult MW_CALL CONAInstallApplication(MwHandle fileSystem, std::uint32_t fileCount,
                                        const char16_t** fileNames, std::uint32_t,
                                        const char16_t* sourceFolder, const char16_t* targetFolder)
{
    return sim().fileSystem().installApplication(fileSystem, fileCount, fileNames, sourceFolder,
                                                 targetFolder);
}

// DMAPI

MwResult MW_CALL DMAPI_Initialize(std::int32_t version, void*)
{
    return sim().initialize(CSimHandleTable::DeviceManagement, version);
}

MwResult MW_CALL DMAPI_Terminate(void*)
{
    return sim().terminate(CSimHandleTable::DeviceManagement);
}

MwResult MW_CALL DMAPI_GetAPIVersion()
{
    return sim().apiVersion(CSimHandleTable::DeviceManagement);
}

MwResult MW_CALL CONAOpenDM(MwHandle* deviceManager)
{
    return sim().deviceManager().openDM(deviceManager);
}

MwResult MW_CALL CONACloseDM(MwHandle deviceManager)
{
    return sim().deviceManager().closeDM(deviceManager);
}

MwResult MW_CALL CONAGetDeviceCount(MwHandle deviceManager, std::uint32_t* count)
{
    return sim().deviceManager().deviceCount(deviceManager, count);
}

MwResult MW_CALL CONAGetDevices(MwHandle deviceManager, std::uint32_t* count, MwDevice* devices)
{
    return sim().deviceManager().devices(deviceManager, count, devices);
}

MwResult MW_CALL CONAGetDevice(MwHandle deviceManager, const char16_t* serialNumber,
                               MwDevice* device)
{
    return sim().deviceManager().device(deviceManager, serialNumber, device);
}

MwResult MW_CALL CONAFreeDeviceStructure(std::uint32_t count, MwDevice* devices)
{
    return sim().deviceManager().freeDevices(count, devices);
}

MwResult MW_CALL CONARefreshDeviceList(MwHandle deviceManager, std::uint32_t)
{
    return sim().deviceManager().refreshDeviceList(deviceManager);
}

MwResult MW_CALL CONARegisterDMNotifyIF(MwHandle deviceManager, std::uint32_t state,
                                        IDMAPIDeviceNotify* notify)
{
    return sim().deviceManager().registerDMNotify(deviceManager, state, notify);
}

MwResult MW_CALL CONAGetDeviceInfo(MwHandle deviceManager, const char16_t* serialNumber,
                                   std::uint32_t kind, MwDeviceInfo** info)
{
    return sim().deviceManager().deviceInfo(deviceManager, serialNumber, kind, info);
}

MwResult MW_CALL CONAFreeDeviceInfoStructure(std::uint32_t kind, MwDeviceInfo* info)
{
    return sim().deviceManager().freeDeviceInfo(kind, info);
}

// MCAPI

MwResult MW_CALL MCAPI_Initialize(std::int32_t version, void*)
{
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
    return sim().mediaManager().openMM(mediaManager);
}

MwResult MW_CALL CONACloseMM(MwHandle mediaManager)
{
    return sim().mediaManager().closeMM(mediaManager);
}

MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count, MwMedia** media)
{
    return sim().mediaManager().media(mediaManager, count, media);
}

MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media)
{
    return sim().mediaManager().freeMedia(count, media);
}

// For tests only.
MW_EXPORT std::int32_t DiagnovaSim_OutstandingAllocations()
{
    return sim().outstandingAllocations();
}

} // extern "C"
