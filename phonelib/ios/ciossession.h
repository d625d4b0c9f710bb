#pragma once

#include "phonelib/ios/ciosfacts.h"

#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>

#include <cstdint>
#include <string>

/** One conversation with an iPhone through usbmuxd: the device handle and a lockdownd client
 *  with a session (the handshake) when the phone trusts this PC. Reads lockdownd values with
 *  their types checked: a value of another type, or longer than MaxTextSize, counts as
 *  missing. Everything is closed by the destructor.
 *
 *  Threads: one thread at a time; each transfer makes its own session. */
class CIosSession
{
public:
    static constexpr std::size_t MaxTextSize = 256;
    /** Label the phone's logs show for this program's connections. */
    static constexpr const char* Label = "diagnova";

    explicit CIosSession(const std::string& udid);
    ~CIosSession();
    CIosSession(const CIosSession&) = delete;
    CIosSession& operator=(const CIosSession&) = delete;

    /** Whether usbmuxd knows the phone. */
    bool hasDevice() const { return m_device != nullptr; }
    /** Whether the handshake made a session: the phone trusts this PC. */
    bool isTrusted() const { return m_trusted; }
    IosStatus::Status status() const { return m_status; }

    idevice_t device() const { return m_device; }
    /** The lockdownd client (with a session when trusted); null when none could be made. */
    lockdownd_client_t lockdown() const { return m_lockdown; }
    /** usbmuxd's number of the phone; 0 when unknown. */
    std::uint32_t muxHandle() const;

    /** Who the phone is (answered also without trust, as far as the phone tells). */
    void readIdentity(CIosFacts& facts);
    /** Battery, its health, storage and language (trusted phones only). */
    void readHealth(CIosFacts& facts);

    /** The string value \a key of \a domain (null: the root domain); empty when missing. */
    std::u16string text(const char* domain, const char* key);
    bool number(const char* domain, const char* key, std::uint64_t& value);
    bool flag(const char* domain, const char* key, bool& value);

private:
    plist_t value(const char* domain, const char* key);
    /** Cycle count and capacities from diagnostics_relay, when the phone offers them. */
    void readBatteryHealth(CIosFacts& facts);

    idevice_t m_device = nullptr;
    lockdownd_client_t m_lockdown = nullptr;
    bool m_trusted = false;
    IosStatus::Status m_status = IosStatus::NotAnswering;
};
