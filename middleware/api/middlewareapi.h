#pragma once

// The binary interface of the connectivity middleware as this program uses it: result codes,
// constants, the records exchanged, the notification interfaces and the exported functions of
// its three modules FSAPI (the phone's file system), DMAPI (devices) and MCAPI (the PC's
// connection media).
//
// The program's binding (device/middleware) and the substitute middleware (substitute/) both
// build on this one header: the binding defines every function below as a forwarder into the
// loaded library, the substitute library exports them.
//
// Words that hold text are zero-terminated UTF-16 strings (char16_t) on every system; words
// that hold addresses are pointers; every other word is a 32-bit integer.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define MW_CALL __stdcall
#else
#define MW_CALL
#endif

// Only the library that provides the functions exports them; the binding defines them inside
// the program, where they need no export.
#if defined(DIAGNOVA_MW_EXPORTS)
#if defined(_WIN32)
#define MW_EXPORT __declspec(dllexport)
#else
#define MW_EXPORT __attribute__((visibility("default")))
#endif
#else
#define MW_EXPORT
#endif

/** A result code: 0 success, negative failure. */
using MwResult = std::int32_t;
/** A handle of an open device manager, file system, media manager or search; 0 is none. */
using MwHandle = std::uint32_t;

// Result codes of the binding itself; every other code comes from the middleware.
constexpr MwResult MwOk = 0;
/** A function was called while the module's library is not loaded, or Terminate without a user. */
constexpr MwResult MwErrorNotLoaded = MwResult(0x80100004u);
/** Neither the library named in the registry nor the default library could be loaded. */
constexpr MwResult MwErrorLibraryNotFound = MwResult(0x80100100u);
/** The loaded library does not export the requested function. */
constexpr MwResult MwErrorFunctionNotFound = MwResult(0x80100101u);

/** The API version the program asks for at every Initialize. */
constexpr std::int32_t MwApiVersion = 30;

/** System-wide events by which the middleware announces that it goes away (release: every
 *  user terminates and unloads it) and that it is back (reload). */
inline constexpr char16_t MwReleaseEventName[] = u"Global\\9D14093C-8B2C-49aa-A328-35C1BDB2BC15";
inline constexpr char16_t MwReloadEventName[] = u"Global\\8427ACED-9495-4cb7-A13D-B98012DF6654";

/** The library's base name when the registry names none ("ZezaDEZ.dll", "libZezaDEZ.so"). */
inline constexpr char16_t MwDefaultLibraryName[] = u"ZezaDEZ";
/** Registry key below HKEY_LOCAL_MACHINE whose values "FSAPI", "DMAPI" and "MCAPI" name the
 *  library of each module. */
inline constexpr char16_t MwRegistryKey[] = u"SOFTWARE\\Tethra\\API\\";

/** Notification registration: register or unregister an interface or callback. */
constexpr std::uint32_t MwRegister = 16;
constexpr std::uint32_t MwUnregister = 32;

/** Kind of device information record: general information with a descriptive name. */
constexpr std::uint32_t MwDeviceInfoGeneral = 0x10000;

/** Installation options the program passes to CONAInstallApplication. */
constexpr std::uint32_t MwInstallOptions = 0x10010;

/** Media bits of a connection record (low byte) and of the media word of CONAOpenFS. */
constexpr std::uint32_t MwMediaAny = 0x01;
constexpr std::uint32_t MwMediaInfrared = 0x02;
constexpr std::uint32_t MwMediaSerial = 0x04;
constexpr std::uint32_t MwMediaBluetooth = 0x08;
constexpr std::uint32_t MwMediaUsb = 0x10;

/** Media types of a media record of the media manager. */
constexpr std::uint32_t MwMediaTypeInfrared = 2;
constexpr std::uint32_t MwMediaTypeSerial = 4;
constexpr std::uint32_t MwMediaTypeBluetooth = 8;
constexpr std::uint32_t MwMediaTypeUsb = 16;

/** States of a medium. */
constexpr std::uint32_t MwMediaStateActive = 1;
constexpr std::uint32_t MwMediaStateNotAvailable = 2;

/** Operation codes of IFSAPINotify::notifyProgress. */
constexpr std::uint32_t MwOperationCopy = 0x200;
constexpr std::uint32_t MwOperationRead = 0x800;
constexpr std::uint32_t MwOperationInstall = 0x4000;

/** One connection of a device. */
struct MwConnection
{
    std::uint32_t deviceId; // the device's ID on this connection
    std::uint32_t media;    // media bits; only the low byte carries meaning
    char16_t* mediaName;    // name of the connection medium, may be null
    char16_t* address;      // address of the device on the medium, may be null
    std::uint32_t state;    // not used by the program
};

