/*
 * Gives callers handles through which they read the plugged phones as records, and passes phone
 * changes on to the listener registered on a handle. Most calls check the handle under the table's
 * mutex, copy the phone data and build the caller's records after the lock is gone. The memory
 * inside those records comes from the shared allocations object and goes back through the free
 * functions here, which ask it about ownership first. Where both mutexes are needed, the notice
 * mutex is taken before the table's.
 */
#include "middleware/provider/cproviderdevicemanager.h"

#include "middleware/provider/providerresults.h"

#include <algorithm>
#include <vector>

namespace {

using Lock = std::lock_guard<Platform::CNativeMutex>;

// Compares the whole low byte, so a value must equal one of the constants to get its name;
// anything else becomes "Other". The result is a literal, which fillDevice() copies before handing
// it out.
const char16_t* mediaName(std::uint32_t media)
{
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

CProviderDeviceManager::CProviderDeviceManager(CProviderHandleTable& table,
                                               CProviderAllocations& allocations,
                                               CProviderWatcher& watcher)
    : m_table(table)
    , m_allocations(allocations)
    , m_watcher(watcher)
{
}

std::int32_t CProviderDeviceManager::openDM(MwHandle* handle)
{
    if (!handle) {
        return ProviderErrorInvalidParameter;
    }
    // One lock covers the user check and the insertion, so closeAll() cannot clear the map between
    // the two.
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::DeviceManagement)) {
        return ProviderErrorNotInitialized;
    }
    *handle = m_table.newHandle();
    // The entry itself makes the handle valid for checkHandle(); the null only means that no
    // listener is registered yet.
    m_handles[*handle] = nullptr;
    return 0;
}

// The returned lock must be kept in a named variable for as long as notices have to wait. On the
// watcher's thread it comes back without owning the mutex, because notify() already holds it
// there.
std::unique_lock<Platform::CNativeMutex> CProviderDeviceManager::holdNotices()
{
    // Waiting for a call in progress makes sure no listener is called once the caller returns;
    // on the watcher's own thread (a listener unregistering itself) there is nothing to wait for.
    std::unique_lock<Platform::CNativeMutex> dispatch(m_notifyMutex, std::defer_lock);
    if (!m_watcher.isWatcherThread()) {
        dispatch.lock();
    }
    return dispatch;
}

std::int32_t CProviderDeviceManager::closeDM(MwHandle handle)
{
    // Taken before the table's mutex, the same order as in notify(); the reverse order could leave
    // the two threads waiting for each other.
    const auto dispatch = holdNotices();
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::DeviceManagement)) {
        return ProviderErrorNotInitialized;
    }
    // erase() gives 1 or 0 here, so closing the same handle twice reports an invalid handle the
    // second time.
    return m_handles.erase(handle) ? 0 : ProviderErrorInvalidHandle;
}

// Locks the notice mutex without the exception holdNotices() makes for the watcher's thread, so it
// must not be called from inside a notice.
void CProviderDeviceManager::closeAll()
{
    Lock dispatch(m_notifyMutex);
    Lock lock(m_table.mutex());
    m_handles.clear();
}

// A handle has one listener slot. Registering again replaces the former listener, and
// unregistering must name the one now in the slot.
std::int32_t CProviderDeviceManager::registerDMNotify(MwHandle handle, std::uint32_t state,
                                                      IDMAPIDeviceNotify* notify)
{
    if (state != MwRegister && state != MwUnregister) {
        return ProviderErrorInvalidParameter;
    }
    if (state == MwRegister && !notify) {
        return ProviderErrorInvalidParameter;
    }
    const auto dispatch = holdNotices();
    Lock lock(m_table.mutex());
    if (!m_table.hasUsers(CProviderHandleTable::DeviceManagement)) {
        return ProviderErrorNotInitialized;
    }
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) {
        return ProviderErrorInvalidHandle;
    }
    if (state == MwUnregister) {
        // A null pointer matches an empty slot, so unregistering null on a handle without a
        // listener succeeds.
        if (it->second != notify) {
            return ProviderErrorInvalidParameter;
        }
        it->second = nullptr;
    } else {
        it->second = notify;
    }
    return 0;
}

