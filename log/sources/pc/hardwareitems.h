#pragma once

// The item handlers of the PC log's "Hardware" section.

#include <QString>

class CLogItem;

/** "USB manufacturer": the makers of the devices of the setup class USB. */
CLogItem* usbManufacturersItem();
/** "Infrared manufacturer". */
CLogItem* infraredManufacturersItem();
/** "Bluetooth manufacturer". */
CLogItem* bluetoothManufacturersItem();
/** Section "Bluetooth information": whether a Bluetooth stack is active, and each stack the
 *  middleware's media manager knows. */
CLogItem* bluetoothInfoItem();

/** The makers of the devices of the setup class \a className whose first hardware ID does not
 *  begin with \a excludedEnumerator and a backslash, each once, joined with "; "; "No devices
 *  present" when there are none, "Not available" when the class is unknown. */
QString deviceManufacturers(const QString& className, const QString& excludedEnumerator);
