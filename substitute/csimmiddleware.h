#pragma once

#include "substitute/csimallocations.h"
#include "substitute/csimdevicemanager.h"
#include "substitute/csimfaults.h"
#include "substitute/csimfilesystemapi.h"
#include "substitute/csimhandletable.h"
#include "substitute/csimmediamanager.h"
#include "substitute/csimphonewatcher.h"

#include "platform/native/cnativemutex.h"

#include <cstdint>

/** The substitute middleware: the state behind its exports. Its three modules (device
 *  manager, file system, media manager) share one handle table; the phone watcher's thread
 *  runs while any module is initialised and tells the device manager what changed.
 *
 *  Threads: Initialize and Terminate come on different threads of the caller (its watchers)
 *  and run one at a time under m_lifecycleMutex, which is taken before every other lock. */
class CSimMiddleware
{
public:
    static CSimMiddleware& instance();

    std::int32_t initialize(CSimHandleTable::Module module, std::int32_t version);
    std::int32_t terminate(CSimHandleTable::Module module);
    std::int32_t apiVersion(CSimHandleTable::Module module);

    CSimDeviceManager& deviceManager() { return m_deviceManager; }
    CSimFileSystemApi& fileSystem() { return m_fileSystem; }
    CSimMediaManager& mediaManager() { return m_mediaManager; }

    CSimAllocations& allocations() { return m_allocations; }
    CSimFaults& faults() { return m_faults; }

    int outstandingAllocations() { return m_allocations.outstanding(); }
    /** The handles of the three modules open now. */
    int openHandles();

private:
    CSimMiddleware();
    ~CSimMiddleware() = default;

    Platform::CNativeMutex m_lifecycleMutex;
    CSimFaults m_faults;
    CSimHandleTable m_table;
    CSimAllocations m_allocations;
    CSimDeviceManager m_deviceManager;
    CSimFileSystemApi m_fileSystem;
    CSimMediaManager m_mediaManager;
    // Last, so that it goes first: its thread calls the device manager.
    CSimPhoneWatcher m_watcher;
};
