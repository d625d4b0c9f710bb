#pragma once

#include "phonelib/androidphone/androidstatus.h"

#include <cstdint>

/** Why an MTP phone on the bus could not be opened: this user may not open its USB device
 *  node, or (the node is open to us) another program holds the phone. */
namespace MtpAccess {

/** Looks at the device node of bus \a bus, device \a devnum. */
AndroidStatus::Status openFailure(std::uint32_t bus, std::uint8_t devnum);
/** The status for the answer of access(2) on the node: 0, or its errno. */
AndroidStatus::Status statusForAccess(int accessError);

} // namespace MtpAccess
