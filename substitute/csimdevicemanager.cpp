/*
 * Serves the device-management calls: it opens handles, lists phones, and passes phone changes to
 * the listeners registered on those handles. m_handles maps each open handle to its listener, or
 * to null, and is guarded by the table's mutex. A second mutex, m_notifyMutex, is held while
 * listeners are called; where both are needed it is taken first, and that order must be kept to
 * avoid a deadlock. Strings and arrays given to callers come from m_allocations and go back
 * through freeDevices or freeDeviceInfo.
 */
#include "substitute/csimdevicemanager.h"

#include "substitute/phones/simresults.h"

#include <algorithm>
#include <vector>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

const char16_t* mediaName(std::uint32_t media)
{
    // Bits above the low byte are ignored. The comparison is exact, so a low byte combining two
    // media gives "Other", unlike connectionRank in the file-system calls, which tests single
    // bits.
    switch (media & 0xFF) {
    case MwMediaUsb:
        return u"USB";
    case MwMediaBluetooth:
        return u"Bluetooth";
    case MwMediaInfrared:
        return u"Infrared";
    case MwMediaSerial:
        return u"Serial";
    default:
        return u"Other";
    }
}

} // namespace

CSimDeviceManager::CSimDeviceManager(CSimHandleTable& table, CSimAllocations& allocations,
                                     CSimPhoneWatcher& watcher)
    : m_table(table)
    , m_allocations(allocations)
    , m_watcher(watcher)
{
}

std::int32_t CSimDeviceManager::openDM(MwHandle* handle)
{
    if (!handle) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::DeviceManagement)) {
        return SimErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    // A null entry marks an open handle without a listener; notify skips it.
    m_handles[*handle] = nullptr;
    return 0;
}

// The caller keeps the returned lock for as long as it changes m_handles. On the watcher's thread
// it comes back unlocked, because notify already holds m_notifyMutex there and locking it again
// would block. It must be called before the table's mutex is taken.
std::unique_lock<Platform::CNativeMutex> CSimDeviceManager::holdNotices()
{
    // Waiting for a call in progress makes sure no listener is called once the caller returns;
    // on the watcher's own thread (a listener unregistering itself) there is nothing to wait for.
    std::unique_lock<Platform::CNativeMutex> dispatch(m_notifyMutex, std::defer_lock);
    if (!m_watcher.isWatcherThread()) {
        dispatch.lock();
    }
    return dispatch;
}

std::int32_t CSimDeviceManager::closeDM(MwHandle handle)
{
    const auto dispatch = holdNotices();
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::DeviceManagement)) {
        return SimErrorNotInitialized;
    }
    // Erasing the entry drops its listener too, so no separate unregistering is needed before
    // closing.
    return m_handles.erase(handle) ? 0 : SimErrorInvalidHandle;
}

void CSimDeviceManager::closeAll()
{
    // Unlike holdNotices this makes no exception for the watcher's thread, so the call does not
    // belong inside a listener.
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    m_handles.clear();
}

std::int32_t CSimDeviceManager::registerDMNotify(MwHandle handle, std::uint32_t state,
                                                 IDMAPIDeviceNotify* notify)
{
    if (state != MwRegister && state != MwUnregister) {
        return SimErrorInvalidParameter;
    }
    if (state == MwRegister && !notify) {
        return SimErrorInvalidParameter;
    }
    const auto dispatch = holdNotices();
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CSimHandleTable::DeviceManagement)) {
        return SimErrorNotInitialized;
    }
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
        return SimErrorInvalidHandle;
    }
    if (state == MwUnregister) {
        // The caller must name the listener that is registered, so one cannot remove another's by
        // mistake. With none registered, unregistering null matches the empty entry and succeeds.
        if (it->second != notify) {
            return SimErrorInvalidParameter;
        }
        it->second = nullptr;
    } else {
        // A handle has room for one listener; registering again replaces the earlier one without
        // an error.
        it->second = notify;
    }
    return 0;
}

std::int32_t CSimDeviceManager::deviceCount(MwHandle handle, std::uint32_t* count)
{
    if (!count) {
        return SimErrorInvalidParameter;
    }
    Lock lock(m_table.mutex());
    if (const std::int32_t result = checkHandle(handle)) {
        return result;
    }
    *count = std::uint32_t(m_table.phones().size());
    return 0;
}

