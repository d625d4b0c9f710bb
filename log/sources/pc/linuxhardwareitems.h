#pragma once

// The item handlers of the "Hardware" section of a Linux PC's log.

class CLogItem;

/** Section "USB devices": each device with maker, product, ID, port and serial number. */
CLogItem* usbDevicesItem();
/** Section "Bluetooth adapters": BlueZ's state and each adapter with maker, address and
 *  state. */
CLogItem* bluetoothAdaptersItem();
/** Section "Phones": the phones on the USB bus and how each can be reached. */
CLogItem* phonesItem();
