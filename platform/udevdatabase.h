#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

/** Names and values, in the order the source gave them. */
using UdevPairs = std::vector<std::pair<std::string, std::string>>;

/** What udev knows of one device. */
struct UdevRecord
{
    std::string syspath;  // "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2"
    std::string sysname;  // "1-2"
    std::string subsystem; // "usb"
    std::string devtype;  // "usb_device"; empty when the device has none
    std::string devnode;  // "/dev/bus/usb/001/004"; empty when the device has none
    std::string driver;   // the bound driver; empty when none
    std::string parentSyspath; // empty for a device without a parent
    UdevPairs properties; // the udev properties: ID_VENDOR_FROM_DATABASE, ID_USB_INTERFACES, ...
    UdevPairs attributes; // the sysfs attributes asked for that the device has

    /** The value of the property \a name; empty when the device has none. */
    std::string property(const std::string& name) const;
    /** The value of the attribute \a name, cut at its end of line; empty when not read. */
    std::string attribute(const std::string& name) const;
};

/** The device database of udev, one operation per libudev query, so that the PC log can be
 *  tested against a prepared set of devices where libudev cannot be pointed anywhere but at
 *  the running system. Each call opens and closes what it needs; safe to call from any
 *  thread. Linux only. */
class IUdevDatabase
{
public:
    /** No listing holds more devices than this; a system never has so many of one kind. */
    static constexpr std::size_t MaxDevices = 4096;
    /** Values of properties and attributes are cut to this many bytes. */
    static constexpr std::size_t MaxValueBytes = 4096;

    virtual ~IUdevDatabase() = default;

    /** The devices of \a subsystem, of type \a devtype unless that is empty, in udev's order,
     *  each with those of \a attributes that it has. False when udev cannot be asked. */
    virtual bool devices(const std::string& subsystem, const std::string& devtype,
                         const std::vector<std::string>& attributes,
                         std::vector<UdevRecord>& found) = 0;
    /** The device at \a syspath with those of \a attributes that it has; false when udev does
     *  not know it. */
    virtual bool device(const std::string& syspath, const std::vector<std::string>& attributes,
                        UdevRecord& found) = 0;
    /** The properties that udev's hardware database gives the key \a modalias
     *  ("usb:v05ACp12A8"); false when it gives none or cannot be asked. */
    virtual bool hardwareDatabase(const std::string& modalias, UdevPairs& properties) = 0;
};

/** The running system's udev, through libudev. */
IUdevDatabase& nativeUdevDatabase();

} // namespace Platform
