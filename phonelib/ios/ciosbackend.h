#pragma once

#include "middleware/provider/cphonebackend.h"
#include "phonelib/ios/ciosfacts.h"

#include <libimobiledevice/libimobiledevice.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

/** iPhones (and iPads) through usbmuxd and libimobiledevice. The phones come from usbmuxd's
 *  device list, their records from lockdownd; plug, unplug and pairing events from
 *  idevice_event_subscribe. A phone that is on the bus but cannot be used yet (it does not
 *  trust this PC, usbmuxd is not running or not open to this user) is listed with a
 *  description that says what to do, and is asked again every RetryMs until it can be used.
 *  The companion application's log is read from its Documents folder (house_arrest and AFC);
 *  where it has none, the log path serves a log written from the phone's own answers.
 *  Packages are installed through AFC and installation_proxy.
 *
 *  Threads: as CPhoneBackend says. libimobiledevice calls onEvent() on its own thread; it only
 *  notes what happened under m_mutex and wakes the provider. m_mutex guards the phones last
 *  read, the pending events and the removal counts; no call into libimobiledevice is made
 *  with it held. */
class CIosBackend : public CPhoneBackend
{
public:
    /** Most phones listed (a PC with more iPhones is a test lab); the rest of a longer list
     *  is left out, with a message. */
    static constexpr std::size_t MaxPhones = 32;
    static constexpr std::uint32_t RetryMs = 3000;

    void start(CPhoneEvents& events) override;
    void stop() override;
    std::uint32_t pollInterval() const override { return 1000; }
    bool readPhones(bool refresh, std::vector<CPhoneRecord>& phones) override;
    std::vector<CPhoneMedium> media() override;
    std::int32_t checkFolder(const CPhoneAddress& phone, const std::u16string& folder,
                             const std::u16string& currentFolder,
                             std::u16string& normalFolder) override;
    std::int32_t readFile(const CPhoneAddress& phone, const std::u16string& devicePath,
                          const std::u16string& currentFolder, CPhoneFile& file,
                          const Progress& progress) override;
    std::int32_t install(const CPhoneAddress& phone, const std::filesystem::path& package,
                         const std::u16string& name, const std::u16string& targetFolder,
                         const std::u16string& currentFolder, const Progress& progress) override;

    /** Whether \a udid can name a phone: 1 to 64 letters, digits and dashes. */
    static bool isUsableUdid(const char* udid);

private:
    struct Phone
    {
        std::string udid;
        CPhoneRecord record;
        CIosFacts facts;
        std::chrono::steady_clock::time_point asked;
    };

    static void onEvent(const idevice_event_t* event, void* self);
    void noteEvent(int kind, const char* udid);
    /** Asks the phone \a udid who it is; false when usbmuxd no longer knows it. */
    bool query(const std::string& udid, Phone& phone);
    /** The phones listed when usbmuxd cannot be asked: those udev sees on the bus. */
    std::vector<Phone> phonesWithoutService();
    /** The listed phone at \a address; false when it is gone. */
    bool findPhone(const CPhoneAddress& address, Phone& phone);
    /** How often \a udid was unplugged so far. */
    std::uint64_t removals(const std::string& udid);
    /** Whether usbmuxd still lists \a udid. */
    static bool stillListed(const std::string& udid);
    std::uint32_t deviceIdFor(const std::string& udid, std::uint32_t muxHandle);

    CPhoneEvents* m_events = nullptr;
    bool m_subscribed = false;
    bool m_first = true;                  // the reading thread only
    std::map<std::string, Phone> m_known; // the reading thread only
    bool m_tooManyReported = false;       // the reading thread only

    std::mutex m_mutex;
    std::vector<Phone> m_phones;                     // guarded by m_mutex
    std::set<std::string> m_recheck;                 // guarded by m_mutex: added or paired since
    std::map<std::string, std::uint64_t> m_removals; // guarded by m_mutex
    std::map<std::string, std::uint32_t> m_ownIds;   // guarded by m_mutex
    std::uint32_t m_nextOwnId = 0x00F00000;          // guarded by m_mutex
    bool m_serviceReached = false;                   // guarded by m_mutex
    std::atomic<bool> m_dirty{false};
};
