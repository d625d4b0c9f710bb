#pragma once

#include "middleware/api/middlewareapi.h"
#include "middleware/provider/cphonerecord.h"

#include "platform/native/cnativemutex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/** One listed phone: its record as the device manager hands it out (device IDs made unique
 *  across the backends) and which backend serves it. */
struct CProviderPhone
{
    CPhoneRecord record;
    std::size_t backend = 0;
};

/** What the three modules of a provider library share: who initialised which module, the
 *  handle numbers (one sequence for all modules, so a handle of one module is never valid in
 *  another) and the listed phones as the watcher last read them.
 *
 *  Threads: any caller thread and the watcher's thread. mutex() guards everything here and
 *  also the handle maps the modules keep; methods marked "locked" take it themselves, the
 *  others expect the caller to hold it. It is never held while a listener or a backend is
 *  called. */
class CProviderHandleTable
{
public:
    enum Module
    {
        FileSystem,
        DeviceManagement,
        MediaManagement,
        ModuleCount
    };

    /** Device IDs of the backend at \a index are offset by index * DeviceIdSpan. */
    static constexpr std::uint32_t DeviceIdSpan = 0x01000000u;

    Platform::CNativeMutex& mutex() { return m_mutex; }

    /** Whether \a module has a user; mutex() held. */
    bool hasUsers(Module module) const { return m_users[module] > 0; }
    /** A handle number not used before; mutex() held. */
    MwHandle newHandle() { return m_nextHandle++; }
    /** The listed phones; mutex() held. */
    const std::vector<CProviderPhone>& phones() const { return m_phones; }
    /** Puts \a phones in place of the listed phones and gives back the old list; mutex()
     *  held. */
    void swapPhones(std::vector<CProviderPhone>& phones);

    /** Counts a user of \a module at \a version; true when no module had a user before.
     *  Locked. */
    bool addUser(Module module, std::int32_t version);
    /** Takes a user of \a module back: \a moduleDone when it was the module's last, \a last
     *  when it was the last of all modules. ProviderErrorNotInitialized when there was none.
     *  Locked. */
    std::int32_t removeUser(Module module, bool& moduleDone, bool& last);
    /** The version \a module was initialised with, or ProviderErrorNotInitialized. Locked. */
    std::int32_t apiVersion(Module module);
    /** Whether \a module has a user. Locked. */
    bool isInitialized(Module module);
    /** The listed phone with \a serialNumber, or reached by \a deviceId when that is not 0.
     *  Locked. */
    bool findPhone(const std::u16string& serialNumber, std::uint32_t deviceId,
                   CProviderPhone& phone);

private:
    Platform::CNativeMutex m_mutex;
    std::int32_t m_versions[ModuleCount] = {};
    std::uint32_t m_users[ModuleCount] = {};
    MwHandle m_nextHandle = 1;
    std::vector<CProviderPhone> m_phones;
    // Indexes into m_phones, so that a look-up stays quick with thousands of phones.
    std::unordered_map<std::u16string, std::size_t> m_bySerial;
    std::unordered_map<std::uint32_t, std::size_t> m_byDeviceId;
};
