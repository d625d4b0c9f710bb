// The device installer's classes on Linux, answered through libudev. Each setup class stands
// for the udev devices that Windows would put into it:
//
//   "USB"        USB devices (subsystem usb, type usb_device) and the USB host controllers
//                (PCI devices of class 0x0C03)
//   "Bluetooth"  Bluetooth adapters (subsystem bluetooth, type host); they are found through
//                the bus they sit on, so that is their hardware identifier
//   "Infrared"   IrDA devices (subsystem irda), which current kernels no longer have
//
// The manufacturer is the vendor name of the udev hardware database (the device's
// ID_VENDOR_FROM_DATABASE, or a look-up of its modalias); a device the database does not
// know has none. The hardware identifier is the bus in capitals, a backslash and the
// device's modalias (or its sysfs name), like "USB\v1D6Bp0002" or "PCI\v00008086d...".
// On Linux a class identifier only names the entry of the table above.

#include "platform/devicesetup.h"
#include "platform/native/nativetext.h"
#include "platform/udevdeviceidentity.h"
#include "platform/unicodetext.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include <libudev.h>

namespace Platform {

namespace {

// Identifiers are ASCII: their letters change case the same in every locale. std::toupper
// follows the process's locale, where a Turkish one keeps "i" as it is ("PCi", "iRDA").
char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

enum class CClassKind : std::uint32_t
{
    Usb = 1,
    Bluetooth = 2,
    Infrared = 3,
};

struct CClassName
{
    const char16_t* name;
    CClassKind kind;
};

constexpr CClassName classNames[] = {
    {u"USB", CClassKind::Usb},
    {u"Bluetooth", CClassKind::Bluetooth},
    {u"Infrared", CClassKind::Infrared},
};

struct CDevice
{
    std::optional<std::u16string> manufacturer;
    std::optional<std::u16string> hardwareId;
};

std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

std::string hwdbVendor(udev_hwdb* hwdb, const std::string& modalias)
{
    if (!hwdb || modalias.empty())
        return std::string();
    udev_list_entry* entry = udev_hwdb_get_properties_list_entry(hwdb, modalias.c_str(), 0);
    for (; entry; entry = udev_list_entry_get_next(entry)) {
        if (std::strcmp(udev_list_entry_get_name(entry), "ID_VENDOR_FROM_DATABASE") == 0)
            return text(udev_list_entry_get_value(entry));
    }
    return std::string();
}

// The key the hardware database files a device under. A USB device announces no modalias
// of its own; the database keys it by vendor and product number.
std::string modaliasOf(udev_device* device)
{
    const std::string own = text(udev_device_get_property_value(device, "MODALIAS"));
    if (!own.empty())
        return own;
    const std::string vendor = text(udev_device_get_sysattr_value(device, "idVendor"));
    const std::string product = text(udev_device_get_sysattr_value(device, "idProduct"));
    if (vendor.empty() || product.empty())
        return std::string();
    std::string key = "usb:v" + vendor + "p" + product + "*";
    for (char& c : key) {
        if (c >= 'a' && c <= 'f')
            c = asciiUpper(c);
    }
    return key;
}

std::string vendorOf(udev_device* device, udev_hwdb* hwdb)
{
    const std::string stored =
        text(udev_device_get_property_value(device, "ID_VENDOR_FROM_DATABASE"));
    if (!stored.empty())
        return stored;
    return hwdbVendor(hwdb, modaliasOf(device));
}

CDevice describe(udev_device* busDevice, udev_hwdb* hwdb)
{
    CDevice described;
    std::string vendor = vendorOf(busDevice, hwdb);
    // An interface of a USB device has the maker of the device.
    if (vendor.empty() && text(udev_device_get_devtype(busDevice)) == "usb_interface") {
        if (udev_device* parent = udev_device_get_parent(busDevice))
            vendor = vendorOf(parent, hwdb);
    }
    if (!vendor.empty())
        described.manufacturer = fromUtf8(vendor);

    std::string bus = text(udev_device_get_subsystem(busDevice));
    if (!bus.empty()) {
        for (char& c : bus)
            c = asciiUpper(c);
        std::string id = text(udev_device_get_property_value(busDevice, "MODALIAS"));
        const std::size_t colon = id.find(':');
        if (colon != std::string::npos)
            id = id.substr(colon + 1);
        if (id.empty())
            id = text(udev_device_get_sysname(busDevice));
        described.hardwareId = fromUtf8(bus + "\\" + id);
    }
    return described;
}

template <typename Visit>
void forEachDevice(udev* context, const char* subsystem, const char* devtype, Visit visit)
{
    udev_enumerate* enumeration = udev_enumerate_new(context);
    if (!enumeration)
        return;
    udev_enumerate_add_match_subsystem(enumeration, subsystem);
    if (devtype)
        udev_enumerate_add_match_property(enumeration, "DEVTYPE", devtype);
    udev_enumerate_scan_devices(enumeration);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumeration); entry;
         entry = udev_list_entry_get_next(entry)) {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        visit(device);
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumeration);
}

