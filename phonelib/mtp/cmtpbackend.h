#pragma once

#include "middleware/provider/cphonebackend.h"
#include "phonelib/androidphone/candroidfacts.h"
#include "phonelib/mtp/cudevmonitor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <libmtp.h>

/** Android phones (and other MTP devices) without USB debugging, through libmtp: phones and
 *  their records (maker, model, serial number, friendly name), the battery level and storages,
 *  the companion's log found by walking the storage's Documents/Diagnova folder and read with
 *  progress (the handler's progress callback cancels), and a log written from those answers
 *  where there is none. Installation is not possible over MTP (it only copies files): install()
 *  answers ProviderErrorNotSupported and the log says to switch on USB debugging. libmtp has
 *  no hot-plug: a udev monitor of USB devices makes the provider look again.
 *
 *  A phone is opened only for a look or a transfer and let go at once, so that a file manager
 *  can have it in between. A phone another program holds (gvfs, a file manager) or this user may
 *  not open is listed all the same, with a description that says so.
 *
 *  Threads: as CPhoneBackend says. Every libmtp call is made under CMtpSession::mutex();
 *  m_mutex guards the published phones and is never held during a libmtp call. */
class CMtpBackend : public CPhoneBackend
{
public:
    CMtpBackend();
    ~CMtpBackend() override;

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

private:
    struct Phone
    {
        LIBMTP_raw_device_t raw{};
        std::uint32_t deviceId = 0;
        CAndroidFacts facts;
        CPhoneRecord record;
    };

    static bool sameDevice(const LIBMTP_raw_device_t& a, const LIBMTP_raw_device_t& b);
    Phone look(const LIBMTP_raw_device_t& raw);
    void makeRecord(Phone& phone, const std::vector<Phone>& others);
    bool findPhone(const CPhoneAddress& address, Phone& phone);

    CPhoneEvents* m_events = nullptr;
    std::unique_ptr<CUdevMonitor> m_monitor;
    std::atomic<bool> m_changed{true};
    std::uint32_t m_nextDeviceId = 1;

    std::mutex m_mutex;
    std::vector<Phone> m_phones; // guarded by m_mutex
};
