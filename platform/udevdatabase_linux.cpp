// The udev device database through libudev: enumeration by subsystem and device type, single
// devices by their sysfs path, and the hardware database. Every answer is copied out before the
// udev objects go, with the bounds of IUdevDatabase.

#include "platform/udevdatabase.h"

#include <memory>

#include <libudev.h>

namespace Platform {

namespace {

// The properties of one device are few dozen; this bounds a broken database.
constexpr std::size_t MaxPairs = 512;

// One deleter for the four kinds of libudev object, the overload being picked by pointer type.
// unique_ptr does not call it for null, so a failed creation needs no cleanup.
struct CUdevUnref
{
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_hwdb* hwdb) const { udev_hwdb_unref(hwdb); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, CUdevUnref>;

// libudev returns null for what a device does not have, and a std::string must not be built from
// null; here it becomes an empty text.
std::string bounded(const char* value)
{
    if (!value)
        return std::string();
    std::string text(value);
    // A value of 5000 bytes keeps its first 4096.
    if (text.size() > IUdevDatabase::MaxValueBytes)
        text.resize(IUdevDatabase::MaxValueBytes);
    return text;
}

// Appends to pairs, and the limit counts what is already there, so callers pass an empty list. The
// entries belong to the libudev object they came from, which must stay alive during the loop.
void copyPairs(udev_list_entry* entry, UdevPairs& pairs)
{
    for (; entry && pairs.size() < MaxPairs; entry = udev_list_entry_get_next(entry))
        pairs.emplace_back(bounded(udev_list_entry_get_name(entry)),
                           bounded(udev_list_entry_get_value(entry)));
}

// Copies everything into strings of its own, so the record remains valid once the device is
// released.
UdevRecord recordOf(udev_device* device, const std::vector<std::string>& attributes)
{
    UdevRecord record;
    record.syspath = bounded(udev_device_get_syspath(device));
    record.sysname = bounded(udev_device_get_sysname(device));
    record.subsystem = bounded(udev_device_get_subsystem(device));
    record.devtype = bounded(udev_device_get_devtype(device));
    record.devnode = bounded(udev_device_get_devnode(device));
    record.driver = bounded(udev_device_get_driver(device));
    // The parent belongs to the device; it is not unreferenced here.
    if (udev_device* parent = udev_device_get_parent(device))
        record.parentSyspath = bounded(udev_device_get_syspath(parent));
    copyPairs(udev_device_get_properties_list_entry(device), record.properties);
    for (const std::string& name : attributes) {
        // An attribute the device lacks is left out altogether, while one that is present but
        // empty is kept with an empty value.
        if (const char* value = udev_device_get_sysattr_value(device, name.c_str()))
            record.attributes.emplace_back(name, bounded(value));
    }
    return record;
}

class CLibudevDatabase final : public IUdevDatabase
{
public:
    // Asks udev for the matching syspaths, then opens each one to build its record. A false result
    // leaves found empty; true with an empty list means that nothing matched.
    bool devices(const std::string& subsystem, const std::string& devtype,
                 const std::vector<std::string>& attributes,
                 std::vector<UdevRecord>& found) override
    {
        found.clear();
        // Declared before the objects made from it, so that it is released after them.
        UdevPtr<udev> context(udev_new());
        if (!context)
            return false;
        UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
        // The filters must be in place before the scan, which applies them. The device type is
        // matched through its DEVTYPE property, and an empty one adds no filter. These libudev
        // calls report failure as a negative number.
        if (!enumeration ||
            udev_enumerate_add_match_subsystem(enumeration.get(), subsystem.c_str()) < 0 ||
            (!devtype.empty() && udev_enumerate_add_match_property(enumeration.get(), "DEVTYPE",
                                                                   devtype.c_str()) < 0) ||
            udev_enumerate_scan_devices(enumeration.get()) < 0)
            return false;
        // The name of each entry is a syspath. The limit counts the records kept, so devices that
        // have vanished do not use it up.
        for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumeration.get());
             entry && found.size() < MaxDevices; entry = udev_list_entry_get_next(entry)) {
            UdevPtr<udev_device> device(
                udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
            // A device that went between the scan and here is no longer there.
            if (device)
                found.push_back(recordOf(device.get(), attributes));
        }
        return true;
    }

    bool device(const std::string& syspath, const std::vector<std::string>& attributes,
                UdevRecord& found) override
    {
        UdevPtr<udev> context(udev_new());
        if (!context)
            return false;
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), syspath.c_str()));
        if (!device)
            return false;
        // Assigned only on success; a failed call leaves found as it was, unlike devices, which
        // clears its list first.
        found = recordOf(device.get(), attributes);
        return true;
    }

    bool hardwareDatabase(const std::string& modalias, UdevPairs& properties) override
    {
        // Cleared before anything can fail, so a false result always comes with an empty list.
        properties.clear();
        UdevPtr<udev> context(udev_new());
        if (!context)
            return false;
        UdevPtr<udev_hwdb> hwdb(udev_hwdb_new(context.get()));
        if (!hwdb)
            return false;
        copyPairs(udev_hwdb_get_properties_list_entry(hwdb.get(), modalias.c_str(), 0),
                  properties);
        // A key without a match yields a null list, from which nothing is copied, so it ends as
        // false just as a failure does.
        return !properties.empty();
    }
};

} // namespace

IUdevDatabase& nativeUdevDatabase()
{
    // The object has no data members and each call creates its own udev context, so callers share
    // no state through it.
    static CLibudevDatabase database;
    return database;
}

} // namespace Platform
