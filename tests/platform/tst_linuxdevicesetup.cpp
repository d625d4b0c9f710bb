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
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdlib>

using namespace Platform;

namespace {

// Checks the native device lists against what the running machine itself shows, so expected values
// are read from sysfs and the udev hardware database instead of being written down. One helper
// walks a whole class into a record, and the tests compare that record with a count of matching
// sysfs entries. The identity test reads a PCI device directly, also under a locale made for the
// occasion. Where the machine lacks PCI devices, the locale tools or the database, that test is
// skipped.
IDeviceSetup& setup()
{
    return nativeDeviceSetup();
}

// The two lists hold only properties that could be read, so each may be shorter than the count,
// and their positions do not match one another.
struct CListed
{
    QStringList manufacturers;
    QStringList hardwareIds;
    int count = 0;
};

// Returns false unless the name gives exactly one class, the class opens, no entry fails, and the
// list refuses both an index past its end and use after closing. A missing property is no failure,
// as the entry still counts.
bool listClass(const QString& className, CListed& listed)
{
    std::vector<DeviceClassId> ids;
    if (!setup().classIdsFromName(className.toStdU16String(), ids) || ids.size() != 1)
        return false;
    DeviceList list = 0;
    if (!setup().openClassDevices(ids.front(), list))
        return false;
    // The limit keeps the loop finite if the end is never reported.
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
    // With three devices the valid indexes are 0 to 2, so 3 must be refused. This is asked before
    // closing, or the closed list would be the reason for the refusal.
    const bool pastEnd =
        setup().deviceProperty(list, listed.count, DeviceProperty::HardwareId, value);
    setup().closeDeviceList(list);
    // A closed list must answer Failed; NoMoreItems would make it look like an open, empty one.
    return !pastEnd && setup().enumerateDevice(list, 0) == DeviceEnumResult::Failed;
}

int sysfsEntries(const QString& folder, const QRegularExpression& name)
{
    int count = 0;
    // The entries are links to folders, which the filter lets through. A folder that does not
    // exist gives no entries and so a count of 0, as on a machine without Bluetooth.
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries)
        count += name.match(entry).hasMatch() ? 1 : 0;
    return count;
}

/** A locale of the C library for the time of a test, compiled from Debian's locale sources
 *  (package locales) into a folder of its own, so that no system locale is needed. */
class CScopedLocale
{
public:
    explicit CScopedLocale(const QString& name)
    {
        // A null locale only asks for the current one. The answer is copied because a later
        // setlocale may overwrite the C library's string.
        m_previous = std::setlocale(LC_ALL, nullptr);
        // An empty name leaves the locale as it is and counts as active.
        if (name.isEmpty()) {
            m_active = true;
            return;
        }
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        // The source file is named without the character set: tr_TR.UTF-8 is compiled from tr_TR.
        const QString source = name.section(QLatin1Char('.'), 0, 0);
        if (localedef.isEmpty() || !QFile::exists("/usr/share/i18n/locales/" + source) ||
            !m_folder.isValid())
            return;
        QProcess compile;
        // The output folder bears the full locale name, since the C library looks for that name
        // below LOCPATH.
        compile.start(localedef, {"-i", source, "-f", "UTF-8", m_folder.filePath(name)});
        if (!compile.waitForFinished(60000) || compile.exitCode() != 0)
            return;
        // Must be set before setlocale, which searches this folder when it loads the locale.
        qputenv("LOCPATH", QFile::encodeName(m_folder.path()));
        // A null result means that the locale could not be loaded; the object then stays inactive
        // and the test is skipped.
        m_active = std::setlocale(LC_ALL, name.toLatin1().constData()) != nullptr;
    }
    // Runs after a constructor that gave up as well; the locale is then set to what it already
    // was.
    ~CScopedLocale()
    {
        std::setlocale(LC_ALL, m_previous.constData());
        qunsetenv("LOCPATH");
    }
    bool isActive() const { return m_active; }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
    bool m_active = false;
};

} // namespace