/** One device of the device list. */
struct MwDevice
{
    char16_t* serialNumber;
    char16_t* friendlyName;
    char16_t* model;
    char16_t* manufacturer;
    std::uint32_t connectionCount;
    MwConnection* connections;
};

/** Device information of kind MwDeviceInfoGeneral. */
struct MwDeviceInfo
{
    std::uint32_t kind;        // MwDeviceInfoGeneral
    std::uint32_t flags;       // not used by the program
    char16_t* description;     // descriptive name, may be null
    char16_t* softwareVersion; // may be null; not used by the program
};

/** A file on the device. The caller owns the name; everything else the middleware put into the
 *  record is released with CONAFreeFileInfoStructure (after the caller cleared the name). */
struct MwFileInfo
{
    char16_t* name;
    std::uint32_t attributes;
    std::uint32_t modifiedLow;  // modification time, 100 ns units since 1601, low word
    std::uint32_t modifiedHigh; // high word
    std::uint32_t size;         // file size in bytes
    char16_t* mimeType;         // set to null by the caller, may be filled by the middleware
};

/** A folder on the device. */
struct MwFolderInfo
{
    char16_t* name;
    std::uint32_t attributes;
    std::uint32_t modifiedLow;
    std::uint32_t modifiedHigh;
    char16_t* label;
    char16_t* memoryType;
};

/** The content of a folder: its files and sub-folders. */
struct MwFolderContent
{
    char16_t* path;
    std::uint32_t fileCount;
    MwFileInfo* files;
    std::uint32_t folderCount;
    MwFolderInfo* folders;
};

/** A block of file data. */
struct MwFileData
{
    std::uint32_t size;
    std::uint8_t* data;
};

/** A file type a file can be converted to. */
struct MwConvertType
{
    std::uint32_t type;
    char16_t* name;
};

/** A device found by a search on a medium. */
struct MwFoundDevice
{
    std::uint32_t media;
    char16_t* name;
    char16_t* address;
    std::uint32_t state;
};

/** One connection medium of the PC. */
struct MwMedia
{
    std::uint32_t mediaId;
    std::uint32_t type; // MwMediaType...
    char16_t* description;
    std::uint32_t state; // MwMediaState...
    std::uint32_t options;
    std::uint32_t reserved1;
    std::uint32_t reserved2;
};

/** Device list changes, called by the middleware on threads of its own. */
class IDMAPIDeviceNotify
{
public:
    virtual void MW_CALL deviceListUpdated() = 0;
    virtual void MW_CALL deviceAdded(const char16_t* serialNumber, std::uint32_t status) = 0;
    virtual void MW_CALL deviceRemoved(const char16_t* serialNumber, std::uint32_t status) = 0;
    virtual void MW_CALL deviceChanged(const char16_t* serialNumber, std::uint32_t status) = 0;

protected:
    // The middleware never deletes an interface it was given.
    ~IDMAPIDeviceNotify() = default;
};

/** Progress and state of file-system operations. */
class IFSAPINotify
{
public:
    virtual std::int32_t MW_CALL notifyProgress(std::uint32_t operation, std::int32_t percent,
                                                std::uint32_t word2, std::uint32_t word3) = 0;
    virtual std::int32_t MW_CALL notifyState(std::uint32_t state) = 0;
    virtual std::int32_t MW_CALL notifyOther(std::uint32_t, std::uint32_t, std::uint32_t,
                                             std::uint32_t)
    {
        return 0;
    }

protected:
    ~IFSAPINotify() = default;
};

/** Changes of the PC's connection media. */
class IMCAPIMediaNotify
{
public:
    virtual void MW_CALL mediaChanged(std::uint32_t mediaId, std::uint32_t state) = 0;

protected:
    ~IMCAPIMediaNotify() = default;
};

using MwFSNotifyCallback = std::int32_t(MW_CALL*)(std::uint32_t operation, std::int32_t percent,
                                                  std::uint32_t word2, std::uint32_t word3);
using MwDeviceNotifyCallback = void(MW_CALL*)(std::uint32_t change, const char16_t* serialNumber);
using MwMediaNotifyCallback = void(MW_CALL*)(std::uint32_t mediaId, std::uint32_t state);

