/*
 * Counts users per module and looks up phones for the parts that share the table. CSimMiddleware
 * uses the results of addUser() and removeUser() to start and stop the watcher, and to close a
 * module's handles. Each method here takes the mutex itself, so a caller must not already hold it.
 */
#include "substitute/csimhandletable.h"

#include "substitute/phones/simresults.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

bool CSimHandleTable::addUser(Module module, std::int32_t version)
{
    Lock lock(m_mutex);
    // Summed before the count goes up, so true means that all three modules were idle.
    const bool first =
        m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
    ++m_users[module];
    m_versions[module] = version;
    return first;
}

std::int32_t CSimHandleTable::removeUser(Module module, bool& moduleDone, bool& last)
{
    Lock lock(m_mutex);
    // On this return moduleDone and last keep the caller's values.
    if (m_users[module] == 0) {
        return SimErrorNotInitialized;
    }
    moduleDone = --m_users[module] == 0;
    last = m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
    return 0;
}

std::int32_t CSimHandleTable::apiVersion(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] ? m_versions[module] : SimErrorNotInitialized;
}

bool CSimHandleTable::isInitialized(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] > 0;
}

bool CSimHandleTable::findPhone(const std::u16string& serialNumber, std::uint32_t deviceId,
                                CSimPhone& phone)
{
    Lock lock(m_mutex);
    for (const auto& candidate : m_phones) {
        // A device id other than 0 decides alone; the serial number is then ignored.
        if (deviceId) {
            for (const auto& connection : candidate.connections()) {
                if (connection.deviceId == deviceId) {
                    phone = candidate;
                    return true;
                }
            }
        } else if (candidate.serialNumber() == serialNumber) {
            phone = candidate;
            return true;
        }
    }
    return false;
}
