#pragma once

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/cphonebackend.h"
#include "middleware/provider/cproviderallocations.h"
#include "middleware/provider/cproviderhandletable.h"

#include "platform/native/cnativemutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** The file system module of a provider library (CONAOpenFS and the calls on its handles):
 *  reads and installations on a phone through the backend that lists it, with progress to
 *  the handle's IFSAPINotify and cancelling through CONACancel.
 *
 *  Threads: calls come on any caller thread; progress goes out on the calling thread while
 *  the operation runs. The handle map and each handle's current folder are guarded by the
 *  table's mutex; m_notifyMutex guards the notify interfaces and is held while one is called
 *  (taken before the table's mutex), so that closing or unregistering waits for a call in
 *  progress. A handle's state is shared with the operations running on it. The backends
 *  belong to the provider and outlive every handle. */
class CProviderFileSystem
{
public:
    using Backends = std::vector<std::unique_ptr<CPhoneBackend>>;

    CProviderFileSystem(CProviderHandleTable& table, CProviderAllocations& allocations,
                        const Backends& backends);

    std::int32_t openFS(const char16_t* serialNumber, std::uint32_t* media, MwHandle* handle,
                        std::uint32_t* deviceId);
    std::int32_t closeFS(MwHandle handle);
    std::int32_t registerFSNotify(MwHandle handle, std::uint32_t state, IFSAPINotify* notify);
    std::int32_t setCurrentFolder(MwHandle handle, const char16_t* folder);
    /** \a unplug: the phone goes away in the middle of the read (a played fault). */
    std::int32_t readFile(MwHandle handle, MwFileInfo* file, std::uint8_t** data,
                          const char16_t* folder, bool unplug = false);
    std::int32_t freeFileInfo(MwFileInfo* file);
    std::int32_t freeFileData(std::uint8_t* data);
    std::int32_t installApplication(MwHandle handle, std::uint32_t fileCount,
                                    const char16_t** fileNames, const char16_t* sourceFolder,
                                    const char16_t* targetFolder, bool unplug = false);
    std::int32_t cancel(MwHandle handle);

    /** Closes every handle, after a progress call in progress; the module's last Terminate. */
    void closeAll();
    /** How many handles are open. */
    int openHandles();

    /** A name of one file or folder: not empty, no separator or colon, no "." or "..". */
    static bool isPlainName(const std::u16string& name);

private:
    struct State
    {
        CPhoneAddress phone; // the backend's own device ID
        std::size_t backend = 0;
        std::u16string currentFolder = u"C:\\"; // guarded by the table's mutex
        IFSAPINotify* notify = nullptr;         // guarded by m_notifyMutex
        std::atomic<bool> cancelled{false};
    };
    using StatePointer = std::shared_ptr<State>;

    /** The state of the open \a handle, looked up under the table's mutex. */
    std::int32_t openState(MwHandle handle, StatePointer& state);
    /** The state of \a handle, if its phone is still listed on that connection. */
    std::int32_t fileSystem(MwHandle handle, StatePointer& state);
    std::u16string currentFolder(const StatePointer& state);
    bool notifyProgress(const StatePointer& state, std::uint32_t operation, int percent);
    /** The progress of an operation: passed on to the notify interface, false once cancelled;
     *  with \a unplug, the phone is lost at its first step past 0 (\a vanished is set). */
    CPhoneBackend::Progress progress(const StatePointer& state, std::uint32_t operation, int before,
                                     int share, bool unplug, bool& vanished);

    CProviderHandleTable& m_table;
    CProviderAllocations& m_allocations;
    const Backends& m_backends;
    Platform::CNativeMutex m_notifyMutex;
    std::map<MwHandle, StatePointer> m_handles; // guarded by the table's mutex
};
