#pragma once

#include "middleware/provider/cphonebackend.h"
#include "phonelib/android/cadbclient.h"
#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbdevicetracker.h"
#include "phonelib/androidphone/candroidfacts.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** Android phones with USB debugging, through the adb server (CAdbClient): the phones the server
 *  lists, hot-plug from its device tracker, records from getprop, the companion's log from the
 *  phone's Documents/Diagnova folder through the sync protocol, and installation by push and
 *  "pm install". A phone the server lists as unauthorised, offline, without permission or in
 *  another mode is listed with a description that says what to do, and its log path serves a
 *  log that says so. A phone passing through "offline" or "connecting" while it connects is
 *  listed only once it stays so for two seconds (the tracker tells its list again then), so
 *  that plugging a phone in adds it once, not as an offline phone first; for a usable phone without the companion's log the library writes one
 *  from getprop, dumpsys battery and df.
 *
 *  Environment: ANDROID_ADB_SERVER_PORT as for the adb tool; DIAGNOVA_ADB names the adb
 *  program that starts a server when none runs (default "adb" on the PATH; empty: never start
 *  one); DIAGNOVA_ADB_SILENCE_MS how long a phone may keep silent (default 10000).
 *
 *  Threads: as CPhoneBackend says. The tracker's thread only stores the latest list and calls
 *  phonesChanged(); the phones' facts are asked on the thread that reads the phones, outside
 *  any lock. m_mutex guards the tracker's list and the published phones, which the transfers
 *  look up; transfers run on their callers' threads with connections of their own. */
class CAdbBackend : public CPhoneBackend
{
public:
    CAdbBackend();
    ~CAdbBackend() override;

    void start(CPhoneEvents& events) override;
    void stop() override;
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

    /** The provider's result for an adb status. */
    static std::int32_t resultOf(const CAdbStatus& status);

private:
    /** One phone the server lists. */
    struct Phone
    {
        CAdbDevice device;
        std::uint32_t deviceId = 0;
        CAndroidFacts facts;
        /** Whether getprop answered (asked again at the next look when it did not). */
        bool factsRead = false;
        CPhoneRecord record;
    };

    void trackerChanged(const std::vector<CAdbDevice>& devices, const CAdbStatus& status);
    /** The phones of \a devices, reusing what is known of phones still in the same state. */
    std::vector<Phone> phonesOf(const std::vector<CAdbDevice>& devices);
    void readFacts(Phone& phone);
    void makeRecord(Phone& phone, const std::vector<Phone>& others);
    bool findPhone(const CPhoneAddress& address, Phone& phone);
    std::vector<std::uint8_t> writtenLog(const Phone& phone);
    CAdbClient client() const;
    /** Whether \a device, in a passing state (offline, connecting), is so for less time than
     *  a phone takes to connect: it is left out until it stays so. */
    bool isPassing(const CAdbDevice& device, std::chrono::steady_clock::time_point now);

    CPhoneEvents* m_events = nullptr;
    CAdbServer m_server;
    int m_silenceMs = 10000;
    std::unique_ptr<CAdbDeviceTracker> m_tracker;
    bool m_first = true;
    std::uint32_t m_nextDeviceId = 1;
    /** When each phone was first seen in its passing state; on the thread reading phones. */
    std::map<std::string, std::pair<std::string, std::chrono::steady_clock::time_point>> m_passing;

    std::mutex m_mutex;
    std::vector<CAdbDevice> m_trackedDevices; // guarded by m_mutex
    bool m_trackerNews = false;               // guarded by m_mutex
    std::vector<Phone> m_phones;              // guarded by m_mutex
};