// On entry count is the room in records, on return the number filled. With room for 5 and two
// phones it becomes 2; with room for 1 and three phones it becomes 1, and the result is still 0.
// Null records are accepted when count is 0.
std::int32_t CSimDeviceManager::devices(MwHandle handle, std::uint32_t* count, MwDevice* records)
{
    if (!count || (*count && !records)) {
        return SimErrorInvalidParameter;
    }
    std::vector<CSimPhone> phones;
    {
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
        // The phones are copied so that the records can be filled, with all their allocations,
        // after the table's mutex is released.
        phones = m_table.phones();
    }
    const std::uint32_t written = std::min<std::uint32_t>(*count, std::uint32_t(phones.size()));
    for (std::uint32_t i = 0; i < written; ++i) {
        fillDevice(records[i], phones[i]);
    }
    *count = written;
    return 0;
}

std::int32_t CSimDeviceManager::device(MwHandle handle, const char16_t* serialNumber,
                                       MwDevice* record)
{
    if (!serialNumber || !record) {
        return SimErrorInvalidParameter;
    }
    {
        // The lock covers the handle check alone; findPhone is called with the table's mutex
        // released, as in deviceInfo.
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
    }
    CSimPhone phone;
    if (!m_table.findPhone(serialNumber, 0, phone)) {
        *record = MwDevice();
        return SimErrorDeviceNotFound;
    }
    fillDevice(*record, phone);
    return 0;
}

// Overwrites the record without releasing what it held, so a record being reused has to go through
// freeDevices first. The strings are allocated separately from the phone and remain valid when the
// phone is unplugged.
void CSimDeviceManager::fillDevice(MwDevice& record, const CSimPhone& phone)
{
    record.serialNumber = m_allocations.string(phone.serialNumber());
    record.friendlyName = m_allocations.string(phone.friendlyName());
    record.model = m_allocations.string(phone.model());
    record.manufacturer = m_allocations.string(phone.manufacturer());
    const auto& connections = phone.connections();
    record.connectionCount = std::uint32_t(connections.size());
    record.connections = nullptr;
    if (!connections.empty()) {
        record.connections = m_allocations.array<MwConnection>(connections.size());
        // The test of record.connections ends the loop before the first write if the array could
        // not be allocated.
        for (std::size_t i = 0; i < connections.size() && record.connections; ++i) {
            record.connections[i].deviceId = connections[i].deviceId;
            record.connections[i].media = connections[i].media;
            record.connections[i].mediaName = m_allocations.string(mediaName(connections[i].media));
        }
    }
}

void CSimDeviceManager::clearDevice(MwDevice& record)
{
    m_allocations.release(record.serialNumber);
    m_allocations.release(record.friendlyName);
    m_allocations.release(record.model);
    m_allocations.release(record.manufacturer);
    // The array is read only if it was allocated here, since a foreign pointer must not be
    // followed. The names inside go first, because they can be reached only through the array.
    if (record.connections && m_allocations.owns(record.connections)) {
        for (std::uint32_t i = 0; i < record.connectionCount; ++i) {
            m_allocations.release(record.connections[i].mediaName);
            m_allocations.release(record.connections[i].address);
        }
        m_allocations.release(record.connections);
    }
    // Resetting the record leaves no released pointers behind, so freeing the same record again
    // finds only empty fields.
    record = MwDevice();
}

std::int32_t CSimDeviceManager::freeDevices(std::uint32_t count, MwDevice* records)
{
    if (count && !records) {
        return SimErrorInvalidParameter;
    }
    // Ownership is asked before clearDevice, which releases the pointers and wipes the record. One
    // foreign pointer does not stop the loop: if the second of three records holds one, all three
    // are still cleared and the result is SimErrorInvalidPointer. Null fields count as ours.
    bool allOurs = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const MwDevice& record = records[i];
        for (const void* pointer :
             {static_cast<const void*>(record.serialNumber),
              static_cast<const void*>(record.friendlyName), static_cast<const void*>(record.model),
              static_cast<const void*>(record.manufacturer),
              static_cast<const void*>(record.connections)}) {
            allOurs = allOurs && (!pointer || m_allocations.owns(pointer));
        }
        clearDevice(records[i]);
    }
    return allOurs ? 0 : SimErrorInvalidPointer;
}

