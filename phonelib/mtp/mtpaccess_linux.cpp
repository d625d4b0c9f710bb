/*
 * Asks access(2) whether the device node can be read and written: a refusal gives
 * PermissionDenied, any other answer, success included, gives Busy.
 */
#include "phonelib/mtp/mtpaccess.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace MtpAccess {

AndroidStatus::Status statusForAccess(int accessError)
{
    return accessError == EACCES || accessError == EPERM ? AndroidStatus::PermissionDenied
                                                         : AndroidStatus::Busy;
}

AndroidStatus::Status openFailure(std::uint32_t bus, std::uint8_t devnum)
{
    char node[64];
    // Bus 1, device 5 gives /dev/bus/usb/001/005.
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned(bus), unsigned(devnum));
    return statusForAccess(::access(node, R_OK | W_OK) == 0 ? 0 : errno);
}

} // namespace MtpAccess
