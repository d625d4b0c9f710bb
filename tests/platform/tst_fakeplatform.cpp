// The scripted stand-ins that the tests of the PC log rely on: unscripted queries fail, and
// installing one replaces the system's realisation until it goes.

#include "tests/support/platform/fakedevicesetup.h"
#include "tests/support/platform/fakesystemqueries.h"

#include <QTest>

using namespace Platform;

class tst_FakePlatform : public QObject
{
    Q_OBJECT

private slots:
    void unscriptedQueriesFail();
    void scriptedQueries();
    void installReplacesUntilDestroyed();
    void deviceSetupScript();
};

void tst_FakePlatform::unscriptedQueriesFail()
{
    CFakeSystemQueries fake;
    VersionInfo version;
    SystemInfo system;
    std::u16string text;
    std::uint32_t number = 0;
    std::uint16_t langId = 0;
    TimeZoneInfo zone;
    QVERIFY(!fake.versionInfoEx(version));
    QVERIFY(!fake.versionInfo(version));
    QVERIFY(!fake.nativeSystemInfo(system));
    QCOMPARE(fake.systemMetric(SystemMetric::ServerR2), 0);
    QVERIFY(!fake.environmentVariable(u"HOMEDRIVE", text));
    QVERIFY(!fake.localeInfo(LocaleUserDefault, LocaleItem::LanguageName, text));
    QVERIFY(!fake.localeNumber(LocaleUserDefault, LocaleNumber::MeasurementSystem, number));
    QVERIFY(!fake.systemDefaultUiLanguage(langId));
    QVERIFY(!fake.systemDefaultLcid(number));
    QCOMPARE(fake.timeZoneInformation(zone), TimeZoneState::Invalid);
    // The drive type has no separate failure result, so an unscripted path answers with the value
    // for a missing root directory.
    QCOMPARE(fake.driveType(u"Not available\\"), std::uint32_t(DriveNoRootDirectory));
    QVERIFY(!fake.primaryGroupName(text));
    QVERIFY(!fake.shellFolderPath(0x23, text));
    // The thirteen queries above are each recorded once although they failed, the oldest first.
    QCOMPARE(fake.calls().size(), std::size_t(13));
    QCOMPARE(fake.calls().front(), std::string("versionInfoEx"));
}

void tst_FakePlatform::scriptedQueries()
{
    CFakeSystemQueries fake;
    VersionInfo xp;
    xp.majorVersion = 5;
    xp.minorVersion = 1;
    xp.buildNumber = 2600;
    xp.platformId = 2;
    xp.csdVersion = u"Service Pack 2";
    // Set to non-zero values, as is the product type, so that zeros in the plain structure show
    // that these fields were left out.
    xp.suiteMask = 0x0200;
    xp.productType = 1;
    fake.setVersionInfo(xp);
    // Scripted in mixed case and asked for in capitals below, since names of environment variables
    // are matched without regard to case.
    fake.setEnvironmentVariable(u"HomeDrive", u"C:");
    fake.setEnvironmentVariable(u"EMPTY", u"");
    fake.setLocaleInfo(0x0409, LocaleItem::LanguageName, u"English (United States)");
    fake.setTimeZone(TimeZoneState::Daylight, TimeZoneInfo{-60, u"W. Europe Standard Time", 0,
                                                           u"W. Europe Daylight Time", -60});
    fake.setDriveType(u"C:\\", DriveFixed);

    VersionInfo read;
    // Only the plain version was scripted, and it does not stand in for the extended one.
    QVERIFY(!fake.versionInfoEx(read));
    QVERIFY(fake.versionInfo(read));
    QCOMPARE(read.buildNumber, 2600u);
    QCOMPARE(read.csdVersion, std::u16string(u"Service Pack 2"));
    QCOMPARE(read.suiteMask, std::uint16_t(0)); // not in the plain structure
    QCOMPARE(read.productType, std::uint8_t(0));

    std::u16string text;
    QVERIFY(fake.environmentVariable(u"HOMEDRIVE", text));
    QCOMPARE(text, std::u16string(u"C:"));
    // A variable scripted as empty reads as not set.
    QVERIFY(!fake.environmentVariable(u"EMPTY", text));
    QVERIFY(fake.localeInfo(0x0409, LocaleItem::LanguageName, text));
    // The script holds for one locale only: 0x0409 answers, 0x0407 does not.
    QVERIFY(!fake.localeInfo(0x0407, LocaleItem::LanguageName, text));
    TimeZoneInfo zone;
    QCOMPARE(fake.timeZoneInformation(zone), TimeZoneState::Daylight);
    QCOMPARE(zone.bias, -60);
    QCOMPARE(fake.driveType(u"C:\\"), std::uint32_t(DriveFixed));
    QCOMPARE(fake.driveTypeArguments().back(), std::u16string(u"C:\\"));
}

