/*
 * Writes a log document from the facts collected about a phone, for when the phone has no
 * application log or cannot be read yet. write() passes sections and items to a CPhoneLogWriter in
 * the order they appear and returns its document. The reason selects the introduction and whether
 * battery and memory are included. Some missing facts are shown as "Not available", others are
 * left out.
 */
#include "phonelib/androidphone/androidphonelog.h"

#include "middleware/provider/cphonelogwriter.h"

#include "platform/native/nativetext.h"

#include <cstdio>

namespace AndroidPhoneLog {

namespace {

const std::u16string NotAvailable = u"Not available";

std::u16string orNotAvailable(const std::u16string& text)
{
    return text.empty() ? NotAvailable : text;
}

} // namespace

std::u16string sizeText(std::uint64_t bytes)
{
    // Steps are of 1000, not 1024: 999 gives "999 B", 1536 gives "1.5 KB" and 1500000 gives "1.5
    // MB". The loop stops at the last unit, so 5000 TB stays "5000.0 TB".
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1000.0 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    // Whole bytes have no decimals. The largest 64-bit number is about 18446744.1 TB, which fits
    // the buffer easily.
    std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return Platform::fromUtf8(text);
}

std::vector<std::uint8_t> write(const CAndroidFacts& facts, Reason reason)
{
    CPhoneLogWriter log;
    log.beginSection(u"About this log");
    if (reason == PhoneNotUsable) {
        log.item(u"Source", u"The phone's own answers; it cannot be read yet");
        log.item(u"Status", AndroidStatus::advice(facts.status));
        log.item(u"What to do", AndroidStatus::explanation(facts.status));
    } else {
        log.item(u"Source", u"The phone's own answers; no Diagnova application log on it");
    }
    log.endSection();

    log.beginSection(u"Phone");
    log.item(u"Manufacturer", orNotAvailable(facts.manufacturer));
    log.item(u"Model", orNotAvailable(facts.model));
    // Gives for example "Android 14 (BUILD)", without the brackets when the build is unknown. The
    // device's own version text is used only when no Android version is known.
    std::u16string system;
    if (!facts.androidVersion.empty()) {
        system = u"Android " + facts.androidVersion;
        if (!facts.build.empty()) {
            system += u" (" + facts.build + u")";
        }
    } else {
        system = facts.deviceVersion;
    }
    log.item(u"Software version", orNotAvailable(system));
    // Facts that not every phone gives have no line at all when empty, unlike the main ones above.
    if (!facts.sdkLevel.empty()) {
        log.item(u"API level", facts.sdkLevel);
    }
    if (!facts.securityPatch.empty()) {
        log.item(u"Security patch", facts.securityPatch);
    }
    log.item(u"Name", orNotAvailable(facts.name));
    log.item(u"Serial number", orNotAvailable(facts.serialNumber));
    if (!facts.locale.empty()) {
        log.item(u"Language", facts.locale);
    }
    // The Phone section is still open, so Battery and Memory lie inside it. Each closes itself,
    // and the endSection after this block closes Phone whether or not the block ran.
    if (reason != PhoneNotUsable) {
        log.beginSection(u"Battery");
        // A negative percentage stands for unknown; 0 is a real charge and is shown as "0 %".
        log.item(u"Charge",
                 facts.batteryPercent < 0
                     ? NotAvailable
                     : Platform::fromUtf8(std::to_string(facts.batteryPercent)) + u" %");
        for (const auto& value : facts.battery) {
            log.item(value.first, value.second);
        }
        log.endSection();
        log.beginSection(u"Memory");
        // Without this the section would be empty, as the loop below writes one line per storage.
        if (facts.storages.empty()) {
            log.item(u"Storage free", NotAvailable);
        }
        for (const auto& storage : facts.storages) {
            log.item(storage.description.empty() ? u"Storage free" : storage.description + u" free",
                     sizeText(storage.freeBytes) + u" of " + sizeText(storage.totalBytes));
        }
        log.endSection();
    }
    log.endSection();

    log.beginSection(u"Connectivity");
    log.item(u"Connection", orNotAvailable(facts.connection));
    // Follows the status and not the reason, so a phone in any state but Usable shows the advice
    // for that state here.
    log.item(u"Usable", facts.status == AndroidStatus::Usable ? u"Yes"
                                                             : AndroidStatus::advice(facts.status));
    if (!facts.canInstall) {
        log.item(u"Installing applications",
                 u"Not possible over MTP, which only copies files: switch on USB debugging in the "
                 u"phone's developer options and allow this computer, then install again.");
    }
    log.endSection();
    return log.document();
}

} // namespace AndroidPhoneLog
