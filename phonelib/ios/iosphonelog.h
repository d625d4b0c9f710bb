#pragma once

#include "phonelib/ios/ciosfacts.h"

#include <cstdint>
#include <string>
#include <vector>

/** The phone log the library writes for an iPhone whose companion log cannot be read: the
 *  device XML log format, from what the phone answered (CIosFacts), saying at its top where
 *  it came from and, for a phone that cannot be used yet, what to do. */
namespace IosPhoneLog {

enum Reason
{
    /** The companion application is not installed, or shares no log. */
    NoCompanionLog,
    /** The phone cannot be read (facts.status says why). */
    PhoneNotUsable
};

std::vector<std::uint8_t> write(const CIosFacts& facts, const std::u16string& udid, Reason reason);

/** "12.3 GB" for \a bytes (decimal units, as the phone's own settings show them). */
std::u16string sizeText(std::uint64_t bytes);

} // namespace IosPhoneLog
