/*
 * Asks a running BlueZ over the system D-Bus for its adapters and keeps their properties for
 * lookup by name. A query opens a private connection, checks that the service is present, fetches
 * the tree of managed objects and picks the adapters out of it. The returned state tells an
 * unreachable bus, an absent service and an unusable answer apart from success. The adapter list
 * is emptied at the start of each query, so a failed one leaves no results from before.
 */
#include "log/sources/pc/linux/cbluezadapters.h"

#include "log/sources/pc/linux/csystemroot.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString adapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString adapterPathPrefix = QStringLiteral("/org/bluez/");

// Qt keeps bus connections by name for the whole process, so each query takes a fresh number; two
// queries at once then cannot share or close each other's connection.
QAtomicInteger<int> connectionNumber;

/** Closes the named bus connection when it goes. */
class CBusConnectionName
{
public:
    CBusConnectionName()
        : m_name(QStringLiteral("diagnova-bluez-%1").arg(connectionNumber.fetchAndAddRelaxed(1)))
    {
    }
    ~CBusConnectionName() { QDBusConnection::disconnectFromBus(m_name); }
    CBusConnectionName(const CBusConnectionName&) = delete;
    CBusConnectionName& operator=(const CBusConnectionName&) = delete;
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// Blocks the calling thread until the reply or the timeout; a timeout comes back as an error
// message, which the callers detect by its type.
QDBusMessage callOf(const QDBusConnection& bus, const QDBusMessage& message)
{
    return bus.call(message, QDBus::Block, CBluezAdapters::CallTimeoutMs);
}

} // namespace

QString CBluezAdapters::systemBusAddress(const CSystemRoot& system)
{
    // A set environment variable is used exactly as given, since it already is a complete address;
    // only the path built below needs escaping.
    const QString chosen = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (!chosen.isEmpty())
        return chosen;
    return QStringLiteral("unix:path=") +
           escapedAddressValue(system.filePath(QStringLiteral("/run/dbus/system_bus_socket")));
}

// Works on the UTF-8 bytes, not the characters: a space becomes "%20" and "é" becomes "%c3%a9".
QString CBluezAdapters::escapedAddressValue(const QString& value)
{
    // D-Bus addresses keep only these bytes as they are; the others go as %XX.
    static const QByteArray kept = QByteArrayLiteral("-_/.\\*");
    QString escaped;
    for (const char c : value.toUtf8()) {
        // Plain char may be signed, so the byte is made unsigned first; otherwise 0xC3 would be a
        // negative number when formatted.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || kept.contains(c))
            escaped += QLatin1Char(c);
        else
            escaped += QLatin1Char('%') + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

// The pointer leads into the stored list, so it must not be kept across the next query(), which
// clears that list. Null means no adapter of that name was reported.
const CBluezAdapters::Adapter* CBluezAdapters::adapter(const QString& name) const
{
    for (const Adapter& known : m_adapters) {
        if (known.name == name)
            return &known;
    }
    return nullptr;
}

CBluezAdapters::State CBluezAdapters::query(const CSystemRoot& system)
{
    m_adapters.clear();
    // Held here and not in queryBus(), so that the bus object there is already gone when this one
    // disconnects the name.
    const CBusConnectionName connection;
    return queryBus(systemBusAddress(system), connection.name());
}

CBluezAdapters::State CBluezAdapters::queryBus(const QString& address,
                                               const QString& connectionName)
{
    const QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    if (!bus.isConnected())
        return NoBus;

    // Only a running BlueZ: a call to its name would have the bus start it.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << bluezService;
    const QDBusMessage owned = callOf(bus, hasOwner);
    if (owned.type() != QDBusMessage::ReplyMessage || owned.arguments().size() != 1)
        return NoBus;
    if (!owned.arguments().at(0).toBool())
        return NotRunning;

    QDBusMessage list = QDBusMessage::createMethodCall(
        bluezService, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    // BlueZ may stop between the ownership check and this call; without this line the bus could
    // then start it again.
    list.setAutoStartService(false);
    const QDBusMessage reply = callOf(bus, list);
    // The signature is checked before decoding because the extraction below relies on exactly
    // these nested types.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return NoAnswer;

    // a{oa{sa{sv}}}: object path -> interface -> property -> value.
    const QDBusArgument objects = reply.arguments().at(0).value<QDBusArgument>();
    objects.beginMap();
    int seen = 0;
    // The limit bounds the objects examined, adapters or not, however many the service reports.
    while (!objects.atEnd() && seen++ < MaxObjects) {
        QDBusObjectPath path;
        objects.beginMapEntry();
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString interface;
            QVariantMap properties;
            objects.beginMapEntry();
            objects >> interface >> properties;
            // The entry is read in full and closed before any filter below can skip it, so that
            // the reader stands at the next entry after a "continue".
            objects.endMapEntry();
            const QString objectPath = path.path();
            if (interface != adapterInterface || !objectPath.startsWith(adapterPathPrefix))
                continue;
            Adapter adapter;
            adapter.name = objectPath.mid(adapterPathPrefix.size());
            // Objects below an adapter are not adapters: "/org/bluez/hci0" gives the name "hci0",
            // whereas "/org/bluez/hci0/x" leaves "hci0/x" and is skipped.
            if (adapter.name.contains(QLatin1Char('/')))
                continue;
            // A property missing from the reply reads as an empty text or false, and the adapter
            // is still kept.
            adapter.address = properties.value(QStringLiteral("Address")).toString();
            adapter.alias = properties.value(QStringLiteral("Alias")).toString();
            adapter.powered = properties.value(QStringLiteral("Powered")).toBool();
            adapter.discoverable = properties.value(QStringLiteral("Discoverable")).toBool();
            adapter.pairable = properties.value(QStringLiteral("Pairable")).toBool();
            m_adapters.append(adapter);
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    // Also returned when no adapter was found: the state describes the service, and the list may
    // be empty.
    return Running;
}
