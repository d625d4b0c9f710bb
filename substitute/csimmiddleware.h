#pragma once

#include "device/middleware/api/middlewareapi.h"
#include "substitute/csimallocations.h"
#include "substitute/phones/csimphone.h"
#include "substitute/phones/csimphonescanner.h"

#include "platform/native/cnativemutex.h"
#include "platform/native/nativeevent.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** The substitute middleware: the state behind its exports. Phones come from the phones folder
 *  (CSimPhoneScanner), which a thread of its own reads again every DIAGNOVA_SIM_POLL_MS
 *  milliseconds (default 250) while any module is initialised; what changed reaches the
 *  registered IDMAPIDeviceNotify interfaces from that thread. File operations report their
 *  progress to the handle's IFSAPINotify on the calling thread while they run. */
class CSimMiddleware
{
public:
    enum Module
    {
        FileSystem,
        DeviceManagement,
        MediaManagement,
        ModuleCount
    };

    static CSimMiddleware& instance();

    std::int32_t initialize(Module module, std::int32_t version);
    std::int32_t terminate(Module module);
    std::int32_t apiVersion(Module module);

    std::int32_t openDM(MwHandle* handle);
    std::int32_t closeDM(MwHandle handle);
    std::int32_t registerDMNotify(MwHandle handle, std::uint32_t state, IDMAPIDeviceNotify* notify);
    std::int32_t deviceCount(MwHandle handle, std::uint32_t* count);
    std::int32_t devices(MwHandle handle, std::uint32_t* count, MwDevice* records);
    std::int32_t device(MwHandle handle, const char16_t* serialNumber, MwDevice* record);
    std::int32_t freeDevices(std::uint32_t count, MwDevice* records);
    std::int32_t deviceInfo(MwHandle handle, const char16_t* serialNumber, std::uint32_t kind,
                            MwDeviceInfo** info);
    std::int32_t freeDeviceInfo(std::uint32_t kind, MwDeviceInfo* info);
    std::int32_t refreshDeviceList(MwHandle handle);

    std::int32_t openFS(const char16_t* serialNumber, std::uint32_t* media, MwHandle* handle,
                        std::uint32_t* deviceId);
    std::int32_t closeFS(MwHandle handle);
    std::int32_t registerFSNotify(MwHandle handle, std::uint32_t state, IFSAPINotify* notify);
    std::int32_t setCurrentFolder(MwHandle handle, const char16_t* folder);
    std::int32_t readFile(MwHandle handle, MwFileInfo* file, std::uint8_t** data,
                          const char16_t* folder);
    std::int32_t freeFileInfo(MwFileInfo* file);
    std::int32_t freeFileData(std::uint8_t* data);
    std::int32_t installApplication(MwHandle handle, std::uint32_t fileCount,
                                    const char16_t** fileNames, const char16_t* sourceFolder,
                                    const char16_t* targetFolder);
    std::int32_t cancel(MwHandle handle);

    std::int32_t openMM(MwHandle* handle);
    std::int32_t closeMM(MwHandle handle);
    std::int32_t media(MwHandle handle, std::uint32_t* count, MwMedia** records);
    std::int32_t freeMedia(std::uint32_t count, MwMedia* records);

    int outstandingAllocations() { return m_allocations.outstanding(); }

private:
    struct FileSystemState
    {
        std::u16string serialNumber;
        std::uint32_t deviceId = 0;
        std::u16string currentFolder = u"C:\\";
        IFSAPINotify* notify = nullptr; // guarded by m_fsNotifyMutex
        std::atomic<bool> cancelled{false};
    };
    using FileSystemPointer = std::shared_ptr<FileSystemState>;

    CSimMiddleware() = default;
    ~CSimMiddleware();

    bool isInitialized(Module module);
    /** 0 when the device management is initialised and \a handle is one of its device
     *  managers, else the error; called with m_mutex held. */
    std::int32_t checkDeviceManager(MwHandle handle) const;
    /** The plugged phone with \a serialNumber, or reached by \a deviceId when that is not 0. */
    bool findPhone(const std::u16string& serialNumber, std::uint32_t deviceId, CSimPhone& phone);
    /** The file system of \a handle with its phone, if the phone is still reachable. */
    std::int32_t fileSystem(MwHandle handle, FileSystemPointer& state, CSimPhone& phone);
    std::u16string currentFolder(const FileSystemPointer& state);
    /** Holds the device notices, unless called from a notice on the scanner's thread. */
    std::unique_lock<Platform::CNativeMutex> holdDeviceNotices();
    void fillDevice(MwDevice& record, const CSimPhone& phone);
    void clearDevice(MwDevice& record);
    bool notifyProgress(const FileSystemPointer& state, std::uint32_t operation, int percent);

    void startScanner();
    void stopScanner();
    static void scannerMain(void* argument);
    void scanLoop();
    /** Reads the phones folder and tells the device listeners what changed. */
    void rescan(bool listUpdated);

    Platform::CNativeMutex m_lifecycleMutex; // Initialize and Terminate
    Platform::CNativeMutex m_mutex;          // everything below but the notify interfaces
    std::int32_t m_versions[ModuleCount] = {};
    std::uint32_t m_users[ModuleCount] = {};
    MwHandle m_nextHandle = 1;
    std::map<MwHandle, IDMAPIDeviceNotify*> m_deviceManagers;
    std::map<MwHandle, FileSystemPointer> m_fileSystems;
    std::map<MwHandle, bool> m_mediaManagers;
    std::vector<CSimPhone> m_phones;
    std::filesystem::path m_phonesFolder;
    CSimPhoneScanner m_scanner; // used by the scanner thread only, and before it starts

    // Held while device listeners are called, so that unregistering waits for a call in
    // progress; FS progress the same way.
    Platform::CNativeMutex m_dmNotifyMutex;
    Platform::CNativeMutex m_fsNotifyMutex;

    Platform::NativeThread m_scannerThread = 0;
    Platform::NativeEvent m_stopScanner = 0;
    Platform::NativeEvent m_refreshNow = 0;
    std::atomic<std::uint64_t> m_scannerThreadId{0};

    CSimAllocations m_allocations;
};
