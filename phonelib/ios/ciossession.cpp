/*
 * Opens a phone by its UDID and turns lockdownd's property list answers into plain values. The
 * constructor settles for the object's lifetime whether there is a device, a trusted session or a
 * plain client. text(), number() and flag() all fetch through value(), check the node's type and
 * free the node. readIdentity() and readHealth() fill a CIosFacts with them, and battery wear
 * comes from a separate diagnostics_relay connection. An answer that is missing or unusable leaves
 * its field at the unknown value and does not stop the rest.
 */
#include "phonelib/ios/ciossession.h"

#include "platform/native/nativetext.h"

#include <libimobiledevice/diagnostics_relay.h>

#include <cstdlib>
#include <cstring>

// Ends in one of four states: no device, a device without a client, a device with a plain client,
// or a trusted session.
CIosSession::CIosSession(const std::string& udid)
{
    if (idevice_new_with_options(&m_device, udid.c_str(), IDEVICE_LOOKUP_USBMUX) !=
        IDEVICE_E_SUCCESS) {
        // The status keeps its initial NotAnswering, and with no lockdownd client the value
        // readers all report missing.
        m_device = nullptr;
        return;
    }
    const lockdownd_error_t result =
        lockdownd_client_new_with_handshake(m_device, &m_lockdown, Label);
    if (result == LOCKDOWN_E_SUCCESS) {
        m_trusted = true;
        m_status = IosStatus::Usable;
        return;
    }
    m_lockdown = nullptr;
    // Taken from the handshake's error, which says why there is no trust; the second attempt below
    // does not change it.
    m_status = IosStatus::fromLockdownError(result);
    // Without trust the phone still tells a few values outside a session.
    if (lockdownd_client_new(m_device, &m_lockdown, Label) != LOCKDOWN_E_SUCCESS) {
        m_lockdown = nullptr;
    }
}

CIosSession::~CIosSession()
{
    // The client talks over the device, so it is released before the device handle.
    if (m_lockdown) {
        lockdownd_client_free(m_lockdown);
    }
    if (m_device) {
        idevice_free(m_device);
    }
}

std::uint32_t CIosSession::muxHandle() const
{
    std::uint32_t handle = 0;
    if (!m_device || idevice_get_handle(m_device, &handle) != IDEVICE_E_SUCCESS) {
        return 0;
    }
    return handle;
}

// The caller owns the returned node and has to free it with plist_free(). Null stands for no
// client, a lockdownd error or no value.
plist_t CIosSession::value(const char* domain, const char* key)
{
    if (!m_lockdown) {
        return nullptr;
    }
    plist_t node = nullptr;
    if (lockdownd_get_value(m_lockdown, domain, key, &node) != LOCKDOWN_E_SUCCESS) {
        if (node) {
            plist_free(node);
        }
        return nullptr;
    }
    return node;
}

std::u16string CIosSession::text(const char* domain, const char* key)
{
    plist_t node = value(domain, key);
    std::u16string result;
    if (node && plist_get_node_type(node) == PLIST_STRING) {
        char* chars = nullptr;
        plist_get_string_val(node, &chars);
        if (chars) {
            const std::size_t length = std::strlen(chars);
            // The limit counts UTF-8 bytes. A longer text is dropped whole, not cut, so no half
            // name or split character gets through.
            if (length <= MaxTextSize) {
                result = Platform::fromUtf8(std::string_view(chars, length));
            }
            std::free(chars);
        }
    }
    if (node) {
        plist_free(node);
    }
    return result;
}

// result is written only when true is returned, so a caller's default survives a missing value.
bool CIosSession::number(const char* domain, const char* key, std::uint64_t& result)
{
    plist_t node = value(domain, key);
    const bool ok = node && plist_get_node_type(node) == PLIST_UINT;
    if (ok) {
        plist_get_uint_val(node, &result);
    }
    if (node) {
        plist_free(node);
    }
    return ok;
}

bool CIosSession::flag(const char* domain, const char* key, bool& result)
{
    plist_t node = value(domain, key);
    const bool ok = node && plist_get_node_type(node) == PLIST_BOOLEAN;
    if (ok) {
        // libplist stores a boolean through a uint8_t pointer, so it cannot write straight into
        // the bool.
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        result = value != 0;
    }
    if (node) {
        plist_free(node);
    }
    return ok;
}

void CIosSession::readIdentity(CIosFacts& facts)
{
    facts.status = m_status;
    facts.deviceName = text(nullptr, "DeviceName");
    facts.deviceClass = text(nullptr, "DeviceClass");
    facts.productType = text(nullptr, "ProductType");
    facts.productVersion = text(nullptr, "ProductVersion");
    facts.buildVersion = text(nullptr, "BuildVersion");
    // These three are asked for only within a trusted session; otherwise they stay empty.
    if (m_trusted) {
        facts.serialNumber = text(nullptr, "SerialNumber");
        facts.modelNumber = text(nullptr, "ModelNumber");
        facts.regionInfo = text(nullptr, "RegionInfo");
    }
}