extern "C" {

// FSAPI
MW_EXPORT MwResult MW_CALL FSAPI_Initialize(std::int32_t version, void* reserved);
MW_EXPORT MwResult MW_CALL FSAPI_Terminate(void* reserved);
MW_EXPORT MwResult MW_CALL FSAPI_GetAPIVersion();
MW_EXPORT MwResult MW_CALL CONAOpenFS(const char16_t* serialNumber, std::uint32_t* media,
                                      MwHandle* fileSystem, std::uint32_t* deviceId);
MW_EXPORT MwResult MW_CALL CONACloseFS(MwHandle fileSystem);
MW_EXPORT MwResult MW_CALL CONARegisterFSNotifyCallback(MwHandle fileSystem, std::uint32_t state,
                                                        MwFSNotifyCallback callback);
MW_EXPORT MwResult MW_CALL CONARegisterFSNotifyIF(MwHandle fileSystem, std::uint32_t state,
                                                  IFSAPINotify* notify);
MW_EXPORT MwResult MW_CALL CONARefreshDeviceMemoryValues(MwHandle fileSystem);
MW_EXPORT MwResult MW_CALL CONAGetMemoryTypes(MwHandle fileSystem, char16_t** memoryTypes);
MW_EXPORT MwResult MW_CALL CONAGetMemoryValues(MwHandle fileSystem, const char16_t* memoryType,
                                               std::uint64_t* freeBytes, std::uint64_t* totalBytes,
                                               std::uint64_t* usedBytes);
MW_EXPORT MwResult MW_CALL CONASetCurrentFolder(MwHandle fileSystem, const char16_t* folder);
MW_EXPORT MwResult MW_CALL CONAGetCurrentFolder(MwHandle fileSystem, char16_t** folder);
MW_EXPORT MwResult MW_CALL CONAFindBegin(MwHandle fileSystem, std::uint32_t options, MwHandle* find,
                                         const char16_t* folder);
MW_EXPORT MwResult MW_CALL CONAFindNextFolder(MwHandle find, MwFolderInfo* folder);
MW_EXPORT MwResult MW_CALL CONAFindNextFile(MwHandle find, MwFileInfo* file);
MW_EXPORT MwResult MW_CALL CONAFindEnd(MwHandle find);
MW_EXPORT MwResult MW_CALL CONACreateFolder(MwHandle fileSystem, const char16_t* name,
                                            const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONADeleteFolder(MwHandle fileSystem, const char16_t* name,
                                            std::uint32_t options, const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONARenameFolder(MwHandle fileSystem, const char16_t* name,
                                            const char16_t* newName, const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONAGetFolderInfo(MwHandle fileSystem, std::uint32_t options,
                                             const char16_t* name, const char16_t* targetFolder,
                                             MwFolderInfo* folder, MwFolderContent* content);
MW_EXPORT MwResult MW_CALL CONAGetFileInfo(MwHandle fileSystem, std::uint32_t options,
                                           MwFileInfo* file, const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONADeleteFile(MwHandle fileSystem, const char16_t* name,
                                          const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONAMoveFile(MwHandle fileSystem, std::uint32_t options,
                                        const char16_t* name, const char16_t* sourceFolder,
                                        const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONACopyFile(MwHandle fileSystem, std::uint32_t options,
                                        const char16_t* name, const char16_t* sourceFolder,
                                        const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONARenameFile(MwHandle fileSystem, const char16_t* name,
                                          const char16_t* newName, const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONAReadFile(MwHandle fileSystem, MwFileInfo* file, std::uint8_t** data,
                                        std::uint32_t options, const char16_t* sourceFolder);
MW_EXPORT MwResult MW_CALL CONAWriteFile(MwHandle fileSystem, const MwFileInfo* file,
                                         const std::uint8_t* data, const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONACancel(MwHandle fileSystem);
MW_EXPORT MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo* file);
MW_EXPORT MwResult MW_CALL CONAFreeFolderInfoStructure(MwFolderInfo* folder);
MW_EXPORT MwResult MW_CALL CONAFreeFolderContentStructure(MwFolderContent* content);
MW_EXPORT MwResult MW_CALL CONAAllocFileDataMemory(MwFileData* block);
MW_EXPORT MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t* data);
MW_EXPORT MwResult MW_CALL CONAInstallApplication(MwHandle fileSystem, std::uint32_t fileCount,
                                                  const char16_t** fileNames, std::uint32_t options,
                                                  const char16_t* sourceFolder,
                                                  const char16_t* targetFolder);
MW_EXPORT MwResult MW_CALL CONAConvertFile(MwHandle fileSystem, std::uint32_t conversion,
                                           const char16_t* name, const char16_t* folder);
MW_EXPORT MwResult MW_CALL CONAGetConvertFileTypes(MwHandle fileSystem, std::uint32_t* count,
                                                   MwConvertType** types);
MW_EXPORT MwResult MW_CALL CONAFreeConvertFileTypes(std::uint32_t count, MwConvertType* types);

// DMAPI
MW_EXPORT MwResult MW_CALL DMAPI_Initialize(std::int32_t version, void* reserved);
MW_EXPORT MwResult MW_CALL DMAPI_Terminate(void* reserved);
MW_EXPORT MwResult MW_CALL DMAPI_GetAPIVersion();
MW_EXPORT MwResult MW_CALL CONAOpenDM(MwHandle* deviceManager);
MW_EXPORT MwResult MW_CALL CONACloseDM(MwHandle deviceManager);
MW_EXPORT MwResult MW_CALL CONASetDeviceListOption(MwHandle deviceManager, std::uint32_t option,
                                                   const char16_t* value);
MW_EXPORT MwResult MW_CALL CONAGetDeviceCount(MwHandle deviceManager, std::uint32_t* count);
MW_EXPORT MwResult MW_CALL CONAGetDevices(MwHandle deviceManager, std::uint32_t* count,
                                          MwDevice* devices);
MW_EXPORT MwResult MW_CALL CONAGetDevice(MwHandle deviceManager, const char16_t* serialNumber,
                                         MwDevice* device);
MW_EXPORT MwResult MW_CALL CONAFreeDeviceStructure(std::uint32_t count, MwDevice* devices);
MW_EXPORT MwResult MW_CALL CONARefreshDeviceList(MwHandle deviceManager, std::uint32_t options);
MW_EXPORT MwResult MW_CALL CONARenameFriendlyName(MwHandle deviceManager,
                                                  const char16_t* serialNumber,
                                                  const char16_t* friendlyName);
MW_EXPORT MwResult MW_CALL CONARegisterNotifyCallback(MwHandle deviceManager, std::uint32_t state,
                                                      MwDeviceNotifyCallback callback);
MW_EXPORT MwResult MW_CALL CONARegisterDMNotifyIF(MwHandle deviceManager, std::uint32_t state,
                                                  IDMAPIDeviceNotify* notify);
MW_EXPORT MwResult MW_CALL CONASearchDevices(MwHandle deviceManager, std::uint32_t media,
                                             std::uint32_t timeoutMs, std::uint32_t* count,
                                             MwFoundDevice** devices, void* reserved);
MW_EXPORT MwResult MW_CALL CONAFreeConnectionInfoStructures(std::uint32_t count,
                                                            MwFoundDevice* devices);
MW_EXPORT MwResult MW_CALL CONAChangeDeviceTrustedState(MwHandle deviceManager,
                                                        std::uint32_t newState,
                                                        const char16_t* address,
                                                        const char16_t* passcode,
                                                        const char16_t* name);
MW_EXPORT MwResult MW_CALL CONAGetDeviceInfo(MwHandle deviceManager, const char16_t* serialNumber,
                                             std::uint32_t kind, MwDeviceInfo** info);
MW_EXPORT MwResult MW_CALL CONAFreeDeviceInfoStructure(std::uint32_t kind, MwDeviceInfo* info);

// MCAPI
MW_EXPORT MwResult MW_CALL MCAPI_Initialize(std::int32_t version, void* reserved);
MW_EXPORT MwResult MW_CALL MCAPI_Terminate(void* reserved);
MW_EXPORT MwResult MW_CALL MCAPI_GetAPIVersion();
MW_EXPORT MwResult MW_CALL CONAOpenMM(MwHandle* mediaManager, std::uint32_t options);
MW_EXPORT MwResult MW_CALL CONACloseMM(MwHandle mediaManager);
MW_EXPORT MwResult MW_CALL CONAMMGetMedia(MwHandle mediaManager, std::uint32_t* count,
                                          MwMedia** media);
MW_EXPORT MwResult MW_CALL CONAMMSetMedia(MwHandle mediaManager, MwMedia* media);
MW_EXPORT MwResult MW_CALL CONARegisterMMNotifyCallback(MwHandle mediaManager, std::uint32_t state,
                                                        MwMediaNotifyCallback callback);
MW_EXPORT MwResult MW_CALL CONARegisterMCNotifyIF(MwHandle mediaManager, std::uint32_t state,
                                                  IMCAPIMediaNotify* notify);
MW_EXPORT MwResult MW_CALL CONAMMFreeMediaStructures(std::uint32_t count, MwMedia* media);

} // extern "C"
