#pragma once

/** The ways a phone can be connected, one bit each. A device holds a set of them, a selection
 *  one; a larger value is the preferred connection. In a selection, ConnectionNone means any
 *  connection of the device. */
enum SyncoraConnectionType
{
    ConnectionNone = 0,
    ConnectionSerial = 1,
    ConnectionInfrared = 2,
    ConnectionBluetooth = 4,
    ConnectionUsb = 8,
};
