// The Linux device classes on this machine, through udev: what they list agrees with what the
// kernel shows, and every property either fails or is filled.

#include "platform/devicesetup.h"
#include "platform/udevdeviceidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Platform;

namespace {

IDeviceSetup& setup()
{
    return nativeDeviceSetup();
}

struct CListed
{
    QStringList manufacturers;
    QStringList hardwareIds;
    int count = 0;
};

bool listClass(const QString& className, CListed& listed)
{
    std::vector<DeviceClassId> ids;
    if (!setup().classIdsFromName(className.toStdU16String(), ids) || ids.size() != 1)
        return false;
    DeviceList list = 0;
    if (!setup().openClassDevices(ids.front(), list))
        return false;
    for (std::uint32_t index = 0; index < 100000; ++index) {
        const DeviceEnumResult result = setup().enumerateDevice(list, index);
        if (result == DeviceEnumResult::NoMoreItems)
            break;
        if (result != DeviceEnumResult::Found)
            return false;
        ++listed.count;
        std::u16string value;
        if (setup().deviceProperty(list, index, DeviceProperty::Manufacturer, value))
            listed.manufacturers.append(QString::fromStdU16String(value));
        if (setup().deviceProperty(list, index, DeviceProperty::HardwareId, value))
            listed.hardwareIds.append(QString::fromStdU16String(value));
    }
    std::u16string value;
    const bool pastEnd =
        setup().deviceProperty(list, listed.count, DeviceProperty::HardwareId, value);
    setup().closeDeviceList(list);
    return !pastEnd && setup().enumerateDevice(list, 0) == DeviceEnumResult::Failed;
}

int sysfsEntries(const QString& folder, const QRegularExpression& name)
{
    int count = 0;
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries)
        count += name.match(entry).hasMatch() ? 1 : 0;
    return count;
}

} // namespace

class tst_LinuxDeviceSetup : public QObject
{
    Q_OBJECT

private slots:
    void classNames_data();
    void classNames();
    void unknownClassIdDoesNotOpen();
    void classesListWhatTheKernelShows();
    void pciDeviceIdentity();
};

void tst_LinuxDeviceSetup::classNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("USB") << "USB" << 1;
    QTest::newRow("usb") << "usb" << 1;
    QTest::newRow("Bluetooth") << "Bluetooth" << 1;
    QTest::newRow("Infrared") << "Infrared" << 1;
    QTest::newRow("unknown") << "Ports" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_LinuxDeviceSetup::classNames()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    std::vector<DeviceClassId> ids(3);
    QVERIFY(setup().classIdsFromName(name.toStdU16String(), ids));
    QCOMPARE(int(ids.size()), count);
}

void tst_LinuxDeviceSetup::unknownClassIdDoesNotOpen()
{
    DeviceClassId id;
    id.data1 = 99;
    DeviceList list = 0;
    QVERIFY(!setup().openClassDevices(id, list));
    id.data1 = 1;
    id.data4[7] = 1;
    QVERIFY(!setup().openClassDevices(id, list));
}

void tst_LinuxDeviceSetup::classesListWhatTheKernelShows()
{
    const QRegularExpression hardwareId(QStringLiteral("^[A-Z0-9_]+\\\\.+$"));
    for (const QString& className :
         {QStringLiteral("USB"), QStringLiteral("Bluetooth"), QStringLiteral("Infrared")}) {
        CListed listed;
        QVERIFY2(listClass(className, listed), qPrintable(className));
        for (const QString& id : std::as_const(listed.hardwareIds))
            QVERIFY2(hardwareId.match(id).hasMatch(), qPrintable(id));
        for (const QString& maker : std::as_const(listed.manufacturers))
            QVERIFY(!maker.trimmed().isEmpty());
        QVERIFY(listed.manufacturers.size() <= listed.count);

        if (className == QLatin1String("USB")) {
            // Every USB device is listed (the host controllers come on top).
            QVERIFY(listed.count >= sysfsEntries(QStringLiteral("/sys/bus/usb/devices"),
                                                 QRegularExpression(QStringLiteral("^[^:]+$"))));
        } else if (className == QLatin1String("Bluetooth")) {
            QCOMPARE(listed.count, sysfsEntries(QStringLiteral("/sys/class/bluetooth"),
                                                QRegularExpression(QStringLiteral("^hci\\d+$"))));
            for (const QString& id : std::as_const(listed.hardwareIds))
                QVERIFY2(!id.startsWith(QLatin1String("BLUETOOTH\\")), qPrintable(id));
        }
    }
}

void tst_LinuxDeviceSetup::pciDeviceIdentity()
{
    const QStringList devices = QDir(QStringLiteral("/sys/bus/pci/devices"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    if (devices.isEmpty())
        QSKIP("no PCI devices visible here");
    const QString syspath =
        QFileInfo(QStringLiteral("/sys/bus/pci/devices/") + devices.first()).canonicalFilePath();
    QFile modaliasFile(syspath + QStringLiteral("/modalias"));
    QVERIFY(modaliasFile.open(QIODevice::ReadOnly));
    const QString modalias = QString::fromLatin1(modaliasFile.readAll()).trimmed();

    std::optional<std::u16string> manufacturer;
    std::optional<std::u16string> hardwareId;
    QVERIFY(udevDeviceIdentity(QFile::encodeName(syspath).toStdString(), manufacturer, hardwareId));
    QVERIFY(hardwareId);
    QCOMPARE(QString::fromStdU16String(*hardwareId),
             QStringLiteral("PCI\\") + modalias.section(QLatin1Char(':'), 1));

    // The maker comes from the hardware database, as systemd-hwdb reads it.
    const QString hwdb = QStandardPaths::findExecutable(QStringLiteral("systemd-hwdb"));
    if (hwdb.isEmpty() || !QFile::exists(QStringLiteral("/usr/lib/udev/hwdb.bin")))
        QSKIP("no udev hardware database here");
    QProcess query;
    query.start(hwdb, {QStringLiteral("query"), modalias});
    QVERIFY(query.waitForFinished());
    QString expected;
    const QStringList lines = QString::fromUtf8(query.readAllStandardOutput()).split('\n');
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("ID_VENDOR_FROM_DATABASE=")))
            expected = line.section(QLatin1Char('='), 1);
    }
    if (expected.isEmpty()) {
        QVERIFY(!manufacturer);
    } else {
        QVERIFY(manufacturer);
        QCOMPARE(QString::fromStdU16String(*manufacturer), expected);
    }
}

QTEST_GUILESS_MAIN(tst_LinuxDeviceSetup)
#include "tst_linuxdevicesetup.moc"