std::vector<CDevice> devicesOf(CClassKind kind, udev* context, udev_hwdb* hwdb)
{
    std::vector<CDevice> devices;
    switch (kind) {
    case CClassKind::Usb:
        forEachDevice(context, "usb", "usb_device",
                      [&](udev_device* device) { devices.push_back(describe(device, hwdb)); });
        forEachDevice(context, "pci", nullptr, [&](udev_device* device) {
            // Class 0x0C03: serial bus controller, USB.
            const std::string pciClass = text(udev_device_get_property_value(device, "PCI_CLASS"));
            if (pciClass.size() == 5 && pciClass.compare(0, 3, "C03") == 0)
                devices.push_back(describe(device, hwdb));
        });
        break;
    case CClassKind::Bluetooth:
        forEachDevice(context, "bluetooth", "host", [&](udev_device* device) {
            udev_device* bus = udev_device_get_parent(device);
            devices.push_back(describe(bus ? bus : device, hwdb));
        });
        break;
    case CClassKind::Infrared:
        forEachDevice(context, "irda", nullptr,
                      [&](udev_device* device) { devices.push_back(describe(device, hwdb)); });
        break;
    }
    return devices;
}

class CUdevDeviceSetup final : public IDeviceSetup
{
public:
    bool classIdsFromName(const std::u16string& className, std::vector<DeviceClassId>& ids) override
    {
        ids.clear();
        for (const auto& known : classNames) {
            if (equalsIgnoringCase(className, known.name)) {
                DeviceClassId id;
                id.data1 = static_cast<std::uint32_t>(known.kind);
                ids.push_back(id);
            }
        }
        return true;
    }

    bool openClassDevices(const DeviceClassId& id, DeviceList& list) override
    {
        DeviceClassId plain;
        plain.data1 = id.data1;
        if (!(plain == id) || id.data1 < 1 || id.data1 > 3)
            return false;
        udev* context = udev_new();
        if (!context)
            return false;
        udev_hwdb* hwdb = udev_hwdb_new(context);
        std::vector<CDevice> devices = devicesOf(static_cast<CClassKind>(id.data1), context, hwdb);
        if (hwdb)
            udev_hwdb_unref(hwdb);
        udev_unref(context);

        std::lock_guard<std::mutex> lock(m_mutex);
        list = m_nextList++;
        m_lists[list] = std::move(devices);
        return true;
    }

    DeviceEnumResult enumerateDevice(DeviceList list, std::uint32_t index) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_lists.find(list);
        if (found == m_lists.end())
            return DeviceEnumResult::Failed;
        return index < found->second.size() ? DeviceEnumResult::Found
                                            : DeviceEnumResult::NoMoreItems;
    }

    bool deviceProperty(DeviceList list, std::uint32_t index, DeviceProperty property,
                        std::u16string& value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_lists.find(list);
        if (found == m_lists.end() || index >= found->second.size())
            return false;
        const CDevice& device = found->second[index];
        const auto& wanted =
            property == DeviceProperty::Manufacturer ? device.manufacturer : device.hardwareId;
        if (!wanted)
            return false;
        value = *wanted;
        return true;
    }

    void closeDeviceList(DeviceList list) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lists.erase(list);
    }

private:
    std::mutex m_mutex;
    std::map<DeviceList, std::vector<CDevice>> m_lists;
    DeviceList m_nextList = 1;
};

} // namespace

bool udevDeviceIdentity(const std::string& syspath, std::optional<std::u16string>& manufacturer,
                        std::optional<std::u16string>& hardwareId)
{
    udev* context = udev_new();
    if (!context)
        return false;
    udev_device* device = udev_device_new_from_syspath(context, syspath.c_str());
    if (device) {
        udev_hwdb* hwdb = udev_hwdb_new(context);
        CDevice described = describe(device, hwdb);
        manufacturer = std::move(described.manufacturer);
        hardwareId = std::move(described.hardwareId);
        if (hwdb)
            udev_hwdb_unref(hwdb);
        udev_device_unref(device);
    }
    udev_unref(context);
    return device != nullptr;
}

IDeviceSetup& nativeDeviceSetup()
{
    static CUdevDeviceSetup setup;
    return setup;
}

} // namespace Platform
