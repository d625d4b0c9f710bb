#pragma once

#include <QList>
#include <QString>

class CSystemRoot;

/** The Bluetooth adapters the kernel knows (/sys/class/bluetooth/hciN), with the device they
 *  sit on, the maker udev's hardware database gives that device, and the radio switches
 *  (rfkill) that block them. Plain value object. */
class CBluetoothAdapters
{
public:
    /** No more adapters are read; machines have one or two. */
    static constexpr int MaxAdapters = 64;

    struct Adapter
    {
        QString name;   // "hci0"
        QString bus;    // the subsystem of the device it sits on: "usb", "pci", "sdio", "serial"
        QString maker;  // empty when the hardware database does not know it
        bool hasSwitch = false;
        bool softBlocked = false; // switched off by software (rfkill block, flight mode)
        bool hardBlocked = false; // switched off by a hardware switch
    };

    /** The adapters of \a system, in name order. */
    static QList<Adapter> read(const CSystemRoot& system);
};
