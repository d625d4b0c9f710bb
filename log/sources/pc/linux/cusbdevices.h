#pragma once

#include <QList>
#include <QString>

class CSystemRoot;

namespace Platform {
class IUdevDatabase;
struct UdevRecord;
} // namespace Platform

/** The USB devices on the system's buses as udev knows them, with maker and product from
 *  udev's hardware database (else the device's own words), and which of them are phones and
 *  how they can be reached. Plain value object. */
class CUsbDevices
{
public:
    /** How a phone on the bus can be reached. */
    enum PhoneKind
    {
        NoPhone = 0,
        Iphone = 1,           // an Apple phone or tablet, through usbmuxd
        AndroidDebugging = 2, // an Android phone with USB debugging on, through adb
        Mtp = 4,              // a media device (MTP), through libmtp
    };

    struct Device
    {
        QString syspath;
        QString position;  // the port path, "1-2.1"
        QString vendorId;  // "05ac"
        QString productId; // "12a8"
        QString maker;     // from the hardware database, else the device's own
        QString product;   // from the hardware database, else the device's own
        QString ownMaker;  // what the device calls its maker
        QString ownProduct; // what the device calls itself
        QString serial;
        QString devnode; // "/dev/bus/usb/001/004"
        int phoneKinds = NoPhone;
    };

    /** The USB devices of \a system in udev's order; false when udev cannot be asked. */
    static bool read(const CSystemRoot& system, QList<Device>& devices);

    /** The maker that udev's hardware database gives \a device (its own when it has none).
     *  Empty when neither is known. */
    static QString makerOf(Platform::IUdevDatabase& udev, const Platform::UdevRecord& device);
    /** How the device \a record can be reached as a phone; NoPhone when it is none. */
    static int phoneKindsOf(const Platform::UdevRecord& record);
};