// The number holds only for this moment; devices() takes its own count under its own lock and may
// find more or fewer phones.
std::int32_t CProviderDeviceManager::deviceCount(MwHandle handle, std::uint32_t* count)
{
    if (!count) {
        return ProviderErrorInvalidParameter;
    }
    Lock lock(m_table.mutex());
    if (const std::int32_t result = checkHandle(handle)) {
        return result;
    }
    *count = std::uint32_t(m_table.phones().size());
    return 0;
}

// On entry the count is the room in the caller's array, on success the number of records written.
// With room for 5 and 2 phones plugged, 2 records are filled and the count becomes 2; a count of 0
// allows a null array.
std::int32_t CProviderDeviceManager::devices(MwHandle handle, std::uint32_t* count,
                                             MwDevice* records)
{
    if (!count || (*count && !records)) {
        return ProviderErrorInvalidParameter;
    }
    // The phones are copied under the lock and turned into caller records after it, so the string
    // allocations do not hold up other users of the table.
    std::vector<CPhoneRecord> phones;
    {
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
        const std::size_t wanted = std::min<std::size_t>(*count, m_table.phones().size());
        phones.reserve(wanted);
        for (std::size_t i = 0; i < wanted; ++i) {
            phones.push_back(m_table.phones()[i].record);
        }
    }
    const std::uint32_t written = std::uint32_t(phones.size());
    for (std::uint32_t i = 0; i < written; ++i) {
        fillDevice(records[i], phones[i]);
    }
    *count = written;
    return 0;
}

std::int32_t CProviderDeviceManager::device(MwHandle handle, const char16_t* serialNumber,
                                            MwDevice* record)
{
    if (!serialNumber || !record) {
        return ProviderErrorInvalidParameter;
    }
    {
        // The lock covers only the handle check; the phone found below is a local object and is
        // read without it.
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
    }
    CProviderPhone phone;
    // The 0 means that no device id is given, so the serial number alone selects the phone.
    if (!m_table.findPhone(serialNumber, 0, phone)) {
        *record = MwDevice();
        return ProviderErrorDeviceNotFound;
    }
    fillDevice(*record, phone.record);
    return 0;
}

// Overwrites the record's pointers without freeing them, so a record that was filled before has to
// go through freeDevices() first. The address of a connection is not set here and stays null from
// the zeroed array.
void CProviderDeviceManager::fillDevice(MwDevice& record, const CPhoneRecord& phone)
{
    record.serialNumber = m_allocations.string(phone.serialNumber);
    record.friendlyName = m_allocations.string(phone.friendlyName);
    record.model = m_allocations.string(phone.model);
    record.manufacturer = m_allocations.string(phone.manufacturer);
    const auto& connections = phone.connections;
    record.connectionCount = std::uint32_t(connections.size());
    record.connections = nullptr;
    // array() allocates one record even for a count of 0, so a phone without connections skips it
    // and keeps the null pointer.
    if (!connections.empty()) {
        record.connections = m_allocations.array<MwConnection>(connections.size());
        for (std::size_t i = 0; i < connections.size() && record.connections; ++i) {
            record.connections[i].deviceId = connections[i].deviceId;
            record.connections[i].media = connections[i].media;
            record.connections[i].mediaName = m_allocations.string(mediaName(connections[i].media));
        }
    }
}

// Releases whatever in the record is ours and leaves foreign pointers alone.
void CProviderDeviceManager::clearDevice(MwDevice& record)
{
    m_allocations.release(record.serialNumber);
    m_allocations.release(record.friendlyName);
    m_allocations.release(record.model);
    m_allocations.release(record.manufacturer);
    // Ownership is tested before the array is read; without it the loop would walk memory that is
    // foreign or already freed. The strings go before the array, since they are reached only
    // through it.
    if (record.connections && m_allocations.owns(record.connections)) {
        for (std::uint32_t i = 0; i < record.connectionCount; ++i) {
            m_allocations.release(record.connections[i].mediaName);
            m_allocations.release(record.connections[i].address);
        }
        m_allocations.release(record.connections);
    }
    // The reset leaves null pointers, so freeing the same record again does nothing and succeeds.
    record = MwDevice();
}

