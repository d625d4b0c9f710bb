#include "substitute/csimmiddleware.h"

#include "substitute/phones/simresults.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

CSimMiddleware& CSimMiddleware::instance()
{
    // One per loaded copy of the library: it goes when the library is unloaded, so loading and
    // unloading many times leaves nothing behind.
    static CSimMiddleware middleware;
    return middleware;
}

CSimMiddleware::CSimMiddleware()
    : m_deviceManager(m_table, m_allocations, m_watcher)
    , m_fileSystem(m_table, m_allocations)
    , m_mediaManager(m_table, m_allocations)
    , m_watcher(m_table,
                [this](const CSimPhoneChanges& changes) { m_deviceManager.notify(changes); })
{
    m_faults.configure();
}

std::int32_t CSimMiddleware::initialize(CSimHandleTable::Module module, std::int32_t version)
{
    if (version < 1 || version > SimApiVersion) {
        return SimErrorUnsupportedVersion;
    }
    // The watcher starts and stops with the first and last module, one change at a time.
    Lock lifecycle(m_lifecycleMutex);
    if (m_table.addUser(module, version)) {
        m_faults.configure();
        m_watcher.start();
    }
    return 0;
}

std::int32_t CSimMiddleware::terminate(CSimHandleTable::Module module)
{
    Lock lifecycle(m_lifecycleMutex);
    bool moduleDone = false;
    bool last = false;
    if (const std::int32_t result = m_table.removeUser(module, moduleDone, last)) {
        return result;
    }
    if (moduleDone) {
        switch (module) {
        case CSimHandleTable::DeviceManagement:
            m_deviceManager.closeAll();
            break;
        case CSimHandleTable::FileSystem:
            m_fileSystem.closeAll();
            break;
        default:
            m_mediaManager.closeAll();
            break;
        }
    }
    if (last) {
        m_watcher.stop();
    }
    return 0;
}

std::int32_t CSimMiddleware::apiVersion(CSimHandleTable::Module module)
{
    return m_table.apiVersion(module);
}

int CSimMiddleware::openHandles()
{
    return m_deviceManager.openHandles() + m_fileSystem.openHandles() +
           m_mediaManager.openHandles();
}
