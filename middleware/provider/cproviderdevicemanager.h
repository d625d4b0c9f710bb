#pragma once

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/cproviderallocations.h"
#include "middleware/provider/cproviderhandletable.h"
#include "middleware/provider/cproviderwatcher.h"

#include "platform/native/cnativemutex.h"

#include <cstdint>
#include <map>
#include <mutex>

/** The device manager module of a provider library (CONAOpenDM and the calls on its handles): the
 *  plugged phones as device records, and the device notices to the registered
 *  IDMAPIDeviceNotify interfaces.
 *
 *  Threads: calls come on any caller thread; notices go out on the watcher's thread. The
 *  handle map is guarded by the table's mutex; m_notifyMutex is held while listeners are
 *  called (taken before the table's mutex), so that unregistering waits for a call in
 *  progress. The caller owns the listeners. */
class CProviderDeviceManager
{
public:
    CProviderDeviceManager(CProviderHandleTable& table, CProviderAllocations& allocations,
                           CProviderWatcher& watcher);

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

    /** Closes every handle, after a notice in progress; the module's last Terminate. */
    void closeAll();
    /** How many handles are open. */
    int openHandles();
    /** Tells the registered listeners what changed; on the watcher's thread. */
    void notify(const CProviderChanges& changes);

private:
    /** 0 when the module is initialised and \a handle is one of its handles, else the error;
     *  called with the table's mutex held. */
    std::int32_t checkHandle(MwHandle handle) const;
    /** Holds the notices, unless called from a notice on the watcher's thread. */
    std::unique_lock<Platform::CNativeMutex> holdNotices();
    void fillDevice(MwDevice& record, const CPhoneRecord& phone);
    void clearDevice(MwDevice& record);

    CProviderHandleTable& m_table;
    CProviderAllocations& m_allocations;
    CProviderWatcher& m_watcher;
    Platform::CNativeMutex m_notifyMutex;
    std::map<MwHandle, IDMAPIDeviceNotify*> m_handles; // guarded by the table's mutex
};