std::int32_t CSimDeviceManager::deviceInfo(MwHandle handle, const char16_t* serialNumber,
                                           std::uint32_t kind, MwDeviceInfo** info)
{
    if (!serialNumber || !info) {
        return SimErrorInvalidParameter;
    }
    *info = nullptr;
    // The kind is checked before the handle, so an unsupported kind gives SimErrorNotSupported
    // even on an invalid handle. By now info is already null, as it stays on the later failures.
    if (kind != MwDeviceInfoGeneral) {
        return SimErrorNotSupported;
    }
    {
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
    }
    CSimPhone phone;
    if (!m_table.findPhone(serialNumber, 0, phone)) {
        return SimErrorDeviceNotFound;
    }
    MwDeviceInfo* record = m_allocations.array<MwDeviceInfo>(1);
    if (!record) {
        return SimErrorIo;
    }
    record->kind = MwDeviceInfoGeneral;
    // A null description says that the phone has none, which differs from one that is present but
    // empty.
    record->description =
        phone.hasDescription() ? m_allocations.string(phone.description()) : nullptr;
    *info = record;
    return 0;
}

std::int32_t CSimDeviceManager::freeDeviceInfo(std::uint32_t kind, MwDeviceInfo* info)
{
    if (kind != MwDeviceInfoGeneral) {
        return SimErrorNotSupported;
    }
    // Null is accepted as nothing to free, but only for the supported kind, which is checked
    // first.
    if (!info) {
        return 0;
    }
    if (!m_allocations.owns(info)) {
        return SimErrorInvalidPointer;
    }
    // The strings are released before the block that holds their pointers, and only once the block
    // is known to be ours.
    m_allocations.release(info->description);
    m_allocations.release(info->softwareVersion);
    m_allocations.release(info);
    return 0;
}

std::int32_t CSimDeviceManager::refreshDeviceList(MwHandle handle)
{
    Lock lock(m_table.mutex());
    if (const std::int32_t result = checkHandle(handle)) {
        return result;
    }
    m_watcher.refreshNow();
    return 0;
}

// The caller must hold the table's mutex, as m_handles is read without locking here.
// Initialisation is tested first, so a handle used while device management has no users reports
// SimErrorNotInitialized rather than an invalid handle.
std::int32_t CSimDeviceManager::checkHandle(MwHandle handle) const
{
    if (!m_table.hasUsers(CSimHandleTable::DeviceManagement)) {
        return SimErrorNotInitialized;
    }
    return m_handles.count(handle) ? 0 : SimErrorInvalidHandle;
}

// Listeners are collected under the table's mutex but called after its release, so that they can
// call back into methods that lock it, such as deviceCount. m_notifyMutex stays locked throughout,
// which is what holdNotices waits for on other threads.
void CSimDeviceManager::notify(const CSimPhoneChanges& changes)
{
    Lock dispatch(m_notifyMutex);
    std::vector<IDMAPIDeviceNotify*> listeners;
    {
        Lock lock(m_table.mutex());
        for (const auto& entry : m_handles) {
            if (entry.second) {
                listeners.push_back(entry.second);
            }
        }
    }
    // Each listener receives the whole set of changes before the next one is called: the list
    // update first, then removed, added and changed phones.
    for (IDMAPIDeviceNotify* listener : listeners) {
        if (changes.listUpdated) {
            listener->deviceListUpdated();
        }
        for (const auto& serial : changes.removed) {
            listener->deviceRemoved(serial.c_str(), 0);
        }
        for (const auto& serial : changes.added) {
            listener->deviceAdded(serial.c_str(), 0);
        }
        for (const auto& serial : changes.changed) {
            listener->deviceChanged(serial.c_str(), 0);
        }
    }
}

int CSimDeviceManager::openHandles()
{
    Lock lock(m_table.mutex());
    // Counts open handles whether or not a listener is registered on them.
    return int(m_handles.size());
}
