/*
 * Turns udev's records of USB devices into plain Device values. CUsbDevices::read asks the
 * database for the records with the attributes listed here, then takes names from a record's
 * properties, from the hardware database and lastly from the device's own strings. The phone kinds
 * come from the record alone, so phoneKindsOf needs no database.
 */
#include "log/sources/pc/linux/cusbdevices.h"

#include "log/sources/pc/linux/csystemroot.h"
#include "platform/udevdatabase.h"

namespace {

// An attribute read further down has to be listed here, because the query is given this list.
const std::vector<std::string> deviceAttributes = {"idVendor", "idProduct", "manufacturer",
                                                   "product", "serial"};

// Apple's vendor number, and the product numbers usbmuxd's udev rule takes for its devices
// (0x1290 to 0x12af: iPhones, iPads and iPods that speak usbmux).
constexpr unsigned appleVendor = 0x05ac;
constexpr unsigned firstUsbmuxProduct = 0x1290;
constexpr unsigned lastUsbmuxProduct = 0x12af;
// The interface class, subclass and protocol of adb: vendor-specific, 0x42, 1.
constexpr char adbInterface[] = ":ff4201:";

QString text(const std::string& value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

unsigned hexNumber(const std::string& value)
{
    // Empty or malformed text gives 0, which matches neither Apple's vendor number nor its product
    // range.
    bool ok = false;
    const unsigned number = text(value).toUInt(&ok, 16);
    return ok ? number : 0;
}

// A key of the USB entries of the hardware database: "usb:v05AC" or "usb:v05ACp12A8".
std::string usbKey(const std::string& vendor, const std::string& product)
{
    // The digits go in upper case, as the hardware database writes them: vendor "05ac" and product
    // "12a8" give "usb:v05ACp12A8*".
    std::string key = "usb:v" + text(vendor).toUpper().toStdString();
    if (!product.empty())
        key += "p" + text(product).toUpper().toStdString();
    return key + "*";
}

QString hwdbValue(Platform::IUdevDatabase& udev, const std::string& key, const char* name)
{
    Platform::UdevPairs properties;
    if (!udev.hardwareDatabase(key, properties))
        return QString();
    for (const auto& property : properties) {
        if (property.first == name)
            return text(property.second);
    }
    return QString();
}

QString databaseName(Platform::IUdevDatabase& udev, const Platform::UdevRecord& device,
                     const char* property, bool withProduct)
{
    QString name = text(device.property(property));
    const std::string vendor = device.attribute("idVendor");
    // The hardware database is asked when the record lacks the property, and not without a vendor,
    // as the key would then name no maker.
    if (name.isEmpty() && !vendor.empty())
        name = hwdbValue(udev, usbKey(vendor, withProduct ? device.attribute("idProduct") : ""),
                         property);
    return name;
}

} // namespace

QString CUsbDevices::makerOf(Platform::IUdevDatabase& udev, const Platform::UdevRecord& device)
{
    const QString fromDatabase = databaseName(udev, device, "ID_VENDOR_FROM_DATABASE", false);
    return fromDatabase.isEmpty() ? text(device.attribute("manufacturer")) : fromDatabase;
}

int CUsbDevices::phoneKindsOf(const Platform::UdevRecord& record)
{
    // The kinds are bits: a phone with adb and MTP both on yields 2 | 4 = 6.
    int kinds = NoPhone;
    const unsigned product = hexNumber(record.attribute("idProduct"));
    if (hexNumber(record.attribute("idVendor")) == appleVendor && product >= firstUsbmuxProduct &&
        product <= lastUsbmuxProduct)
        kinds |= Iphone;
    // udev lists the interfaces between colons, as in ":060101:ff4201:", so the colons in
    // adbInterface make the match cover a whole entry.
    if (record.property("ID_USB_INTERFACES").find(adbInterface) != std::string::npos)
        kinds |= AndroidDebugging;
    // libmtp's udev rules and hardware database mark the media devices it knows.
    if (record.property("ID_MTP_DEVICE") == "1" || record.property("ID_MEDIA_PLAYER") == "1")
        kinds |= Mtp;
    return kinds;
}

bool CUsbDevices::read(const CSystemRoot& system, QList<Device>& devices)
{
    // Cleared first, so a failed query leaves an empty list and no devices of an earlier read.
    devices.clear();
    Platform::IUdevDatabase& udev = system.udev();
    std::vector<Platform::UdevRecord> records;
    if (!udev.devices("usb", "usb_device", deviceAttributes, records))
        return false;
    for (const Platform::UdevRecord& record : records) {
        Device device;
        device.syspath = text(record.syspath);
        device.position = text(record.sysname);
        device.vendorId = text(record.attribute("idVendor")).toLower();
        device.productId = text(record.attribute("idProduct")).toLower();
        device.ownMaker = text(record.attribute("manufacturer"));
        device.ownProduct = text(record.attribute("product"));
        device.maker = makerOf(udev, record);
        device.product = databaseName(udev, record, "ID_MODEL_FROM_DATABASE", true);
        // makerOf has this fallback built in; databaseName has not.
        if (device.product.isEmpty())
            device.product = device.ownProduct;
        device.serial = text(record.attribute("serial"));
        device.devnode = text(record.devnode);
        device.phoneKinds = phoneKindsOf(record);
        devices.append(device);
    }
    return true;
}
