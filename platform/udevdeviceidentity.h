#pragma once

#include <optional>
#include <string>

namespace Platform {

/** How the Linux device classes describe the udev device at \a syspath: its maker from the
 *  udev hardware database and its hardware identifier, each left empty when unknown. False
 *  when udev does not know the device. Linux only. */
bool udevDeviceIdentity(const std::string& syspath, std::optional<std::u16string>& manufacturer,
                        std::optional<std::u16string>& hardwareId);

} // namespace Platform
