/*
 * Hands out handles and builds the list of Bluetooth stacks a caller asks for with one. Each
 * handle is a number from the shared table, kept in a set here, and every call on it first checks
 * that the module has a user. The records from media() belong to the caller until freeMedia()
 * gives them back to the shared allocations.
 */
#include "substitute/csimmediamanager.h"

#include "substitute/phones/simresults.h"

#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

CSimMediaManager::CSimMediaManager(CSimHandleTable& table, CSimAllocations& allocations)
    : m_table(table)
    , m_allocations(allocations)
{
}

std::int32_t CSimMediaManager::openMM(MwHandle* handle)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::MediaManagement)) {
        return SimErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    m_handles.insert(*handle);
    return 0;
}

std::int32_t CSimMediaManager::closeMM(MwHandle handle)
{
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::MediaManagement)) {
        return SimErrorNotInitialized;
    }
    // Closing a handle a second time finds nothing to erase and gives SimErrorInvalidHandle.
    return m_handles.erase(handle) ? 0 : SimErrorInvalidHandle;
}

void CSimMediaManager::closeAll()
{
    Lock lock(m_table.mutex());
    m_handles.clear();
}

std::int32_t CSimMediaManager::media(MwHandle handle, std::uint32_t* count, MwMedia** records)
{
    if (!count || !records) {
        return SimErrorInvalidParameter;
    }
    // Copied under the lock, so that the records are allocated and filled without holding the
    // table's mutex.
    std::vector<CSimPhone::BluetoothStack> stacks;
    {
        Lock lock(m_table.mutex());
        if (!m_table.hasUsers(CSimHandleTable::MediaManagement)) {
            return SimErrorNotInitialized;
        }
        if (!m_handles.count(handle)) {
            return SimErrorInvalidHandle;
        }
        for (const auto& phone : m_table.phones()) {
            for (const auto& stack : phone.bluetoothStacks()) {
                stacks.push_back(stack);
            }
        }
    }
    *count = 0;
    *records = nullptr;
    if (stacks.empty()) {
        return 0;
    }
    MwMedia* array = m_allocations.array<MwMedia>(stacks.size());
    if (!array) {
        return SimErrorIo;
    }
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        // Ids are positions in this one answer, counted from 1 across all phones: two stacks on
        // the first phone and one on the second give 1, 2 and 3.
        array[i].mediaId = std::uint32_t(i + 1);
        array[i].type = MwMediaTypeBluetooth;
        array[i].description = m_allocations.string(stacks[i].name);
        array[i].state = stacks[i].state;
    }
    *count = std::uint32_t(stacks.size());
    *records = array;
    return 0;
}

std::int32_t CSimMediaManager::freeMedia(std::uint32_t count, MwMedia* records)
{
    if (!records) {
        return count ? SimErrorInvalidParameter : 0;
    }
    if (!m_allocations.owns(records)) {
        return SimErrorInvalidPointer;
    }
    // The descriptions go first, as their pointers are in the array released below; count must be
    // the one media() gave.
    for (std::uint32_t i = 0; i < count; ++i) {
        m_allocations.release(records[i].description);
    }
    m_allocations.release(records);
    return 0;
}

int CSimMediaManager::openHandles()
{
    Lock lock(m_table.mutex());
    return int(m_handles.size());
}