class tst_LinuxDeviceSetup : public QObject
{
    Q_OBJECT

private slots:
    void classNames_data();
    void classNames();
    void unknownClassIdDoesNotOpen();
    void classesListWhatTheKernelShows();
    void pciDeviceIdentity_data();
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
    // An unknown or empty name is expected to succeed with no ids, not to fail.
    QTest::newRow("unknown") << "Ports" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_LinuxDeviceSetup::classNames()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    // Starts with three ids, so a lookup that added to the list or left it alone would give a
    // wrong count.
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
    // The second id has a non-zero byte at the very end, so the tail of the id is covered as well
    // as its first number.
    id.data4[7] = 1;
    QVERIFY(!setup().openClassDevices(id, list));
}

void tst_LinuxDeviceSetup::classesListWhatTheKernelShows()
{
    // Capitals, digits or underscores, one backslash, then at least one character. A small letter
    // before the backslash, as in PCi, does not match.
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

        // Names with a colon, such as 1-1:1.0, are interfaces of a device and are left out; 1-1
        // and usb1 count.
        if (className == QLatin1String("USB")) {
            // Every USB device is listed (the host controllers come on top).
            QVERIFY(listed.count >= sysfsEntries(QStringLiteral("/sys/bus/usb/devices"),
                                                 QRegularExpression(QStringLiteral("^[^:]+$"))));
        } else if (className == QLatin1String("Bluetooth")) {
            // Here the numbers must be equal. The pattern takes adapters such as hci0 and leaves
            // out longer names that only begin that way.
            QCOMPARE(listed.count, sysfsEntries(QStringLiteral("/sys/class/bluetooth"),
                                                QRegularExpression(QStringLiteral("^hci\\d+$"))));
            for (const QString& id : std::as_const(listed.hardwareIds))
                QVERIFY2(!id.startsWith(QLatin1String("BLUETOOTH\\")), qPrintable(id));
        }
    }
}

void tst_LinuxDeviceSetup::pciDeviceIdentity_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("the process's locale") << QString();
    // Its "i" has no capital of one byte: a locale-bound toupper leaves it, and "PCI" becomes
    // "PCi", "IRDA" "iRDA".
    QTest::newRow("Turkish") << QStringLiteral("tr_TR.UTF-8");
}

void tst_LinuxDeviceSetup::pciDeviceIdentity()
{
    QFETCH(QString, locale);
    // Has to live until the identity has been read, because its destructor puts the old locale
    // back.
    const CScopedLocale scoped(locale);
    if (!scoped.isActive())
        QSKIP("the locale cannot be made here (localedef and the package locales)");
    const QStringList devices = QDir(QStringLiteral("/sys/bus/pci/devices"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    if (devices.isEmpty())
        QSKIP("no PCI devices visible here");
    // The bus folder holds links, so the path is resolved to the device's real folder in sysfs.
    const QString syspath =
        QFileInfo(QStringLiteral("/sys/bus/pci/devices/") + devices.first()).canonicalFilePath();
    QFile modaliasFile(syspath + QStringLiteral("/modalias"));
    QVERIFY(modaliasFile.open(QIODevice::ReadOnly));
    const QString modalias = QString::fromLatin1(modaliasFile.readAll()).trimmed();

    std::optional<std::u16string> manufacturer;
    std::optional<std::u16string> hardwareId;
    QVERIFY(udevDeviceIdentity(QFile::encodeName(syspath).toStdString(), manufacturer, hardwareId));
    QVERIFY(hardwareId);
    // The text up to the first colon is replaced: pci:v00008086d00001234 gives
    // PCI\v00008086d00001234, with the rest unchanged in case.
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
        // Everything after the first equals sign is kept, so a maker's name may contain one. If
        // the key occurs more than once, the last line counts.
        if (line.startsWith(QLatin1String("ID_VENDOR_FROM_DATABASE=")))
            expected = line.section(QLatin1Char('='), 1);
    }
    // Without a maker in the database the manufacturer must be absent, not an empty string.
    if (expected.isEmpty()) {
        QVERIFY(!manufacturer);
    } else {
        QVERIFY(manufacturer);
        QCOMPARE(QString::fromStdU16String(*manufacturer), expected);
    }
}

QTEST_GUILESS_MAIN(tst_LinuxDeviceSetup)
#include "tst_linuxdevicesetup.moc"
