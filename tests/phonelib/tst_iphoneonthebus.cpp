// An iPhone on the USB bus while usbmuxd does not run: the phone library lists it from udev
// with what to do, and its log says the same. umockdev-run puts the phone on a bus of its own
// (tests/data/umockdev/iphone.umockdev) for the real libudev; no usbmuxd answers.

#include "device/cwidestring.h"
#include "middleware/api/middlewareapi.h"
#include "tests/support/device/cmiddlewaresession.h"
#include "tests/support/middleware/csimulatedphones.h"
#include "tests/support/phones/cphonerig.h"

#include <QFile>
#include <QTest>

namespace {

const QString Serial = QStringLiteral("00008030001A2B3C4D5E6F70");

QString text(const char16_t* wide)
{
    return wide ? QString::fromUtf16(wide) : QString();
}

} // namespace

class TestIPhoneOnTheBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listedWithWhatToDo();
};

void TestIPhoneOnTheBus::listedWithWhatToDo()
{
    if (qEnvironmentVariableIsEmpty("UMOCKDEV_DIR"))
        QSKIP("Runs under umockdev-run (package umockdev), which puts an iPhone on the bus");
    CSimulatedPhones phones;
    QVERIFY(phones.isValid());
    QVERIFY(phones.setLibrary(CPhoneRig::phoneLibrary()));
    CScopedEnvironment environment;
    environment.set("USBMUXD_SOCKET_ADDRESS",
                    "UNIX:" + QFile::encodeName(phones.scratchPath() + "/no-usbmuxd"));
    CMiddlewareSession session;
    QVERIFY(session.isOpen());
    QTRY_COMPARE(session.deviceCount(), 1);

    const CWideString serial(Serial);
    MwDevice record = {};
    QCOMPARE(CONAGetDevice(session.deviceManager(), serial.data(), &record), MwOk);
    QCOMPARE(text(record.friendlyName), QStringLiteral("iPhone"));
    QCOMPARE(text(record.manufacturer), QStringLiteral("Apple"));
    QCOMPARE(record.connectionCount, 1u);
    QCOMPARE(CONAFreeDeviceStructure(1, &record), MwOk);
    MwDeviceInfo* info = nullptr;
    QCOMPARE(CONAGetDeviceInfo(session.deviceManager(), serial.data(), MwDeviceInfoGeneral, &info),
             MwOk);
    QCOMPARE(text(info->description), QStringLiteral("Start the usbmuxd service"));
    QCOMPARE(CONAFreeDeviceInfoStructure(MwDeviceInfoGeneral, info), MwOk);

    // Its log path serves a log that says what to do.
    std::uint32_t media = MwMediaAny;
    std::uint32_t deviceId = 0;
    MwHandle fileSystem = 0;
    QCOMPARE(CONAOpenFS(serial.data(), &media, &fileSystem, &deviceId), MwOk);
    QCOMPARE(CONASetCurrentFolder(fileSystem, u"C:\\Data\\Diagnova"), MwOk);
    std::u16string name = u"diagnova_log_" + Serial.toStdU16String() + u".xml";
    MwFileInfo file = {};
    file.name = name.data();
    std::uint8_t* data = nullptr;
    QCOMPARE(CONAReadFile(fileSystem, &file, &data, 0, nullptr), MwOk);
    const QByteArray log(reinterpret_cast<const char*>(data), int(file.size));
    QVERIFY2(log.contains("<logitem name=\"Status\">Start the usbmuxd service</logitem>"),
             log.constData());
    QCOMPARE(CONAFreeFileDataMemory(data), MwOk);
    file.name = nullptr;
    QCOMPARE(CONAFreeFileInfoStructure(&file), MwOk);
    QCOMPARE(CONACloseFS(fileSystem), MwOk);
}

QTEST_GUILESS_MAIN(TestIPhoneOnTheBus)
#include "tst_iphoneonthebus.moc"
