/*
 * Turns parsed adb answers into the fields and display rows of CAndroidFacts. The add functions
 * each take one parsed answer and fill their own part of the facts, so a caller can leave one out
 * when the phone did not give that answer. Numbers pass through toNumber(), and a status or health
 * code without a known word is shown as the phone gave it. The functions keep no state, apart from
 * constant tables.
 */
#include "phonelib/android/adbfacts.h"

#include "platform/native/nativetext.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace AdbFacts {

namespace {

std::u16string utf16(const std::string& text)
{
    return Platform::fromUtf8(text);
}

// A value for a name: none when it holds control characters (an answer that is no name).
std::u16string nameText(const std::string& text)
{
    // Bytes from 0x80 up pass, so names in other scripts are kept; a single control character
    // drops the whole name.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            return std::u16string();
        }
    }
    return utf16(text);
}

bool toNumber(const std::string& text, long& value)
{
    // Empty text must be refused here: strtol would stop at its closing null, and the check below
    // would take it for a number.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be used up: "42" is a number, "42 mV" is not. On failure value may
    // have been changed, so callers use it only after true.
    return end && *end == '\0';
}

// BatteryManager's constants.
std::u16string statusText(const std::string& code)
{
    static const char16_t* const names[] = {nullptr, u"Unknown", u"Charging", u"Discharging",
                                            u"Not charging", u"Full"};
    long value = 0;
    // The range check also keeps the null entry at index 0 from being returned. Code "2" gives
    // "Charging", while "9" comes back as "9".
    if (toNumber(code, value) && value >= 1 && value <= 5) {
        return names[value];
    }
    return utf16(code);
}

std::u16string healthText(const std::string& code)
{
    static const char16_t* const names[] = {nullptr,         u"Unknown",
                                            u"Good",         u"Overheated",
                                            u"Dead",         u"Over voltage",
                                            u"Failure",      u"Cold"};
    long value = 0;
    if (toNumber(code, value) && value >= 1 && value <= 7) {
        return names[value];
    }
    return utf16(code);
}

std::u16string formatted(const char* format, double value)
{
    // The format must hold exactly one conversion for a double; a result longer than 47 bytes is
    // cut off.
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return Platform::fromUtf8(text);
}

} // namespace

AndroidStatus::Status statusOf(CAdbDevice::State state)
{
    switch (state) {
    case CAdbDevice::Online:
        return AndroidStatus::Usable;
    case CAdbDevice::Unauthorized:
        return AndroidStatus::Unauthorized;
    case CAdbDevice::Offline:
    case CAdbDevice::Connecting:
        return AndroidStatus::Offline;
    case CAdbDevice::OtherMode:
        return AndroidStatus::OtherMode;
    case CAdbDevice::NoPermission:
        return AndroidStatus::NoPermission;
    }
    return AndroidStatus::Offline;
}

std::u16string deviceName(const std::string& output)
{
    // Only the first line counts, so the line end that the shell prints does not become part of
    // the name.
    const std::string name = output.substr(0, output.find_first_of("\r\n"));
    // Unset settings print "null"; a shell without the command prints an error.
    if (name.empty() || name == "null" || name.size() > 256 ||
        name.find("not found") != std::string::npos) {
        return std::u16string();
    }
    return nameText(name);
}

bool isUsableSerial(const std::string& serial)
{
    if (serial.empty() || serial.size() > 64) {
        return false;
    }
    for (const unsigned char c : serial) {
        // Refuses control characters and the blank at the lower end, DEL and non-ASCII bytes at
        // the upper end.
        if (c <= ' ' || c >= 0x7f) {
            return false;
        }
    }
    return true;
}

void addProperties(const CAdbProperties& properties, CAndroidFacts& facts)
{
    facts.manufacturer = nameText(properties.value("ro.product.manufacturer"));
    facts.model = nameText(properties.value("ro.product.model"));
    const std::string serial = properties.value("ro.serialno");
    // An unusable serial number leaves the field as it was; the backend's record then falls back
    // to the server's name for the phone.
    if (isUsableSerial(serial)) {
        facts.serialNumber = utf16(serial);
    }
    facts.androidVersion = utf16(properties.value("ro.build.version.release"));
    facts.build = utf16(properties.value("ro.build.display.id"));
    facts.sdkLevel = utf16(properties.value("ro.build.version.sdk"));
    facts.securityPatch = utf16(properties.value("ro.build.version.security_patch"));
    std::string locale = properties.value("persist.sys.locale");
    if (locale.empty()) {
        locale = properties.value("ro.product.locale");
    }
    facts.locale = utf16(locale);
}

void addBattery(const CAdbBattery& battery, CAndroidFacts& facts)
{
    facts.batteryPercent = battery.percent();
    // Values shown in words of their own, or not at all (they make up the charge).
    static const std::set<std::string> shown = {
        "level", "scale", "status", "health", "temperature", "voltage", "technology",
        "present", "AC powered", "USB powered", "Wireless powered", "Dock powered",
        "Charge counter"};
    const std::string status = battery.value("status");
    if (!status.empty()) {
        facts.battery.emplace_back(u"State", statusText(status));
    }
    const std::string health = battery.value("health");
    if (!health.empty()) {
        facts.battery.emplace_back(u"Health", healthText(health));
    }
    std::u16string chargers;
    // Several sources can be true at once; AC and USB together give "AC, USB".
    for (const char* name : {"AC", "USB", "Wireless", "Dock"}) {
        if (battery.value(std::string(name) + " powered") == "true") {
            chargers += (chargers.empty() ? u"" : u", ") + utf16(name);
        }
    }
    // Without an AC or USB entry there is no charger row, so silence is not told as "Not
    // connected".
    if (!battery.value("AC powered").empty() || !battery.value("USB powered").empty()) {
        facts.battery.emplace_back(u"Charger", chargers.empty() ? u"Not connected" : chargers);
    }
    long number = 0;
    if (toNumber(battery.value("temperature"), number)) {
        // The phone gives tenths of a degree: 253 becomes 25.3. The literal is split before the C
        // because C is a hex digit and would otherwise be read as part of the escape \xb0.
        facts.battery.emplace_back(u"Temperature", formatted("%.1f \xc2\xb0""C", number / 10.0));
    }
    // 4123 is taken as millivolts and gives "4.12 V"; 4 is below 100, so it is taken as volts and
    // gives "4.00 V".
    if (toNumber(battery.value("voltage"), number)) {
        // Millivolts; a few phones give volts.
        facts.battery.emplace_back(
            u"Voltage", formatted("%.2f V", number >= 100 ? number / 1000.0 : double(number)));
    }
    // Microampere hours: 3250000 gives "3250 mAh". Zero and negative counters get no row.
    if (toNumber(battery.value("Charge counter"), number) && number > 0) {
        facts.battery.emplace_back(u"Charge counter", formatted("%.0f mAh", number / 1000.0));
    }
    const std::string technology = battery.value("technology");
    if (!technology.empty()) {
        facts.battery.emplace_back(u"Technology", utf16(technology));
    }
    // Values this function has no wording for follow last, under the phone's own names. A new row
    // made above needs its key in shown, or the value appears twice.
    for (const auto& entry : battery.values()) {
        if (!shown.count(entry.first)) {
            facts.battery.emplace_back(utf16(entry.first), utf16(entry.second));
        }
    }
}

void addStorage(const CAdbStorage& storage, CAndroidFacts& facts)
{
    facts.storages.push_back({u"Internal storage", storage.freeBytes(), storage.totalBytes()});
}

} // namespace AdbFacts
