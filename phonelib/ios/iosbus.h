#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** What the PC itself says about iPhones when usbmuxd cannot be asked: whether the usbmuxd
 *  socket answers, and which Apple devices in their usbmux mode are on the USB bus (udev and
 *  its hardware database). */
namespace IosBus {

enum Service
{
    Running,
    NotRunning,
    NotPermitted
};

/** Tries the usbmuxd socket: USBMUXD_SOCKET_ADDRESS ("UNIX:path") as libusbmuxd reads it,
 *  else /var/run/usbmuxd. */
Service probeService();

struct Device
{
    std::u16string serialNumber; // the USB serial number, as usbmuxd would give it
    std::u16string product;      // "iPhone", from udev
};

/** The Apple devices on the bus that usbmuxd would serve (product IDs 0x1290 to 0x12AF), at
 *  most MaxDevices. */
std::vector<Device> devicesOnBus();

constexpr std::size_t MaxDevices = 64;

} // namespace IosBus
