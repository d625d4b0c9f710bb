#pragma once

#include "device/syncoraconnectiontype.h"
#include "middleware/api/middlewareapi.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>

/** One connected phone as the middleware describes it: names, description and the device ID
 *  of each connection it is reached on. Owned by the connector's device map; other threads
 *  read it only while they hold the connector's read lock. */
class CSyncoraDevice
{
    Q_DECLARE_TR_FUNCTIONS(CSyncoraDevice)

public:
    /** Reads the device \a serialNumber from the middleware (readFromMiddleware). */
    CSyncoraDevice(MwHandle deviceManager, const QString& serialNumber);
    CSyncoraDevice(const CSyncoraDevice& other) = default;
    CSyncoraDevice& operator=(const CSyncoraDevice& other) = default;

    /** Replaces every field with what the middleware reports now for \a serialNumber. When the
     *  middleware does not know the device, the names and connections are left empty and the
     *  serial number is the one asked for. */
    void readFromMiddleware(MwHandle deviceManager, const QString& serialNumber);

    QString serialNumber() const { return m_serialNumber; }
    QString friendlyName() const { return m_friendlyName; }
    QString manufacturer() const { return m_manufacturer; }
    QString model() const { return m_model; }
    QString description() const { return m_description; }

    /** The connection types the device is reached on (in the hash's order). */
    QList<int> connectionTypes() const { return m_connections.keys(); }
    /** The preferred connection: the largest type; ConnectionNone without connections. */
    int bestConnectionType() const;
    /** The device's ID on \a connectionType; 0 when it has no such connection. */
    quint32 deviceId(int connectionType) const { return m_connections.value(connectionType, 0); }

    /** The connection type of a connection record's media word. */
    static int connectionTypeOfMedia(quint32 media);

private:
    QString m_serialNumber;
    QString m_friendlyName;
    QString m_manufacturer;
    QString m_model;
    QString m_description;
    QHash<int, quint32> m_connections;
};
