// A stand-in for BlueZ on a private D-Bus bus: it takes the name org.bluez and answers the
// object manager's GetManagedObjects with the adapters of its command line, each with the
// properties of org.bluez.Adapter1, and one paired device whose details must stay unread.
//
//   diagnova-fakebluez --address ADDRESS [--adapter NAME,ADDRESS,ALIAS,FLAGS]...
//                      [--mode normal|silent|wrong-type] [--lifetime SECONDS]
//
// FLAGS are letters: p powered, d discoverable, a pairable. "silent" never answers, so the
// caller's time limit shows; "wrong-type" answers with a string. It prints "ready" once the
// name is its own, and ends after its lifetime (default 60 s) in any case.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

using CInterfaces = QMap<QString, QVariantMap>;
using CManagedObjects = QMap<QDBusObjectPath, CInterfaces>;
Q_DECLARE_METATYPE(CInterfaces)
Q_DECLARE_METATYPE(CManagedObjects)

namespace {

class CObjectManager : public QDBusVirtualObject
{
public:
    CObjectManager(const CManagedObjects& objects, const QString& mode)
        : m_objects(objects)
        , m_mode(mode)
    {
    }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.ObjectManager") ||
            message.member() != QLatin1String("GetManagedObjects"))
            return false;
        if (m_mode == QLatin1String("silent"))
            return true;
        QDBusMessage reply = message.createReply();
        if (m_mode == QLatin1String("wrong-type"))
            reply << QStringLiteral("no objects here");
        else
            reply << QVariant::fromValue(m_objects);
        connection.send(reply);
        return true;
    }

private:
    CManagedObjects m_objects;
    QString m_mode;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    qDBusRegisterMetaType<CInterfaces>();
    qDBusRegisterMetaType<CManagedObjects>();

    QCommandLineParser parser;
    const QCommandLineOption address(QStringLiteral("address"), QString(), QStringLiteral("bus"));
    const QCommandLineOption adapter(QStringLiteral("adapter"), QString(), QStringLiteral("adapter"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("mode"),
                                  QStringLiteral("normal"));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QString(),
                                      QStringLiteral("seconds"), QStringLiteral("60"));
    parser.addOptions({address, adapter, mode, lifetime});
    parser.process(application);

    CManagedObjects objects;
    for (const QString& line : parser.values(adapter)) {
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 4) {
            std::fprintf(stderr, "diagnova-fakebluez: bad adapter %s\n", qPrintable(line));
            return 2;
        }
        const QString flags = fields.at(3);
        QVariantMap properties{
            {QStringLiteral("Address"), fields.at(1)},
            {QStringLiteral("Alias"), fields.at(2)},
            {QStringLiteral("Name"), fields.at(2)},
            {QStringLiteral("Powered"), flags.contains(QLatin1Char('p'))},
            {QStringLiteral("Discoverable"), flags.contains(QLatin1Char('d'))},
            {QStringLiteral("Pairable"), flags.contains(QLatin1Char('a'))},
            {QStringLiteral("Class"), 0x7c010c},
        };
        const QString path = QStringLiteral("/org/bluez/") + fields.at(0);
        objects.insert(QDBusObjectPath(path),
                       {{QStringLiteral("org.bluez.Adapter1"), properties},
                        {QStringLiteral("org.freedesktop.DBus.Properties"), {}}});
        // A paired phone of the user: an object below the adapter that is no adapter.
        objects.insert(QDBusObjectPath(path + QStringLiteral("/dev_00_11_22_33_44_55")),
                       {{QStringLiteral("org.bluez.Device1"),
                         {{QStringLiteral("Address"), QStringLiteral("00:11:22:33:44:55")},
                          {QStringLiteral("Alias"), QStringLiteral("Mira's phone")}}}});
    }
    objects.insert(QDBusObjectPath(QStringLiteral("/org/bluez")),
                   {{QStringLiteral("org.bluez.AgentManager1"), {}}});

    QDBusConnection bus =
        QDBusConnection::connectToBus(parser.value(address), QStringLiteral("fakebluez"));
    CObjectManager manager(objects, parser.value(mode));
    if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/"), &manager) ||
        !bus.registerService(QStringLiteral("org.bluez"))) {
        std::fprintf(stderr, "diagnova-fakebluez: cannot serve on %s\n",
                     qPrintable(parser.value(address)));
        return 1;
    }
    QTimer::singleShot(parser.value(lifetime).toInt() * 1000, &application,
                       &QCoreApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
