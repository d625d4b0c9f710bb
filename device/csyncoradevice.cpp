/*
 * Fills a phone's record from what the middleware reports and ranks its connections. Construction
 * and later re-reads share one path that resets every field, so a reused record keeps nothing from
 * an earlier read. Media bits are turned into connection types on the way in, and those types are
 * the keys by which device IDs are looked up afterwards.
 */
#include "device/csyncoradevice.h"

#include "device/cwidestring.h"
#include "device/middleware/cdevicerecord.h"

#include <algorithm>

CSyncoraDevice::CSyncoraDevice(MwHandle deviceManager, const QString& serialNumber)
{
    readFromMiddleware(deviceManager, serialNumber);
}

void CSyncoraDevice::readFromMiddleware(MwHandle deviceManager, const QString& serialNumber)
{
    const CWideString serial(serialNumber);
    // Everything is copied out while the record still holds the middleware's strings.
    const CDeviceRecord device(deviceManager, serial.data());

    // Without this, a connection that has gone since the last read would keep its old ID.
    m_connections.clear();
    if (device.hasRecord()) {
        const MwDevice& record = device.record();
        m_serialNumber = CWideString::toQString(record.serialNumber);
        m_friendlyName = CWideString::toQString(record.friendlyName);
        m_manufacturer = CWideString::toQString(record.manufacturer);
        m_model = CWideString::toQString(record.model);
        if (record.connections) {
            for (quint32 i = 0; i < record.connectionCount; ++i) {
                const MwConnection& connection = record.connections[i];
                // Keyed by type: when two connections map to the same type, the later one's ID
                // replaces the earlier.
                m_connections.insert(connectionTypeOfMedia(connection.media), connection.deviceId);
            }
        }
        // A record without its serial number still belongs to the device it was asked for.
        if (m_serialNumber.isEmpty())
            m_serialNumber = serialNumber;
    } else {
        m_serialNumber = serialNumber;
        m_friendlyName.clear();
        m_manufacturer.clear();
        m_model.clear();
    }

    if (device.info() && device.info()->description)
        m_description = CWideString::toQString(device.info()->description);
    else
        m_description = tr("unknown");
}

int CSyncoraDevice::bestConnectionType() const
{
    int best = ConnectionNone;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        best = std::max(best, it.key());
    return best;
}

int CSyncoraDevice::connectionTypeOfMedia(quint32 media)
{
    // Only the low byte counts, so 0x0102 is tested as 0x02.
    const quint32 bits = media & 0xFF;
    // Tested in this order: a byte with several bits set takes the first that matches.
    if (bits & MwMediaBluetooth)
        return ConnectionBluetooth;
    if (bits & MwMediaUsb)
        return ConnectionUsb;
    if (bits & MwMediaInfrared)
        return ConnectionInfrared;
    if (bits & MwMediaSerial)
        return ConnectionSerial;
    // A connection without a matching bit is still stored, under this key.
    return ConnectionNone;
}
