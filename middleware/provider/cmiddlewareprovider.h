#pragma once

#include "middleware/provider/cphonebackend.h"
#include "middleware/provider/cproviderallocations.h"
#include "middleware/provider/cproviderdevicemanager.h"
#include "middleware/provider/cproviderfaults.h"
#include "middleware/provider/cproviderfilesystem.h"
#include "middleware/provider/cproviderhandletable.h"
#include "middleware/provider/cprovidermediamanager.h"
#include "middleware/provider/cproviderwatcher.h"

#include "platform/native/cnativemutex.h"

#include <cstdint>
#include <memory>
#include <vector>

/** The state behind the exports of a middleware library made with the provider: its three
 *  modules (device manager, file system, media manager) over one handle table, and the list of
 *  phone backends the library was built with (createPhoneBackends()). The watcher starts the
 *  backends and its thread with the first initialised module and stops them with the last.
 *
 *  Threads: Initialize and Terminate come on different threads of the caller (its watchers)
 *  and run one at a time under m_lifecycleMutex, which is taken before every other lock. One
 *  instance per loaded copy of the library; it owns the backends. */
class CMiddlewareProvider
{
public:
    static CMiddlewareProvider& instance();

    std::int32_t initialize(CProviderHandleTable::Module module, std::int32_t version);
    std::int32_t terminate(CProviderHandleTable::Module module);
    std::int32_t apiVersion(CProviderHandleTable::Module module);

    CProviderDeviceManager& deviceManager() { return m_deviceManager; }
    CProviderFileSystem& fileSystem() { return m_fileSystem; }
    CProviderMediaManager& mediaManager() { return m_mediaManager; }

    CProviderAllocations& allocations() { return m_allocations; }
    CProviderFaults& faults() { return m_faults; }

    int outstandingAllocations() { return m_allocations.outstanding(); }
    /** The handles of the three modules open now. */
    int openHandles();

private:
    CMiddlewareProvider();
    ~CMiddlewareProvider() = default;

    std::vector<CPhoneMedium> media();

    Platform::CNativeMutex m_lifecycleMutex;
    CProviderFaults m_faults;
    CProviderHandleTable m_table;
    CProviderAllocations m_allocations;
    std::vector<std::unique_ptr<CPhoneBackend>> m_backends;
    CProviderDeviceManager m_deviceManager;
    CProviderFileSystem m_fileSystem;
    CProviderMediaManager m_mediaManager;
    // Last, so that it goes first: its thread calls the device manager and the backends.
    CProviderWatcher m_watcher;
};
