/*
 * Counts the users of each module and finds listed phones by serial number or device ID. The phone
 * list is replaced whole by swapPhones(), which rebuilds two indexes of positions into it;
 * findPhone() goes through those indexes. The user counts tell an initialise that it is the first
 * and a terminate that it is the last. Unlike the other methods here, swapPhones() takes no lock,
 * so its caller must hold the mutex until list and indexes agree again.
 */
#include "middleware/provider/cproviderhandletable.h"

#include "middleware/provider/providerresults.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

void CProviderHandleTable::swapPhones(std::vector<CProviderPhone>& phones)
{
    // The old positions are wrong from this swap until both indexes are rebuilt below. The old
    // list leaves through the argument, so the caller decides when it is freed.
    m_phones.swap(phones);
    m_bySerial.clear();
    m_byDeviceId.clear();
    m_bySerial.reserve(m_phones.size());
    for (std::size_t i = 0; i < m_phones.size(); ++i) {
        // The first phone of a serial number or device ID wins, as the list is searched.
        m_bySerial.emplace(m_phones[i].record.serialNumber, i);
        for (const auto& connection : m_phones[i].record.connections) {
            m_byDeviceId.emplace(connection.deviceId, i);
        }
    }
}

bool CProviderHandleTable::addUser(Module module, std::int32_t version)
{
    Lock lock(m_mutex);
    // Taken before the count goes up and over all modules: the first DeviceManagement user after a
    // FileSystem user is not a first.
    const bool first =
        m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
    ++m_users[module];
    m_versions[module] = version;
    return first;
}

std::int32_t CProviderHandleTable::removeUser(Module module, bool& moduleDone, bool& last)
{
    Lock lock(m_mutex);
    if (m_users[module] == 0) {
        return ProviderErrorNotInitialized;
    }
    // With one FileSystem and one DeviceManagement user, removing the first gives moduleDone true
    // and last false. Neither output is written when the call fails.
    moduleDone = --m_users[module] == 0;
    last = m_users[FileSystem] + m_users[DeviceManagement] + m_users[MediaManagement] == 0;
    return 0;
}

std::int32_t CProviderHandleTable::apiVersion(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] ? m_versions[module] : ProviderErrorNotInitialized;
}

bool CProviderHandleTable::isInitialized(Module module)
{
    Lock lock(m_mutex);
    return m_users[module] > 0;
}

bool CProviderHandleTable::findPhone(const std::u16string& serialNumber, std::uint32_t deviceId,
                                     CProviderPhone& phone)
{
    Lock lock(m_mutex);
    // A device ID other than 0 decides alone; the serial number is not tried when that ID is
    // unknown.
    if (deviceId) {
        const auto found = m_byDeviceId.find(deviceId);
        if (found == m_byDeviceId.end()) {
            return false;
        }
        // Copied out under the lock, because the next swapPhones() replaces the list the index
        // points into.
        phone = m_phones[found->second];
        return true;
    }
    const auto found = m_bySerial.find(serialNumber);
    if (found == m_bySerial.end()) {
        return false;
    }
    phone = m_phones[found->second];
    return true;
}
