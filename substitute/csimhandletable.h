#pragma once

#include "device/middleware/api/middlewareapi.h"
#include "substitute/phones/csimphone.h"

#include "platform/native/cnativemutex.h"

#include <cstdint>
#include <string>
#include <vector>

/** What the three modules of the substitute share: who initialised which module, the handle
 *  numbers (one sequence for all modules, so a handle of one module is never valid in another)
 *  and the plugged phones as the watcher last read them.
 *
 *  Threads: any caller thread and the watcher's thread. mutex() guards everything here and
 *  also the handle maps the modules keep; methods marked "locked" take it themselves, the
 *  others expect the caller to hold it. It is never held while a listener is called. */
class CSimHandleTable
{
public:
    enum Module
    {
        FileSystem,
        DeviceManagement,
        MediaManagement,
        ModuleCount
    };

    Platform::CNativeMutex& mutex() { return m_mutex; }

    /** Whether \a module has a user; mutex() held. */
    bool hasUsers(Module module) const { return m_users[module] > 0; }
    /** A handle number not used before; mutex() held. */
    MwHandle newHandle() { return m_nextHandle++; }
    /** The plugged phones; mutex() held. */
    const std::vector<CSimPhone>& phones() const { return m_phones; }
    /** Puts \a phones in place of the plugged phones and gives back the old list; mutex() held. */
    void swapPhones(std::vector<CSimPhone>& phones) { m_phones.swap(phones); }

    /** Counts a user of \a module at \a version; true when no module had a user before.
     *  Locked. */
    bool addUser(Module module, std::int32_t version);
    /** Takes a user of \a module back: \a moduleDone when it was the module's last, \a last
     *  when it was the last of all modules. SimErrorNotInitialized when there was none. Locked. */
    std::int32_t removeUser(Module module, bool& moduleDone, bool& last);
    /** The version \a module was initialised with, or SimErrorNotInitialized. Locked. */
    std::int32_t apiVersion(Module module);
    /** Whether \a module has a user. Locked. */
    bool isInitialized(Module module);
    /** The plugged phone with \a serialNumber, or reached by \a deviceId when that is not 0.
     *  Locked. */
    bool findPhone(const std::u16string& serialNumber, std::uint32_t deviceId, CSimPhone& phone);

private:
    Platform::CNativeMutex m_mutex;
    std::int32_t m_versions[ModuleCount] = {};
    std::uint32_t m_users[ModuleCount] = {};
    MwHandle m_nextHandle = 1;
    std::vector<CSimPhone> m_phones;
};
