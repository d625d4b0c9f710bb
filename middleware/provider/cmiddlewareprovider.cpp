/*
 * Ties the three modules to one handle table, one allocation list and one watcher. A successful
 * initialize() counts a user in the table and, for the first one, starts the watcher; terminate()
 * undoes this in reverse, closing a module's handles before the watcher stops. Phone changes flow
 * from the watcher through a callback into the device manager, and the media manager fetches its
 * media through media().
 */
#include "middleware/provider/cmiddlewareprovider.h"

#include "middleware/provider/providerresults.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

CMiddlewareProvider& CMiddlewareProvider::instance()
{
    // One per loaded copy of the library: it goes when the library is unloaded, so loading and
    // unloading many times leaves nothing behind.
    static CMiddlewareProvider provider;
    return provider;
}

// m_deviceManager is handed m_watcher before that member is constructed, so its constructor may
// keep the reference but not use it.
CMiddlewareProvider::CMiddlewareProvider()
    : m_backends(createPhoneBackends())
    , m_deviceManager(m_table, m_allocations, m_watcher)
    , m_fileSystem(m_table, m_allocations, m_backends)
    , m_mediaManager(m_table, m_allocations, [this] { return media(); })
    , m_watcher(m_table, m_backends,
                [this](const CProviderChanges& changes) { m_deviceManager.notify(changes); })
{
    m_faults.configure();
}

std::vector<CPhoneMedium> CMiddlewareProvider::media()
{
    std::vector<CPhoneMedium> all;
    for (const auto& backend : m_backends) {
        for (CPhoneMedium& medium : backend->media()) {
            all.push_back(std::move(medium));
        }
    }
    return all;
}

std::int32_t CMiddlewareProvider::initialize(CProviderHandleTable::Module module,
                                             std::int32_t version)
{
    // Refused before the table is touched, so a refused call adds no user.
    if (version < 1 || version > ProviderApiVersion) {
        return ProviderErrorUnsupportedVersion;
    }
    // The watcher starts and stops with the first and last module, one change at a time.
    Lock lifecycle(m_lifecycleMutex);
    if (m_table.addUser(module, version)) {
        m_faults.configure();
        m_watcher.start();
    }
    return 0;
}

std::int32_t CMiddlewareProvider::terminate(CProviderHandleTable::Module module)
{
    Lock lifecycle(m_lifecycleMutex);
    bool moduleDone = false;
    bool last = false;
    // A non-zero result leaves before anything is closed or stopped.
    if (const std::int32_t result = m_table.removeUser(module, moduleDone, last)) {
        return result;
    }
    if (moduleDone) {
        switch (module) {
        case CProviderHandleTable::DeviceManagement:
            m_deviceManager.closeAll();
            break;
        case CProviderHandleTable::FileSystem:
            m_fileSystem.closeAll();
            break;
        default:
            m_mediaManager.closeAll();
            break;
        }
    }
    // Still under the lifecycle lock, so an initialize() on another thread waits until stop() has
    // returned before it can start the watcher again.
    if (last) {
        m_watcher.stop();
    }
    return 0;
}

std::int32_t CMiddlewareProvider::apiVersion(CProviderHandleTable::Module module)
{
    return m_table.apiVersion(module);
}

int CMiddlewareProvider::openHandles()
{
    return m_deviceManager.openHandles() + m_fileSystem.openHandles() +
           m_mediaManager.openHandles();
}
