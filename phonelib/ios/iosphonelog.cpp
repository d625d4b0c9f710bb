/*
 * Builds the phone log from facts gathered beforehand, without talking to the phone itself.
 * write() fills a log writer section by section and returns its finished document; the reason
 * decides whether advice stands at the top and whether battery and memory are written. Sections
 * nest, so each beginSection needs its endSection on the same path. Facts not given come as empty
 * texts, negative numbers or a cleared flag, and the log either says so or leaves the item out.
 */
#include "phonelib/ios/iosphonelog.h"

#include "middleware/provider/cphonelogwriter.h"

#include "platform/native/nativetext.h"

#include <cstdio>

namespace IosPhoneLog {

namespace {

const std::u16string NotAvailable = u"Not available";

std::u16string orNotAvailable(const std::u16string& text)
{
    return text.empty() ? NotAvailable : text;
}

// A three-way value: below zero there is no answer, zero is no, anything above is yes.
std::u16string yesNo(int value)
{
    return value < 0 ? NotAvailable : value ? u"Yes" : u"No";
}

} // namespace

// Divides by 1000 until the value is below 1000 or the last unit is reached: 12345678901 bytes
// take three divisions to about 12.346 and read "12.3 GB". Plain bytes get no decimals, so 999
// gives "999 B".
std::u16string sizeText(std::uint64_t bytes)
{
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1000.0 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return Platform::fromUtf8(text);
}

std::vector<std::uint8_t> write(const CIosFacts& facts, const std::u16string& udid, Reason reason)
{
    CPhoneLogWriter log;
    log.beginSection(u"About this log");
    if (reason == PhoneNotUsable) {
        log.item(u"Source", u"The phone's own answers; it cannot be read yet");
        log.item(u"Status", IosStatus::advice(facts.status));
        log.item(u"What to do", IosStatus::explanation(facts.status));
    } else {
        log.item(u"Source", u"The phone's own answers; no Diagnova application log on it");
    }
    log.endSection();

    log.beginSection(u"Phone");
    log.item(u"Manufacturer", u"Apple");
    log.item(u"Model", orNotAvailable(facts.productType));
    log.item(u"Device class", orNotAvailable(facts.deviceClass));
    if (!facts.modelNumber.empty()) {
        log.item(u"Model number", facts.modelNumber + facts.regionInfo);
    }
    std::u16string system = facts.productVersion;
    // A build without a version is dropped: the item then reads "Not available" instead of a lone
    // bracket.
    if (!system.empty() && !facts.buildVersion.empty()) {
        system += u" (" + facts.buildVersion + u")";
    }
    log.item(u"Software version", orNotAvailable(system));
    log.item(u"Name", orNotAvailable(facts.deviceName));
    log.item(u"Serial number", orNotAvailable(facts.serialNumber));
    log.item(u"Unique device ID", udid);
    if (!facts.language.empty()) {
        log.item(u"Language", facts.language);
    }
    if (!facts.locale.empty()) {
        log.item(u"Region format", facts.locale);
    }
    // Battery and Memory open inside the Phone section, which is closed only after this block.
    if (reason != PhoneNotUsable) {
        log.beginSection(u"Battery");
        log.item(u"Charge", facts.batteryPercent < 0
                                ? NotAvailable
                                : Platform::fromUtf8(std::to_string(facts.batteryPercent)) + u" %");
        log.item(u"Charging", yesNo(facts.batteryCharging));
        log.item(u"Charger", facts.externalPower < 0 ? NotAvailable
                             : facts.externalPower   ? u"Connected"
                                                     : u"Not connected");
        log.item(u"Fully charged", yesNo(facts.fullyCharged));
        if (facts.cycleCount >= 0) {
            log.item(u"Charge cycles", Platform::fromUtf8(std::to_string(facts.cycleCount)));
        }
        // A design capacity of zero would divide by zero, so the item is then left out. The
        // product is taken in 64 bits: 2800 of 3110 gives 280000 / 3110, cut to 90 %.
        if (facts.designCapacity > 0 && facts.fullCapacity >= 0) {
            // What the battery holds now against what it held new.
            const int health = int(std::int64_t(facts.fullCapacity) * 100 / facts.designCapacity);
            log.item(u"Capacity", Platform::fromUtf8(std::to_string(health)) + u" % of " +
                                      Platform::fromUtf8(std::to_string(facts.designCapacity)) +
                                      u" mAh");
        }
        log.endSection();
        log.beginSection(u"Memory");
        log.item(u"Storage free",
                 facts.hasStorage ? sizeText(facts.freeBytes) + u" of " + sizeText(facts.totalBytes)
                                  : NotAvailable);
        log.endSection();
    }
    log.endSection();

    log.beginSection(u"Connectivity");
    log.item(u"Connection", u"USB (usbmuxd)");
    log.item(u"Trusts this PC", facts.status == IosStatus::Usable ? u"Yes" : u"No");
    log.endSection();
    return log.document();
}

} // namespace IosPhoneLog
