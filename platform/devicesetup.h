#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

/** Identifier of a device setup class. */
struct DeviceClassId
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4 = {};

    bool operator==(const DeviceClassId& other) const
    {
        return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
               data4 == other.data4;
    }
};

/** An open list of the devices of one class; 0 is no list. */
using DeviceList = std::uintptr_t;

/** Outcome of reading one device of a list by index. */
enum class DeviceEnumResult
{
    Found,       // there is a device at this index
    NoMoreItems, // the index is past the last device
    Failed,      // this index could not be read; a later one may still be
};

/** Properties of a device that can be read. */
enum class DeviceProperty
{
    Manufacturer, // the maker of the device (SPDRP_MFG)
    HardwareId, // the first of its hardware identifiers, "USB\VID_0421&PID_0070" (SPDRP_HARDWAREID)
};

/** The device installer's view of the devices, by setup class ("USB", "Bluetooth",
 *  "Infrared"), one operation per call. Safe to call from any thread; a list is used by
 *  one thread at a time. */
class IDeviceSetup
{
public:
    virtual ~IDeviceSetup() = default;

    /** The identifiers of the setup classes named \a className
     *  (SetupDiClassGuidsFromNameW); false when the call fails. May report none. */
    virtual bool classIdsFromName(const std::u16string& className,
                                  std::vector<DeviceClassId>& ids) = 0;
    /** Opens the list of the devices of a class in the current hardware profile
     *  (SetupDiGetClassDevsW with DIGCF_PROFILE). */
    virtual bool openClassDevices(const DeviceClassId& id, DeviceList& list) = 0;
    /** Whether the list has a device number \a index, from 0 (SetupDiEnumDeviceInfo). */
    virtual DeviceEnumResult enumerateDevice(DeviceList list, std::uint32_t index) = 0;
    /** A property of the device number \a index of the list
     *  (SetupDiGetDeviceRegistryPropertyW); false when it cannot be read. */
    virtual bool deviceProperty(DeviceList list, std::uint32_t index, DeviceProperty property,
                                std::u16string& value) = 0;
    /** Closes a list opened by openClassDevices (SetupDiDestroyDeviceInfoList). */
    virtual void closeDeviceList(DeviceList list) = 0;
};

/** The realisation in use: the operating system's, unless a test installed another. */
IDeviceSetup& deviceSetup();

/** Installs \a replacement (not owned) in place of the operating system's realisation; null
 *  returns to it. For tests. */
void setDeviceSetup(IDeviceSetup* replacement);

/** The operating system's realisation; defined once per operating system. */
IDeviceSetup& nativeDeviceSetup();

} // namespace Platform