// Goes through all the records even after a foreign pointer turns up. If the second of three holds
// one, all three are still cleared and the call reports an invalid pointer.
std::int32_t CProviderDeviceManager::freeDevices(std::uint32_t count, MwDevice* records)
{
    if (count && !records) {
        return ProviderErrorInvalidParameter;
    }
    bool allOurs = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const MwDevice& record = records[i];
        for (const void* pointer :
             {static_cast<const void*>(record.serialNumber),
              static_cast<const void*>(record.friendlyName), static_cast<const void*>(record.model),
              static_cast<const void*>(record.manufacturer),
              static_cast<const void*>(record.connections)}) {
            // Must run before clearDevice(), which releases the blocks and resets the pointers
            // tested here.
            allOurs = allOurs && (!pointer || m_allocations.owns(pointer));
        }
        clearDevice(records[i]);
    }
    return allOurs ? 0 : ProviderErrorInvalidPointer;
}

std::int32_t CProviderDeviceManager::deviceInfo(MwHandle handle, const char16_t* serialNumber,
                                                std::uint32_t kind, MwDeviceInfo** info)
{
    if (!serialNumber || !info) {
        return ProviderErrorInvalidParameter;
    }
    *info = nullptr;
    // Tested before the handle, so an unsupported kind is reported even on a handle that is not
    // open.
    if (kind != MwDeviceInfoGeneral) {
        return ProviderErrorNotSupported;
    }
    {
        Lock lock(m_table.mutex());
        if (const std::int32_t result = checkHandle(handle)) {
            return result;
        }
    }
    CProviderPhone phone;
    if (!m_table.findPhone(serialNumber, 0, phone)) {
        return ProviderErrorDeviceNotFound;
    }
    MwDeviceInfo* record = m_allocations.array<MwDeviceInfo>(1);
    if (!record) {
        return ProviderErrorIo;
    }
    record->kind = MwDeviceInfoGeneral;
    // Null tells the caller that the phone gave no description, which differs from an empty one.
    record->description =
        phone.record.hasDescription ? m_allocations.string(phone.record.description) : nullptr;
    record->softwareVersion = phone.record.softwareVersion.empty()
                                  ? nullptr
                                  : m_allocations.string(phone.record.softwareVersion);
    *info = record;
    return 0;
}

std::int32_t CProviderDeviceManager::freeDeviceInfo(std::uint32_t kind, MwDeviceInfo* info)
{
    if (kind != MwDeviceInfoGeneral) {
        return ProviderErrorNotSupported;
    }
    if (!info) {
        return 0;
    }
    // Has to come before the members are read: for a block already freed, reading them would touch
    // released memory.
    if (!m_allocations.owns(info)) {
        return ProviderErrorInvalidPointer;
    }
    m_allocations.release(info->description);
    m_allocations.release(info->softwareVersion);
    m_allocations.release(info);
    return 0;
}

// Checks the handle and calls the watcher under one lock, so closeDM() on another thread cannot
// remove the handle in between.
std::int32_t CProviderDeviceManager::refreshDeviceList(MwHandle handle)
{
    Lock lock(m_table.mutex());
    if (const std::int32_t result = checkHandle(handle)) {
        return result;
    }
    m_watcher.refreshNow();
    return 0;
}

// Tests for users first, so an old handle used after the last Terminate reports a module that is
// not initialised, not a bad handle.
std::int32_t CProviderDeviceManager::checkHandle(MwHandle handle) const
{
    if (!m_table.hasUsers(CProviderHandleTable::DeviceManagement)) {
        return ProviderErrorNotInitialized;
    }
    return m_handles.count(handle) ? 0 : ProviderErrorInvalidHandle;
}

void CProviderDeviceManager::notify(const CProviderChanges& changes)
{
    Lock dispatch(m_notifyMutex);
    // The listeners are copied so that the table's mutex is free during the calls; a listener can
    // then ask for devices from inside its notice.
    std::vector<IDMAPIDeviceNotify*> listeners;
    {
        Lock lock(m_table.mutex());
        for (const auto& entry : m_handles) {
            if (entry.second) {
                listeners.push_back(entry.second);
            }
        }
    }
    for (IDMAPIDeviceNotify* listener : listeners) {
        if (changes.listUpdated) {
            listener->deviceListUpdated();
        }
        // Removals go out before additions, so a listener that gets the same serial number in both
        // lists ends with the phone present. The string pointers belong to the change lists and
        // are meant for the duration of the call.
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

int CProviderDeviceManager::openHandles()
{
    Lock lock(m_table.mutex());
    return int(m_handles.size());
}
