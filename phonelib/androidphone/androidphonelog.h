#pragma once

#include "phonelib/androidphone/candroidfacts.h"

#include <cstdint>
#include <string>
#include <vector>

/** The phone log the library writes for an Android phone whose companion log cannot be read:
 *  the device XML log format, from what the phone answered over adb or MTP (CAndroidFacts),
 *  saying at its top where it came from and, for a phone that cannot be used yet, what to do. */
namespace AndroidPhoneLog {

enum Reason
{
    /** The companion application is not installed, or has written no log. */
    NoCompanionLog,
    /** The phone cannot be read (facts.status says why). */
    PhoneNotUsable
};

std::vector<std::uint8_t> write(const CAndroidFacts& facts, Reason reason);

/** "12.3 GB" for \a bytes (decimal units, as the phone's own settings show them). */
std::u16string sizeText(std::uint64_t bytes);

} // namespace AndroidPhoneLog
