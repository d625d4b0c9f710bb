#pragma once

#include <cstdint>
#include <string>

/** Which phone a file-system call is for: its serial number and the backend's own device ID
 *  of the connection the file system was opened on. The phone may have gone since; a backend
 *  answers ProviderErrorNotConnected then. */
struct CPhoneAddress
{
    std::u16string serialNumber;
    std::uint32_t deviceId = 0;
};
