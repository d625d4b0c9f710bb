// The udev database of this machine through libudev: what it lists agrees with what the kernel
// shows in /sys, attributes are the sysfs files' text, and the hardware database answers.

#include "platform/udevdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

using namespace Platform;

namespace {

// The trim drops the newline that sysfs puts after a value. A file that cannot be opened gives a
// null string, which QString compares as equal to an empty one.
QString sysfsText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

class tst_UdevDatabase : public QObject
{
    Q_OBJECT

private slots:
    void listsWhatTheKernelShows_data();
    void listsWhatTheKernelShows();
    void oneDeviceByItsPath();
    void unknownDeviceIsNotFound();
    void hardwareDatabase();
};

// QTest pairs this with the test of the same name by the _data suffix and runs that test once for
// each row, fetching the columns by these names.
void tst_UdevDatabase::listsWhatTheKernelShows_data()
{
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QString>("classFolder");
    QTest::addColumn<QString>("attribute");

    // Every Linux machine has network interfaces (at least lo) and memory devices.
    QTest::newRow("net") << "net" << "/sys/class/net" << "mtu";
    QTest::newRow("mem") << "mem" << "/sys/class/mem" << "dev";
    // USB and Bluetooth as far as this machine has them (none is fine).
    QTest::newRow("usb") << "usb" << "/sys/bus/usb/devices" << "idVendor";
    // Without Bluetooth the folder does not exist: QDir then lists nothing, and the database has
    // to list nothing too.
    QTest::newRow("bluetooth") << "bluetooth" << "/sys/class/bluetooth" << "address";
}

void tst_UdevDatabase::listsWhatTheKernelShows()
{
    QFETCH(QString, subsystem);
    QFETCH(QString, classFolder);
    QFETCH(QString, attribute);

    std::vector<UdevRecord> records;
    // Has to return true even for a subsystem without devices, as the usb and bluetooth rows may
    // be. The second attribute exists nowhere, to show what a record does with a missing one.
    QVERIFY(nativeUdevDatabase().devices(subsystem.toStdString(), std::string(),
                                          {attribute.toStdString(), "no-such-attribute"},
                                          records));
    QSet<QString> listed;
    for (const UdevRecord& record : records) {
        listed.insert(text(record.sysname));
        QCOMPARE(text(record.subsystem), subsystem);
        QVERIFY(QFileInfo(text(record.syspath)).isDir());
        QCOMPARE(text(record.syspath).section(QLatin1Char('/'), -1), text(record.sysname));
        // Attributes are the sysfs files' text; one the device lacks is left out.
        const QString file = text(record.syspath) + QLatin1Char('/') + attribute;
        // Not every device has the attribute: a USB interface such as 1-0:1.0 sits in the same
        // folder as the USB devices but has no idVendor.
        if (QFileInfo::exists(file))
            QCOMPARE(text(record.attribute(attribute.toStdString())), sysfsText(file));
        QVERIFY(record.attribute("no-such-attribute").empty());
        QCOMPARE(text(record.property("SUBSYSTEM")), subsystem);
        if (!record.devtype.empty())
            QCOMPARE(text(record.property("DEVTYPE")), text(record.devtype));
        // The slash makes the match end at a whole folder name: without it a parent ending in usb1
        // would also match a path through usb10.
        if (!record.parentSyspath.empty())
            QVERIFY(text(record.syspath).startsWith(text(record.parentSyspath) + QLatin1Char('/')));
    }
    // The entries are links to device folders, which QDir::Dirs follows. Plain files, such as
    // bonding_masters in /sys/class/net, are left out because they are no devices.
    const QStringList entries =
        QDir(classFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    QCOMPARE(listed, QSet<QString>(entries.begin(), entries.end()));
}

void tst_UdevDatabase::oneDeviceByItsPath()
{
    std::vector<UdevRecord> records;
    QVERIFY(nativeUdevDatabase().devices("net", std::string(), {"mtu"}, records));
    // Without this an empty list would skip the loop and the test would pass with nothing
    // compared.
    QVERIFY(!records.empty());
    for (const UdevRecord& listed : records) {
        UdevRecord record;
        QVERIFY(nativeUdevDatabase().device(listed.syspath, {"mtu"}, record));
        QCOMPARE(text(record.syspath), text(listed.syspath));
        QCOMPARE(text(record.attribute("mtu")), text(listed.attribute("mtu")));
        // The kernel names a network device by its interface, so both must agree; this also shows
        // that a record fetched by path carries its properties.
        QCOMPARE(text(record.property("INTERFACE")), text(listed.sysname));
    }
}

void tst_UdevDatabase::unknownDeviceIsNotFound()
{
    UdevRecord record;
    QVERIFY(!nativeUdevDatabase().device("/sys/devices/no/such/device", {}, record));
}

void tst_UdevDatabase::hardwareDatabase()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/udev/hwdb.bin")) &&
        !QFileInfo::exists(QStringLiteral("/etc/udev/hwdb.bin")))
        QSKIP("udev's hardware database is not compiled on this machine");
    // Used for both queries below: the first fills it, and the last check needs the second, which
    // matches nothing, to leave it empty.
    UdevPairs properties;
    // The vendor and the product of the Linux root hubs, from udev's own database.
    QVERIFY(nativeUdevDatabase().hardwareDatabase("usb:v1D6Bp0002*", properties));
    QStringList names;
    // The vendor's text is compared only if its key turns up, so the key itself is required after
    // the loop. For the model the key alone is enough.
    for (const auto& property : properties) {
        names.append(text(property.first));
        if (property.first == "ID_VENDOR_FROM_DATABASE")
            QCOMPARE(text(property.second), QStringLiteral("Linux Foundation"));
    }
    QVERIFY2(names.contains(QStringLiteral("ID_VENDOR_FROM_DATABASE")), qPrintable(names.join(' ')));
    QVERIFY(names.contains(QStringLiteral("ID_MODEL_FROM_DATABASE")));
    QVERIFY(!nativeUdevDatabase().hardwareDatabase("nothing:matches:this", properties));
    QVERIFY(properties.empty());
}

QTEST_GUILESS_MAIN(tst_UdevDatabase)
#include "tst_udevdatabase.moc"