void tst_FakePlatform::installReplacesUntilDestroyed()
{
    {
        CFakeSystemQueries queries;
        CFakeDeviceSetup devices;
        queries.install();
        devices.install();
        // Addresses are compared, so this is the very object and not an equal one. The casts give
        // both sides the same pointer type.
        QCOMPARE(&systemQueries(), static_cast<ISystemQueries*>(&queries));
        QCOMPARE(&deviceSetup(), static_cast<IDeviceSetup*>(&devices));
    }
    QCOMPARE(&systemQueries(), &nativeSystemQueries());
    QCOMPARE(&deviceSetup(), &nativeDeviceSetup());
}

void tst_FakePlatform::deviceSetupScript()
{
    CFakeDeviceSetup fake;
    const DeviceClassId usb = CFakeDeviceSetup::classId(1);
    const DeviceClassId usb2 = CFakeDeviceSetup::classId(2);
    // Two classes share one name, so a lookup by that name gives two ids in the order they were
    // added.
    fake.addClass(u"USB", usb);
    fake.addClass(u"USB", usb2);
    fake.addDevice(usb, u"Intel", u"PCI\\VEN_8086");
    // This device has no manufacturer, and its place in the list, index 1, is also the one
    // scripted to fail.
    fake.addDevice(usb, std::nullopt, u"USB\\ROOT_HUB");
    fake.addDevice(usb, u"Trovane", u"USB\\VID_0421");
    fake.failEnumerate(usb, 1);
    fake.failOpen(usb2);
    fake.failClassLookup(u"Infrared");

    std::vector<DeviceClassId> ids;
    QVERIFY(!fake.classIdsFromName(u"Infrared", ids));
    // A name without a class is a success with an empty list, unlike the lookup scripted to fail
    // above.
    QVERIFY(fake.classIdsFromName(u"Bluetooth", ids));
    QVERIFY(ids.empty());
    QVERIFY(fake.classIdsFromName(u"usb", ids));
    QCOMPARE(ids.size(), std::size_t(2));
    QVERIFY(ids[0] == usb);

    DeviceList list = 0;
    QVERIFY(!fake.openClassDevices(usb2, list));
    QVERIFY(fake.openClassDevices(usb, list));
    QCOMPARE(fake.enumerateDevice(list, 0), DeviceEnumResult::Found);
    // A failed entry keeps its index: 0 and 2 are found around it, and the list ends only at 3.
    QCOMPARE(fake.enumerateDevice(list, 1), DeviceEnumResult::Failed);
    QCOMPARE(fake.enumerateDevice(list, 2), DeviceEnumResult::Found);
    QCOMPARE(fake.enumerateDevice(list, 3), DeviceEnumResult::NoMoreItems);
    std::u16string value;
    QVERIFY(fake.deviceProperty(list, 2, DeviceProperty::Manufacturer, value));
    QCOMPARE(value, std::u16string(u"Trovane"));
    // The device was added with a hardware id, but an entry that fails to enumerate gives no
    // properties either.
    QVERIFY(!fake.deviceProperty(list, 1, DeviceProperty::HardwareId, value));
    // The refused open of the second class left nothing to close, so just one list is open.
    QCOMPARE(fake.openListCount(), std::size_t(1));
    fake.closeDeviceList(list);
    QCOMPARE(fake.openListCount(), std::size_t(0));
}

QTEST_GUILESS_MAIN(tst_FakePlatform)
#include "tst_fakeplatform.moc"
