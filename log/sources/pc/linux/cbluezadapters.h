#pragma once

#include <QList>
#include <QString>

class CSystemRoot;

/** What BlueZ, the Bluetooth service, tells of its adapters over the system's D-Bus: address,
 *  name and whether each is powered, discoverable and pairable. It asks only a BlueZ that
 *  runs already (asking one that does not would start it) and waits a bounded time.
 *
 *  Used on one thread; each query opens a bus connection of its own and closes it again. */
class CBluezAdapters
{
public:
    /** How long one call to the bus may take. */
    static constexpr int CallTimeoutMs = 1000;
    /** BlueZ lists every paired device too; no more objects than this are looked at. */
    static constexpr int MaxObjects = 4096;

    enum State
    {
        NoBus,      // the system bus cannot be reached
        NotRunning, // the bus runs, BlueZ does not
        Running,    // BlueZ answered
        NoAnswer,   // BlueZ runs but gave no usable answer in time
    };

    struct Adapter
    {
        QString name; // "hci0", the last part of its object path
        QString address;
        QString alias; // the name other devices see
        bool powered = false;
        bool discoverable = false;
        bool pairable = false;
    };

    /** Asks BlueZ on the system bus of \a system. */
    State query(const CSystemRoot& system);
    /** The adapters of the last query that BlueZ answered. */
    const QList<Adapter>& adapters() const { return m_adapters; }
    /** The adapter \a name of the last query; null when BlueZ did not name it. */
    const Adapter* adapter(const QString& name) const;

    /** The system bus of \a system: DBUS_SYSTEM_BUS_ADDRESS, else the socket
     *  /run/dbus/system_bus_socket below its root. */
    static QString systemBusAddress(const CSystemRoot& system);
    /** \a value as a value of a D-Bus address may hold it: bytes other than letters, digits
     *  and "-_/.\*" as %XX. */
    static QString escapedAddressValue(const QString& value);

private:
    State queryBus(const QString& address, const QString& connectionName);

    QList<Adapter> m_adapters;
};
