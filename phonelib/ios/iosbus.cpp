/*
 * Answers two independent questions without the help of usbmuxd's protocol. probeService()
 * connects to the daemon's socket and closes it at once, judging by the connect result alone.
 * devicesOnBus() lets udev filter the USB devices by vendor, then keeps those with a fitting
 * product ID and a serial number. Neither keeps any state between calls, and a udev failure gives
 * an empty list.
 */
#include "phonelib/ios/iosbus.h"

#include "platform/native/nativetext.h"

#include <libudev.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace IosBus {

namespace {

// "UNIX:/run/mux" gives "/run/mux". A value without that prefix is ignored and the default path is
// used.
std::string socketPath()
{
    const char* address = std::getenv("USBMUXD_SOCKET_ADDRESS");
    if (address && std::strncmp(address, "UNIX:", 5) == 0) {
        return address + 5;
    }
    return "/var/run/usbmuxd";
}

// Copies the text, because udev's pointer is valid only as long as the device. A value longer than
// limit counts as missing instead of being cut.
std::u16string property(udev_device* device, const char* name, std::size_t limit)
{
    const char* value = udev_device_get_property_value(device, name);
    if (!value) {
        return std::u16string();
    }
    const std::size_t length = std::strlen(value);
    return length > limit ? std::u16string() : Platform::fromUtf8(std::string_view(value, length));
}

} // namespace

Service probeService()
{
    const std::string path = socketPath();
    sockaddr_un address{};
    // The path needs room for its closing zero: a sun_path of 108 bytes takes at most 107
    // characters.
    if (path.size() >= sizeof address.sun_path) {
        return NotRunning;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return NotRunning;
    }
    const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (connected == 0) {
        return Running;
    }
    // A socket that exists but refuses this user is told apart from one where nobody listens.
    return error == EACCES || error == EPERM ? NotPermitted : NotRunning;
}

std::vector<Device> devicesOnBus()
{
    std::vector<Device> devices;
    udev* context = udev_new();
    if (!context) {
        return devices;
    }
    udev_enumerate* enumerate = udev_enumerate_new(context);
    // The conditions narrow the scan step by step; DEVTYPE keeps whole devices and leaves out
    // their interfaces, which would list a phone several times.
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate, "usb") >= 0 &&
        udev_enumerate_add_match_property(enumerate, "DEVTYPE", "usb_device") >= 0 &&
        udev_enumerate_add_match_sysattr(enumerate, "idVendor", "05ac") >= 0 &&
        udev_enumerate_scan_devices(enumerate) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            if (devices.size() >= MaxDevices) {
                break;
            }
            udev_device* device =
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device) {
                continue;
            }
            const char* product = udev_device_get_sysattr_value(device, "idProduct");
            // sysfs gives the ID as hexadecimal text: "12a8" becomes 0x12A8, which is in the range
            // below. A missing ID becomes 0 and is left out.
            const unsigned long id = product ? std::strtoul(product, nullptr, 16) : 0;
            const std::u16string serial = property(device, "ID_SERIAL_SHORT", 64);
            if (id >= 0x1290 && id <= 0x12AF && !serial.empty()) {
                // The device's own short name ("iPhone"), not the database's list of models.
                std::u16string model = property(device, "ID_MODEL", 64);
                if (model.empty()) {
                    model = property(device, "ID_MODEL_FROM_DATABASE", 64);
                }
                devices.push_back({serial, model.empty() ? u"iPhone" : model});
            }
            // Reached for skipped devices as well; the strings in the list are copies and outlive
            // the device.
            udev_device_unref(device);
        }
    }
    if (enumerate) {
        udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return devices;
}

} // namespace IosBus
