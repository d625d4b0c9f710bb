/*
 * Hands out media handles and turns what a source function reports into records allocated for the
 * caller. A handle is just a number in a set, with no state behind it: opening inserts it, closing
 * erases it and media() checks that it is there. What media() returns must come back through
 * freeMedia(), which releases the descriptions as well as the array.
 */
#include "middleware/provider/cprovidermediamanager.h"

#include "middleware/provider/providerresults.h"

#include <mutex>
#include <vector>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

} // namespace

CProviderMediaManager::CProviderMediaManager(CProviderHandleTable& table,
                                             CProviderAllocations& allocations, MediaSource source)
    : m_table(table)
    , m_allocations(allocations)
    , m_source(std::move(source))
{
}

std::int32_t CProviderMediaManager::openMM(MwHandle* handle)
{
    if (!handle) {
        return ProviderErrorInvalidParameter;
    }
    // One lock covers the user check and the insert, so no handle is added once the module's user
    // count has reached 0.
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::MediaManagement)) {
        return ProviderErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    m_handles.insert(*handle);
    return 0;
}

std::int32_t CProviderMediaManager::closeMM(MwHandle handle)
{
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::MediaManagement)) {
        return ProviderErrorNotInitialized;
    }
    // erase() gives the number of entries removed, so closing the same handle twice ends in
    // ProviderErrorInvalidHandle.
    return m_handles.erase(handle) ? 0 : ProviderErrorInvalidHandle;
}

void CProviderMediaManager::closeAll()
{
    Lock lock(m_table.mutex());
    m_handles.clear();
}

std::int32_t CProviderMediaManager::media(MwHandle handle, std::uint32_t* count, MwMedia** records)
{
    if (!count || !records) {
        return ProviderErrorInvalidParameter;
    }
    {
        // The lock ends with this block, before the source is called. A handle closed after the
        // check does not stop the call.
        Lock lock(m_table.mutex());
        if (!m_table.hasUsers(CProviderHandleTable::MediaManagement)) {
            return ProviderErrorNotInitialized;
        }
        if (!m_handles.count(handle)) {
            return ProviderErrorInvalidHandle;
        }
    }
    const std::vector<CPhoneMedium> reported = m_source ? m_source() : std::vector<CPhoneMedium>();
    *count = 0;
    *records = nullptr;
    // No media is a success with count 0 and a null array, a pair that freeMedia() accepts.
    if (reported.empty()) {
        return 0;
    }
    MwMedia* array = m_allocations.array<MwMedia>(reported.size());
    if (!array) {
        return ProviderErrorIo;
    }
    for (std::size_t i = 0; i < reported.size(); ++i) {
        // The ID is the position in this report, from 1: three media get 1, 2 and 3. A medium can
        // have another ID in the next report when one before it has gone.
        array[i].mediaId = std::uint32_t(i + 1);
        array[i].type = reported[i].type;
        array[i].description = m_allocations.string(reported[i].description);
        array[i].state = reported[i].state;
    }
    *count = std::uint32_t(reported.size());
    *records = array;
    return 0;
}

std::int32_t CProviderMediaManager::freeMedia(std::uint32_t count, MwMedia* records)
{
    if (!records) {
        // Null with count 0 is the empty result of media() coming back; null with any other count
        // is a caller's mistake.
        return count ? ProviderErrorInvalidParameter : 0;
    }
    if (!m_allocations.owns(records)) {
        return ProviderErrorInvalidPointer;
    }
    // The descriptions go first, since their pointers are stored in the array released after the
    // loop. The count must be the one media() gave with this array.
    for (std::uint32_t i = 0; i < count; ++i) {
        m_allocations.release(records[i].description);
    }
    m_allocations.release(records);
    return 0;
}

int CProviderMediaManager::openHandles()
{
    Lock lock(m_table.mutex());
    return int(m_handles.size());
}