void CIosSession::readHealth(CIosFacts& facts)
{
    if (!m_trusted) {
        return;
    }
    constexpr const char* battery = "com.apple.mobile.battery";
    std::uint64_t percent = 0;
    // A percentage above 100 is treated as no answer and leaves -1.
    if (number(battery, "BatteryCurrentCapacity", percent) && percent <= 100) {
        facts.batteryPercent = int(percent);
    }
    // Shared by the three queries below; it is read only after flag() has set it, so an earlier
    // answer cannot leak into the next field.
    bool on = false;
    if (flag(battery, "BatteryIsCharging", on)) {
        facts.batteryCharging = on ? 1 : 0;
    }
    if (flag(battery, "ExternalConnected", on)) {
        facts.externalPower = on ? 1 : 0;
    }
    if (flag(battery, "FullyCharged", on)) {
        facts.fullyCharged = on ? 1 : 0;
    }
    constexpr const char* disk = "com.apple.disk_usage";
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    // TotalDataAvailable is asked for only when AmountDataAvailable gives no number. More free
    // than total space discards both: 130 free of 128 leaves hasStorage false.
    if (number(disk, "TotalDiskCapacity", total) &&
        (number(disk, "AmountDataAvailable", available) ||
         number(disk, "TotalDataAvailable", available)) &&
        available <= total) {
        facts.hasStorage = true;
        facts.totalBytes = total;
        facts.freeBytes = available;
    }
    readBatteryHealth(facts);
    constexpr const char* international = "com.apple.international";
    facts.language = text(international, "Language");
    facts.locale = text(international, "Locale");
}

namespace {

// A number of \a dict no larger than \a limit; -1 when missing, of another type or larger.
int boundedNumber(plist_t dict, const char* key, std::uint64_t limit)
{
    // The node still belongs to dict and must not be freed here.
    const plist_t node = plist_dict_get_item(dict, key);
    std::uint64_t value = 0;
    if (!node || plist_get_node_type(node) != PLIST_UINT) {
        return -1;
    }
    plist_get_uint_val(node, &value);
    // The limit also keeps the cast to int in range. With a limit of 100000, 100000 is kept and
    // 100001 gives -1.
    return value <= limit ? int(value) : -1;
}

} // namespace

// Needs a trusted session, which readHealth() has checked. Each failure on the way leaves the
// battery health fields at -1.
void CIosSession::readBatteryHealth(CIosFacts& facts)
{
    lockdownd_service_descriptor_t service = nullptr;
    if (lockdownd_start_service(m_lockdown, DIAGNOSTICS_RELAY_SERVICE_NAME, &service) !=
        LOCKDOWN_E_SUCCESS) {
        return;
    }
    diagnostics_relay_client_t relay = nullptr;
    const diagnostics_relay_error_t made = diagnostics_relay_client_new(m_device, service, &relay);
    lockdownd_service_descriptor_free(service);
    if (made != DIAGNOSTICS_RELAY_E_SUCCESS) {
        return;
    }
    plist_t result = nullptr;
    if (diagnostics_relay_query_ioregistry_entry(relay, nullptr, "AppleSmartBattery", &result) ==
            DIAGNOSTICS_RELAY_E_SUCCESS &&
        result && plist_get_node_type(result) == PLIST_DICT) {
        // The entry's properties sit one level down. battery is borrowed from result, so result is
        // freed only after the numbers are read.
        const plist_t battery = plist_dict_get_item(result, "IORegistry");
        if (battery && plist_get_node_type(battery) == PLIST_DICT) {
            // A phone battery has some thousand cycles and mAh at most; larger is no answer.
            facts.cycleCount = boundedNumber(battery, "CycleCount", 100000);
            facts.designCapacity = boundedNumber(battery, "DesignCapacity", 100000);
            facts.fullCapacity = boundedNumber(battery, "NominalChargeCapacity", 100000);
            // A negative value means that the first key gave nothing usable, so the second is
            // tried; if that fails too, the field stays -1.
            if (facts.fullCapacity < 0) {
                facts.fullCapacity = boundedNumber(battery, "AppleRawMaxCapacity", 100000);
            }
        }
    }
    if (result) {
        plist_free(result);
    }
    // Ends the relay session politely while the connection is still open; freeing the client
    // closes it.
    diagnostics_relay_goodbye(relay);
    diagnostics_relay_client_free(relay);
}
