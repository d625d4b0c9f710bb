// The operating-system items of the PC log on scripted system queries and registry.

#include "log/clogitem.h"
#include "log/sources/pc/osenvitems.h"
#include "tests/log/sources/logtreehelpers.h"
#include "tests/support/platform/fakeregistry.h"
#include "tests/support/platform/fakesystemqueries.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace Platform;

// Allows VersionInfo to be stored in a QVariant, as the data columns and QFETCH below require. It
// has to be at global scope and ahead of their first use.
Q_DECLARE_METATYPE(Platform::VersionInfo)

namespace {

using Item = std::unique_ptr<CLogItem>;

const char16_t productOptions[] = u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
// The mere presence of this key counts: servicePack() adds it without values, and that turns
// Service Pack 6 into 6a on NT 4.
const char16_t hotFixKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009";
// Ends in a backslash so that a zone's standard name can be appended directly to form the key that
// holds its display name.
const char16_t timeZones[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\";

// Builds the answer of a version query in one line for the tables below. In the rows, platform 0
// is Win32s, 1 the Windows 95 family and 2 the NT family. Product type and suite default to 0, as
// for a system that does not report them.
VersionInfo version(std::uint32_t platform, std::uint32_t major, std::uint32_t minor,
                    std::uint32_t build, const QString& csd = QString(),
                    std::uint8_t productType = 0, std::uint16_t suite = 0)
{
    VersionInfo info;
    info.platformId = platform;
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = build;
    info.csdVersion = csd.toStdU16String();
    info.productType = productType;
    info.suiteMask = suite;
    return info;
}

// Everything but the processor keeps the defaults of SystemInfo.
SystemInfo architecture(std::uint16_t processor)
{
    SystemInfo info;
    info.processorArchitecture = processor;
    return info;
}

// In the order in which the item lists its children, since shellFolders() compares the two lists
// entry by entry. Moving, adding or removing a folder in the item means the same change here.
const QStringList shellFolderLabels = {"AppData",     "Cookies",
                                       "Desktop",     "Favorites",
                                       "NetHood",     "Personal",
                                       "PrintHood",   "Recent",
                                       "SendTo",      "Start Menu",
                                       "Templates",   "Programs",
                                       "Startup",     "Local AppData",
                                       "Cache",       "History",
                                       "My Pictures", "Fonts",
                                       "My Music",    "CD Burning",
                                       "My Video",    "Administrative Tools"};

} // namespace

// Each test follows one path: script the answers of the system and the registry, build the item,
// compare name, value and children. An item is a snapshot, so a test that changes an answer builds
// a new one with reset() before it looks again.
class TestPcLogOsItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that the latter adds.
    void windowsVersion_data();
    void windowsVersion();
    void windowsVersionFromProductType_data();
    void windowsVersionFromProductType();
    void versionQueryFailing();
    void servicePack_data();
    void servicePack();
    void osLanguage();
    void primaryUserGroup();
    void shellFolders();
    void localeInformation();
    void measurementSystem_data();
    void measurementSystem();
    void environment();
    void driveTypes_data();
    void driveTypes();
    void unsetHomeDrive();
    void homeDirectoryExists();
    void timeZoneOffset_data();
    void timeZoneOffset();
    void timeZoneDisplayAndTime();
    void timeZoneInvalid();

private:
    // Both fakes are made anew for each row and are installed, not passed, so the item functions
    // find them without an argument.
    std::unique_ptr<CFakeSystemQueries> m_system;
    std::unique_ptr<CFakeRegistry> m_registry;
};

void TestPcLogOsItems::init()
{
    m_system = std::make_unique<CFakeSystemQueries>();
    m_system->install();
    m_registry = std::make_unique<CFakeRegistry>();
    m_registry->install();
}

// Tears down in the opposite order to init().
void TestPcLogOsItems::cleanup()
{
    // Has to be asked while the fake registry still exists. A key that an item opened and left
    // open fails the test here, including on paths where the value could not be read.
    QCOMPARE(m_registry->openKeyCount(), std::size_t(0));
    m_registry.reset();
    m_system.reset();
}

// The rows go through the decision tree of the version text: platform first, then major and minor
// version, then product type, suite bits and processor. The expected texts are exact, down to
// trailing spaces and missing ones.
void TestPcLogOsItems::windowsVersion_data()
{
    QTest::addColumn<VersionInfo>("info");
    QTest::addColumn<int>("nativeArchitecture"); // -1: the native query is missing
    QTest::addColumn<int>("systemArchitecture");
    QTest::addColumn<int>("serverR2");
    QTest::addColumn<QString>("expected");

    // Held as int because Qt Test checks the type of each value against its column, and the
    // columns are int to leave room for -1.
    const int intel = ProcessorIntel;
    const int x64 = ProcessorAmd64;
    const int itanium = ProcessorItanium;

    QTest::newRow("Win32s") << version(0, 3, 10, 0) << intel << intel << 0 << "Microsoft Win32s";
    // The trailing space belongs to the expected text. The letter " A" has no effect here, while "
    // B" and " C" in the next two rows add "OSR2".
    QTest::newRow("95") << version(1, 4, 0, 950, " A") << intel << intel << 0
                        << "Microsoft Windows 95 ";
    QTest::newRow("95 OSR2 C") << version(1, 4, 0, 1111, " C") << intel << intel << 0
                               << "Microsoft Windows 95 OSR2 ";
    QTest::newRow("95 OSR2 B") << version(1, 4, 0, 1111, " B") << intel << intel << 0
                               << "Microsoft Windows 95 OSR2 ";
    QTest::newRow("98") << version(1, 4, 10, 1998) << intel << intel << 0
                        << "Microsoft Windows 98 ";
    QTest::newRow("98 SE A") << version(1, 4, 10, 2222, " A") << intel << intel << 0
                             << "Microsoft Windows 98 SE ";
    QTest::newRow("98 SE B") << version(1, 4, 10, 2222, " B") << intel << intel << 0
                             << "Microsoft Windows 98 SE ";
    // Same build as the two rows above but another letter: " A" and " B" mean "SE" and " C" does
    // not, so the letter decides and not the build number.
    QTest::newRow("98 C") << version(1, 4, 10, 2222, " C") << intel << intel << 0
                          << "Microsoft Windows 98 ";
    QTest::newRow("Millennium") << version(1, 4, 90, 3000) << intel << intel << 0
                                << "Microsoft Windows Millennium Edition";
    // A version of this platform that matches no known name gives an empty value. The item still
    // has a value, and it is not the "Not available" of a failed query.
    QTest::newRow("9x other minor") << version(1, 4, 20, 1) << intel << intel << 0 << "";
    QTest::newRow("9x other major") << version(1, 5, 0, 1) << intel << intel << 0 << "";

    QTest::newRow("Vista") << version(2, 6, 0, 6000, "", 1) << intel << intel << 0
                           << "Windows Vista Professional (Build 6000)";
    // Differs from the row above in the suite bit 0x0200 alone, which turns "Professional" into
    // "Home Edition".
    QTest::newRow("Vista Home") << version(2, 6, 0, 6000, "", 1, 0x0200) << intel << intel << 0
                                << "Windows Vista Home Edition (Build 6000)";
    // The native processor decides, though the plain query reports a 32-bit one, and the edition
    // is left out.
    QTest::newRow("Vista x64") << version(2, 6, 0, 6000, "", 1) << x64 << intel << 0
                               << "Windows Vista (Build 6000)";
    // Version 6.0 as well; product type 3 instead of 1 turns the name from Vista into the server.
    QTest::newRow("Longhorn") << version(2, 6, 0, 6001, "", 3) << intel << intel << 0
                              << "Windows Server \"Longhorn\" Server 4.0 (Build 6001)";
    QTest::newRow("Longhorn Enterprise")
        << version(2, 6, 0, 6001, "", 3, 0x0002) << intel << intel << 0
        << "Windows Server \"Longhorn\" Server 4.0, Enterprise Edition (Build 6001)";
    // Version 6.1 has no name in the text, so just the build is left, and on 32-bit the edition
    // before it. The service pack is not part of this item; servicePackItem() shows it.
    QTest::newRow("6.1") << version(2, 6, 1, 7601, "Service Pack 1", 1) << x64 << x64 << 0
                         << "(Build 7601)";
    QTest::newRow("6.1 32-bit") << version(2, 6, 1, 7601, "Service Pack 1", 1) << intel << intel
                                << 0 << "Professional (Build 7601)";

    // The R2 metric is looked at before the processor and the suite, and is what separates this
    // row from the other 5.2 servers.
    QTest::newRow("2003 R2")
        << version(2, 5, 2, 3790, "", 3) << intel << intel << 1
        << "Microsoft Windows Server 2003 \"R2\" Standard Edition (Build 3790)";
    // Version 5.2 with product type 1 on a native x64 processor is named XP, although the same
    // version number otherwise stands for Server 2003.
    QTest::newRow("XP x64") << version(2, 5, 2, 3790, "", 1) << x64 << intel << 0
                            << "Microsoft Windows XP Professional x64 Edition (Build 3790)";
    // The native query is not scripted, so the plain query is used instead, and its x64 leads to
    // the same text as above.
    QTest::newRow("XP x64 without native query")
        << version(2, 5, 2, 3790, "", 1) << -1 << x64 << 0
        << "Microsoft Windows XP Professional x64 Edition (Build 3790)";
    // The reverse case: the native query answers with a 32-bit processor and wins over the x64 of
    // the plain one, so the text is not that of XP.
    QTest::newRow("2003 workstation 32-bit")
        << version(2, 5, 2, 3790, "", 1) << intel << x64 << 0
        << "Microsoft Windows Server 2003, Professional (Build 3790)";
    QTest::newRow("2003 Datacenter")
        << version(2, 5, 2, 3790, "", 3, 0x0080) << intel << intel << 0
        << "Microsoft Windows Server 2003, Datacenter Edition (Build 3790)";
    QTest::newRow("2003 Enterprise")
        << version(2, 5, 2, 3790, "", 3, 0x0002) << intel << intel << 0
        << "Microsoft Windows Server 2003, Enterprise Edition (Build 3790)";
    QTest::newRow("2003 Web") << version(2, 5, 2, 3790, "", 3, 0x0400) << intel << intel << 0
                              << "Microsoft Windows Server 2003, Web Edition (Build 3790)";
    // Product type 2 here and 3 in the rows above are both treated as a server. With none of the
    // suite bits for another edition set, "Standard Edition" is left.
    QTest::newRow("2003 Standard")
        << version(2, 5, 2, 3790, "", 2) << intel << intel << 0
        << "Microsoft Windows Server 2003, Standard Edition (Build 3790)";
    // 0x0082 holds both 0x0080 and 0x0002. The result is Datacenter, so that bit has to be tested
    // before the Enterprise one. The missing space before the bracket is part of the expected
    // text.
    QTest::newRow("2003 Itanium Datacenter")
        << version(2, 5, 2, 3790, "", 3, 0x0082) << itanium << itanium << 0
        << "Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems(Build "
           "3790)";
    QTest::newRow("2003 Itanium Enterprise")
        << version(2, 5, 2, 3790, "", 3, 0x0002) << itanium << itanium << 0
        << "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems(Build "
           "3790)";
    // On Itanium there is no text for a server without either bit, which leaves the comma directly
    // before the build.
    QTest::newRow("2003 Itanium other") << version(2, 5, 2, 3790, "", 3) << itanium << itanium << 0
                                        << "Microsoft Windows Server 2003, (Build 3790)";
    // On x64 the edition text has a form of its own, and the same suite bits lead to it as on
    // 32-bit.
    QTest::newRow("2003 x64 Datacenter")
        << version(2, 5, 2, 3790, "", 3, 0x0080) << x64 << x64 << 0
        << "Microsoft Windows Server 2003, Datacenter x64 Edition (Build 3790)";
    QTest::newRow("2003 x64 Enterprise")
        << version(2, 5, 2, 3790, "", 2, 0x0002) << x64 << x64 << 0
        << "Microsoft Windows Server 2003, Enterprise x64 Edition (Build 3790)";
    QTest::newRow("2003 x64 Standard")
        << version(2, 5, 2, 3790, "", 3) << x64 << x64 << 0
        << "Microsoft Windows Server 2003, Standard x64 Edition (Build 3790)";

    QTest::newRow("XP Professional")
        << version(2, 5, 1, 2600, "Service Pack 2", 1) << intel << intel << 0
        << "Microsoft Windows XP Professional (Build 2600)";
    QTest::newRow("XP Home") << version(2, 5, 1, 2600, "", 1, 0x0200) << intel << intel << 0
                             << "Microsoft Windows XP Home Edition (Build 2600)";
    // Product type 0 is neither workstation nor server, so no edition stands between the name and
    // the build.
    QTest::newRow("XP unknown product") << version(2, 5, 1, 2600, "", 0) << intel << intel << 0
                                        << "Microsoft Windows XP (Build 2600)";
    QTest::newRow("2000 Professional") << version(2, 5, 0, 2195, "", 1) << intel << intel << 0
                                       << "Microsoft Windows 2000 Professional (Build 2195)";
    // From here the same suite bits lead to other names: 0x0080 is "Datacenter Server" and 0x0002
    // "Advanced Server" on 2000, but "Enterprise Edition" on NT 4.
    QTest::newRow("2000 Datacenter") << version(2, 5, 0, 2195, "", 3, 0x0080) << intel << intel << 0
                                     << "Microsoft Windows 2000 Datacenter Server (Build 2195)";
    QTest::newRow("2000 Advanced") << version(2, 5, 0, 2195, "", 2, 0x0002) << intel << intel << 0
                                   << "Microsoft Windows 2000 Advanced Server (Build 2195)";
    QTest::newRow("2000 Server") << version(2, 5, 0, 2195, "", 3) << intel << intel << 0
                                 << "Microsoft Windows 2000 Server (Build 2195)";
    QTest::newRow("NT 4 Workstation") << version(2, 4, 0, 1381, "", 1) << intel << intel << 0
                                      << "Microsoft Windows NT Workstation 4.0 (Build 1381)";
    QTest::newRow("NT 4 Server") << version(2, 4, 0, 1381, "", 2) << intel << intel << 0
                                 << "Microsoft Windows NT Server 4.0 (Build 1381)";
    QTest::newRow("NT 4 Enterprise")
        << version(2, 4, 0, 1381, "", 3, 0x0002) << intel << intel << 0
        << "Microsoft Windows NT Server 4.0, Enterprise Edition (Build 1381)";
    // The number 4.0 is tied to major version 4: NT 3.51 gets the name and the edition, without a
    // version number.
    QTest::newRow("NT 3.51") << version(2, 3, 51, 1057, "", 1) << intel << intel << 0
                             << "Microsoft Windows NT Professional (Build 1057)";
    // The build is the low 16 bits of the number: 0x05010A28 & 0xFFFF is 0x0A28, which is 2600.
    QTest::newRow("build in the low word") << version(2, 5, 1, 0x05010A28, "", 1) << intel << intel
                                           << 0 << "Microsoft Windows XP Professional (Build 2600)";
    QTest::newRow("platform 3") << version(3, 10, 0, 1, "", 1) << intel << intel << 0 << "";
}

// Both version queries succeed and agree, so the text is built from the extended fields. Qt Test
// repeats this for each row of the table above.
void TestPcLogOsItems::windowsVersion()
{
    QFETCH(VersionInfo, info);
    QFETCH(int, nativeArchitecture);
    QFETCH(int, systemArchitecture);
    QFETCH(int, serverR2);
    QFETCH(QString, expected);

    m_system->setVersionInfoEx(info);
    m_system->setVersionInfo(info);
    // With -1 the native query is left without an answer, which is how the rows stand for a system
    // that does not have it.
    if (nativeArchitecture >= 0)
        m_system->setNativeSystemInfo(architecture(std::uint16_t(nativeArchitecture)));
    m_system->setSystemInfo(architecture(std::uint16_t(systemArchitecture)));
    m_system->setSystemMetric(SystemMetric::ServerR2, serverR2);

    const Item item(windowsVersionItem());
    QCOMPARE(item->name(), QStringLiteral("Windows version"));
    QVERIFY(item->hasValue());
    QCOMPARE(item->value(), expected);
    QVERIFY(item->children().isEmpty());
    // The extended fields served: the product type was not looked up.
    QVERIFY(m_registry->openedPaths().empty());
}

// Covers systems whose extended version query fails, so that the product type has to come from the
// registry. The expected texts differ from those in windowsVersion_data(), for instance
// "Workstation 5.1" for XP.
void TestPcLogOsItems::windowsVersionFromProductType_data()
{
    QTest::addColumn<VersionInfo>("info");
    QTest::addColumn<QString>("productType"); // "<none>": no such value; "<key>": no key
    QTest::addColumn<QString>("expected");

    const VersionInfo nt4 = version(2, 4, 0, 1381, "Service Pack 6");
    QTest::newRow("WINNT") << nt4 << "WINNT"
                           << "Microsoft Windows NT Workstation 4.0 (Build 1381)";
    // The type names are compared without regard to letter case: "WINNT" above and "WinNT" further
    // down both mean a workstation.
    QTest::newRow("LanmanNT") << nt4 << "LanmanNT"
                              << "Microsoft Windows NT Server 4.0 (Build 1381)";
    QTest::newRow("servernt") << nt4 << "servernt"
                              << "Microsoft Windows NT Advanced Server 4.0 (Build 1381)";
    // A type with no known meaning is not an error; the text then has the version number without
    // an edition.
    QTest::newRow("other type") << nt4 << "Embedded"
                                << "Microsoft Windows NT 4.0 (Build 1381)";
    QTest::newRow("XP") << version(2, 5, 1, 2600) << "WinNT"
                        << "Microsoft Windows XP Workstation 5.1 (Build 2600)";
    // 79 characters and the terminator fill a buffer of 80 characters. The value means nothing to
    // the code, but it was read, so the version text still appears.
    QTest::newRow("largest value")
        << nt4 << QString(79, QLatin1Char('x')) << "Microsoft Windows NT 4.0 (Build 1381)";
    // One character more does not fit. The value is then unreadable, and the whole item falls back
    // instead of showing a version without an edition.
    QTest::newRow("value too large") << nt4 << QString(80, QLatin1Char('x')) << "Not available";
    QTest::newRow("no value") << nt4 << "<none>"
                              << "Not available";
    QTest::newRow("no key") << nt4 << "<key>"
                            << "Not available";
    // Has no key to read and still gives the full text, as the product type matters on platform 2
    // alone.
    QTest::newRow("9x needs no product type") << version(1, 4, 10, 1998) << "<key>"
                                              << "Microsoft Windows 98 ";
}

void TestPcLogOsItems::windowsVersionFromProductType()
{
    QFETCH(VersionInfo, info);
    QFETCH(QString, productType);
    QFETCH(QString, expected);

    // No answer from the extended query: this is what sends the code to the plain fields and to
    // the registry.
    m_system->setVersionInfoEx(std::nullopt);
    m_system->setVersionInfo(info);
    m_system->setSystemInfo(architecture(ProcessorIntel));
    // Three situations: the key without the value, no key at all, and the key with the value. The
    // markers in angle brackets are not real product types and are not written to the registry.
    if (productType == QLatin1String("<none>"))
        m_registry->addKey(productOptions);
    else if (productType != QLatin1String("<key>"))
        m_registry->setString(productOptions, u"ProductType", productType.toStdU16String());

    const Item item(windowsVersionItem());
    QCOMPARE(item->value(), expected);
    // Platforms other than 2 must get by without the registry. The check looks at the paths that
    // were opened, because a needless lookup would not change the value.
    if (info.platformId != 2)
        QVERIFY(m_registry->openedPaths().empty());
}

// With both version queries failing there is nothing to fall back to, and each of the two items
// built on them shows the fallback text while keeping its name.
void TestPcLogOsItems::versionQueryFailing()
{
    m_system->setVersionInfoEx(std::nullopt);
    m_system->setVersionInfo(std::nullopt);
    const Item version(windowsVersionItem());
    const Item servicePack(servicePackItem());
    QCOMPARE(version->value(), QStringLiteral("Not available"));
    QCOMPARE(servicePack->name(), QStringLiteral("Windows Service Pack"));
    QCOMPARE(servicePack->value(), QStringLiteral("Not available"));
}

void TestPcLogOsItems::servicePack_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<VersionInfo>("info");
    QTest::addColumn<bool>("hotFix");
    QTest::addColumn<QString>("expected");

    // The service pack is filled in, yet the item does not use it: it relies on the extended
    // query, and the plain one is no substitute here.
    QTest::newRow("only the plain fields")
        << false << version(2, 5, 1, 2600, "Service Pack 2") << false << "Not available";
    // On platforms 0 and 1 the field holds a release letter such as " A" and not a service pack,
    // so the text is a fixed "None".
    QTest::newRow("9x") << true << version(1, 4, 10, 2222, " A") << false << "None";
    QTest::newRow("Win32s") << true << version(0, 3, 10, 0) << false << "None";
    QTest::newRow("XP SP2") << true << version(2, 5, 1, 2600, "Service Pack 2") << false
                            << "Service Pack 2";
    // An NT system without a service pack gives an empty value, unlike the "None" of the older
    // platforms.
    QTest::newRow("no service pack") << true << version(2, 6, 0, 6000) << false << "";
    // The lower-case input shows that the comparison ignores letter case, and that the result is a
    // fixed text and not the input with an "a" added.
    QTest::newRow("NT 4 SP6a") << true << version(2, 4, 0, 1381, "service pack 6") << true
                               << "Service Pack 6a";
    QTest::newRow("NT 4 SP6") << true << version(2, 4, 0, 1381, "Service Pack 6") << false
                              << "Service Pack 6";
    // This row and the next each miss one condition. The hot fix changes the text for Service Pack
    // 6 on NT 4 alone, so with pack 5, or on 2000, the reported text stays.
    QTest::newRow("NT 4 SP5 with the hot fix")
        << true << version(2, 4, 0, 1381, "Service Pack 5") << true << "Service Pack 5";
    QTest::newRow("2000 SP6 with the hot fix")
        << true << version(2, 5, 0, 2195, "Service Pack 6") << true << "Service Pack 6";
}

void TestPcLogOsItems::servicePack()
{
    QFETCH(bool, extended);
    QFETCH(VersionInfo, info);
    QFETCH(bool, hotFix);
    QFETCH(QString, expected);

    // The first branch is wrapped in an optional so that both branches of the conditional have a
    // common type with nullopt.
    m_system->setVersionInfoEx(extended ? std::optional<VersionInfo>(info) : std::nullopt);
    m_system->setVersionInfo(info);
    // Adds the key with no values in it, as its existence is all the item asks for.
    if (hotFix)
        m_registry->addKey(hotFixKey);

    const Item item(servicePackItem());
    QCOMPARE(item->value(), expected);
}

// Goes from the system's UI language id to the name of that language. Whatever breaks on the way,
// a missing id, a missing name or one that is too long, ends in "Unknown".
void TestPcLogOsItems::osLanguage()
{
    m_system->setLocaleInfo(0x0407, LocaleItem::LanguageName, u"German (Germany)");
    m_system->setSystemDefaultUiLanguage(0x0407);
    Item item(osLanguageItem());
    QCOMPARE(item->name(), QStringLiteral("Operating system language"));
    QCOMPARE(item->value(), QStringLiteral("German (Germany)"));

    // The longest name a buffer of 255 characters holds, and one more.
    m_system->setLocaleInfo(0x0407, LocaleItem::LanguageName, std::u16string(254, u'n'));
    // The old item keeps its value, so a new one is built after each change. 254 characters and
    // the terminator just fill the 255.
    item.reset(osLanguageItem());
    QCOMPARE(item->value(), QString(254, QLatin1Char('n')));
    m_system->setLocaleInfo(0x0407, LocaleItem::LanguageName, std::u16string(255, u'n'));
    item.reset(osLanguageItem());
    // A name that is one character too long is dropped, not cut short.
    QCOMPARE(item->value(), QStringLiteral("Unknown"));

    m_system->setSystemDefaultUiLanguage(0x0409); // no name for this one
    item.reset(osLanguageItem());
    QCOMPARE(item->value(), QStringLiteral("Unknown"));

    m_system->setSystemDefaultUiLanguage(std::nullopt);
    item.reset(osLanguageItem());
    QCOMPARE(item->value(), QStringLiteral("Unknown"));
}

// Starts without a scripted group, which stands for a failing query, and then sets one.
void TestPcLogOsItems::primaryUserGroup()
{
    Item item(primaryUserGroupItem());
    QCOMPARE(item->name(), QStringLiteral("Primary user group"));
    QCOMPARE(item->value(), QStringLiteral("Not available"));

    m_system->setPrimaryGroupName(std::u16string(u"Users"));
    item.reset(primaryUserGroupItem());
    QCOMPARE(item->value(), QStringLiteral("Users"));
}

// Covers a folder at each end of the list, one id the item does not list, and the limits of the
// path buffer.
void TestPcLogOsItems::shellFolders()
{
    m_system->setShellFolderPath(0x1A, u"C:\\Users\\ada\\AppData\\Roaming");
    m_system->setShellFolderPath(0x30,
                                 u"C:\\Users\\ada\\Start Menu\\Programs\\Administrative Tools");
    m_system->setShellFolderPath(0x23, u"C:\\ProgramData");        // not one of the listed folders
    m_system->setShellFolderPath(0x05, std::u16string(260, u'p')); // does not fit the buffer
    // 259 characters and the terminator are 260, the longest path that fits. It is expected in
    // full under "My Video" below.
    m_system->setShellFolderPath(0x0E, std::u16string(259, u'v'));

    const Item item(shellFoldersItem());
    QCOMPARE(item->name(), QStringLiteral("Windows shell folders"));
    // The item is a group: the paths are in its children and it has no value itself.
    QVERIFY(!item->hasValue());
    // All 22 folders are listed even though few are scripted, and the additional id 0x23 does not
    // add one.
    QCOMPARE(childNames(item.get()), shellFolderLabels);
    QCOMPARE(childValue(item.get(), "AppData"), QStringLiteral("C:\\Users\\ada\\AppData\\Roaming"));
    QCOMPARE(childValue(item.get(), "Administrative Tools"),
             QStringLiteral("C:\\Users\\ada\\Start Menu\\Programs\\Administrative Tools"));
    QCOMPARE(childValue(item.get(), "My Video"), QString(259, QLatin1Char('v')));
    // This folder was given the path of 260 characters. One that does not fit reads just like a
    // folder without a path, such as the two below.
    QCOMPARE(childValue(item.get(), "Personal"), QStringLiteral("(not set)"));
    QCOMPARE(childValue(item.get(), "Desktop"), QStringLiteral("(not set)"));
    QCOMPARE(childValue(item.get(), "CD Burning"), QStringLiteral("(not set)"));
}

// Most children describe the user's locale, while the last one describes the system's. The list
// separator is left out on purpose to show that one missing setting does not affect its
// neighbours.
void TestPcLogOsItems::localeInformation()
{
    const std::uint32_t user = LocaleUserDefault;
    m_system->setLocaleInfo(user, LocaleItem::LanguageName, u"English (United Kingdom)");
    m_system->setLocaleInfo(user, LocaleItem::DecimalSymbol, u".");
    m_system->setLocaleInfo(user, LocaleItem::TimeSeparator, u":");
    m_system->setLocaleInfo(user, LocaleItem::TimeFormat, u"HH:mm:ss");
    m_system->setLocaleInfo(user, LocaleItem::DateSeparator, u"/");
    m_system->setLocaleInfo(user, LocaleItem::ShortDateFormat, std::u16string(1024, u'd'));
    m_system->setLocaleNumber(user, LocaleNumber::MeasurementSystem, 0);
    // The language for non-Unicode programs takes a detour: first the system's default locale id,
    // then the language name of that id. It differs from the user's language here, so mixing up
    // the two would show.
    m_system->setSystemDefaultLcid(0x0419);
    m_system->setLocaleInfo(0x0419, LocaleItem::LanguageName, u"Russian (Russia)");

    Item item(localeInfoItem());
    QCOMPARE(item->name(), QStringLiteral("Windows locale information"));
    QVERIFY(!item->hasValue());
    QCOMPARE(childNames(item.get()),
             QStringList({"Locale name", "Decimal symbol", "List separator", "Time separator",
                          "Time format", "Date separator", "Short date format",
                          "Measurement system", "Language for non-Unicode programs"}));
    QCOMPARE(childValue(item.get(), "Locale name"), QStringLiteral("English (United Kingdom)"));
    QCOMPARE(childValue(item.get(), "Decimal symbol"), QStringLiteral("."));
    QCOMPARE(childValue(item.get(), "List separator"), QStringLiteral("Not available"));
    QCOMPARE(childValue(item.get(), "Time separator"), QStringLiteral(":"));
    QCOMPARE(childValue(item.get(), "Time format"), QStringLiteral("HH:mm:ss"));
    QCOMPARE(childValue(item.get(), "Date separator"), QStringLiteral("/"));
    // A text that does not fit the buffer of 1024 characters.
    QCOMPARE(childValue(item.get(), "Short date format"), QStringLiteral("Not available"));
    QCOMPARE(childValue(item.get(), "Measurement system"), QStringLiteral("Metric system (S.I.)"));
    QCOMPARE(childValue(item.get(), "Language for non-Unicode programs"),
             QStringLiteral("Russian (Russia)"));

    // Without an id there is no name to look up. The text is "Unknown" as in osLanguage(), not the
    // "Not available" of the other children.
    m_system->setSystemDefaultLcid(std::nullopt);
    item.reset(localeInfoItem());
    QCOMPARE(childValue(item.get(), "Language for non-Unicode programs"),
             QStringLiteral("Unknown"));
}

// Zero means metric and any other number U.S., as the row with 2 shows. A failing query is kept
// apart from both.
void TestPcLogOsItems::measurementSystem_data()
{
    QTest::addColumn<int>("number"); // -1: the query fails
    QTest::addColumn<QString>("expected");
    QTest::newRow("metric") << 0 << "Metric system (S.I.)";
    QTest::newRow("U.S.") << 1 << "U.S.";
    QTest::newRow("any other number") << 2 << "U.S.";
    QTest::newRow("failing") << -1 << "Not available";
}

void TestPcLogOsItems::measurementSystem()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    // The row with -1 leaves the user's number unscripted. The system locale still has one below,
    // so taking it by mistake would give "U.S." instead of the fallback.
    if (number >= 0)
        m_system->setLocaleNumber(LocaleUserDefault, LocaleNumber::MeasurementSystem,
                                  std::uint32_t(number));
    // The system locale's number is not the one asked for.
    m_system->setLocaleNumber(LocaleSystemDefault, LocaleNumber::MeasurementSystem, 1);
    const Item item(localeInfoItem());
    QCOMPARE(childValue(item.get(), "Measurement system"), expected);
}

void TestPcLogOsItems::environment()
{
    m_system->setEnvironmentVariable(u"PROCESSOR_ARCHITECTURE", u"AMD64");
    // Set as "Temp" and "windir" but shown under "TEMP" and "WINDIR": names of environment
    // variables are matched without regard to letter case, as on Windows.
    m_system->setEnvironmentVariable(u"Temp", u"C:\\Users\\ada\\AppData\\Local\\Temp");
    m_system->setEnvironmentVariable(u"windir", u"C:\\Windows");
    m_system->setEnvironmentVariable(u"HOMEDRIVE", u"C:");
    m_system->setEnvironmentVariable(u"HOMEPATH", u"\\Users\\ada");
    // The type is stored for the root with its backslash although HOMEDRIVE is just "C:". The item
    // has to add the backslash, or it would ask about a path without a scripted type.
    m_system->setDriveType(u"C:\\", DriveFixed);

    const Item item(environmentItem());
    QCOMPARE(item->name(), QStringLiteral("Environment variables"));
    QVERIFY(!item->hasValue());
    QCOMPARE(childNames(item.get()),
             QStringList({"PROCESSOR_ARCHITECTURE", "TEMP", "TMP", "WINDIR", "Home directory"}));
    QCOMPARE(childValue(item.get(), "PROCESSOR_ARCHITECTURE"), QStringLiteral("AMD64"));
    QCOMPARE(childValue(item.get(), "TEMP"),
             QStringLiteral("C:\\Users\\ada\\AppData\\Local\\Temp"));
    QCOMPARE(childValue(item.get(), "TMP"), QStringLiteral("Not available"));
    QCOMPARE(childValue(item.get(), "WINDIR"), QStringLiteral("C:\\Windows"));

    const CLogItem* home = childNamed(item.get(), "Home directory");
    QVERIFY(home && !home->hasValue());
    QCOMPARE(childNames(home), QStringList({"HOMEDRIVE variable", "HOMEDRIVE drive type",
                                            "HOMEPATH variable", "Does home directory exist"}));
    QCOMPARE(childValue(home, "HOMEDRIVE variable"), QStringLiteral("C:"));
    QCOMPARE(childValue(home, "HOMEDRIVE drive type"), QStringLiteral("local"));
    QCOMPARE(childValue(home, "HOMEPATH variable"), QStringLiteral("\\Users\\ada"));
    // The folder is looked for in the real file system, where this Windows path does not exist;
    // the scripted variables do not make it exist.
    QCOMPARE(childValue(home, "Does home directory exist"), QStringLiteral("no"));
    // One query and no more, with exactly this root.
    QCOMPARE(m_system->driveTypeArguments(), std::vector<std::u16string>({u"C:\\"}));
}

// Numbers 0 to 6 are the drive types of the Windows API. Removable, fixed, CD-ROM and RAM disks
// are all "local"; a number past the end of the table is "unknown", like 0.
void TestPcLogOsItems::driveTypes_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("root");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unknown") << "C:"
                             << "C:\\" << 0 << "unknown";
    QTest::newRow("no root directory") << "Q:"
                                       << "Q:\\" << 1 << "invalid root path";
    QTest::newRow("removable") << "A:"
                               << "A:\\" << 2 << "local";
    QTest::newRow("fixed") << "C:"
                           << "C:\\" << 3 << "local";
    QTest::newRow("remote") << "H:"
                            << "H:\\" << 4 << "remote";
    QTest::newRow("CD-ROM") << "D:"
                            << "D:\\" << 5 << "local";
    QTest::newRow("RAM disk") << "R:"
                              << "R:\\" << 6 << "local";
    QTest::newRow("beyond the table") << "C:"
                                      << "C:\\" << 7 << "unknown";
    // A backslash that is already there is not doubled.
    QTest::newRow("with its backslash") << "C:\\"
                                        << "C:\\" << 3 << "local";
    // A share is passed on as it is, with no backslash added, unlike a bare drive letter.
    QTest::newRow("network share") << "\\\\server\\home"
                                   << "\\\\server\\home" << 4 << "remote";
}

void TestPcLogOsItems::driveTypes()
{
    QFETCH(QString, drive);
    QFETCH(QString, root);
    QFETCH(int, type);
    QFETCH(QString, expected);

    m_system->setEnvironmentVariable(u"HOMEDRIVE", drive.toStdU16String());
    m_system->setDriveType(root.toStdU16String(), std::uint32_t(type));
    const Item item(environmentItem());
    const CLogItem* home = childNamed(item.get(), "Home directory");
    QCOMPARE(childValue(home, "HOMEDRIVE drive type"), expected);
    // The exact argument is compared because an unscripted root could by chance give the expected
    // text, for example in the rows for "unknown".
    QCOMPARE(m_system->driveTypeArguments(), std::vector<std::u16string>({root.toStdU16String()}));
}

// With a home path but no drive, the drive type is a fixed text, the same as for type 1, and the
// folder counts as missing. The path itself is still shown.
void TestPcLogOsItems::unsetHomeDrive()
{
    m_system->setEnvironmentVariable(u"HOMEPATH", u"\\Users\\ada");
    const Item item(environmentItem());
    const CLogItem* home = childNamed(item.get(), "Home directory");
    QCOMPARE(childValue(home, "HOMEDRIVE variable"), QStringLiteral("Not available"));
    QCOMPARE(childValue(home, "HOMEDRIVE drive type"), QStringLiteral("invalid root path"));
    QCOMPARE(childValue(home, "HOMEPATH variable"), QStringLiteral("\\Users\\ada"));
    QCOMPARE(childValue(home, "Does home directory exist"), QStringLiteral("no"));
    // The fallback text is never asked about as if it were a drive.
    QVERIFY(m_system->driveTypeArguments().empty());
}

// Uses a real temporary folder as the drive, since the check goes to the file system. Drive and
// path are simply joined, which is why the path begins with a slash.
void TestPcLogOsItems::homeDirectoryExists()
{
    QTemporaryDir drive;
    QVERIFY(drive.isValid());
    QVERIFY(QDir(drive.path()).mkdir("ada"));
    m_system->setEnvironmentVariable(u"HOMEDRIVE", drive.path().toStdU16String());
    m_system->setEnvironmentVariable(u"HOMEPATH", u"/ada");

    Item item(environmentItem());
    QCOMPARE(childValue(childNamed(item.get(), "Home directory"), "Does home directory exist"),
             QStringLiteral("yes"));

    // The same drive with a folder that was not created, so the answer follows the whole path and
    // not the drive alone.
    m_system->setEnvironmentVariable(u"HOMEPATH", u"/bob");
    item.reset(environmentItem());
    QCOMPARE(childValue(childNamed(item.get(), "Home directory"), "Does home directory exist"),
             QStringLiteral("no"));

    // An unset HOMEPATH is not a folder below the drive.
    m_system->setEnvironmentVariable(u"HOMEPATH", u"");
    // The drive by itself is an existing folder here. Joining it with an empty path would find it
    // and answer "yes", so an empty HOMEPATH has to be treated as missing before the check.
    item.reset(environmentItem());
    QCOMPARE(childValue(childNamed(item.get(), "Home directory"), "HOMEPATH variable"),
             QStringLiteral("Not available"));
    QCOMPARE(childValue(childNamed(item.get(), "Home directory"), "Does home directory exist"),
             QStringLiteral("no"));
}

// The bias is the number of minutes to add to local time to get UTC, so its sign is the opposite
// of the offset shown: -330 becomes "+5:30", with 330 / 60 = 5 and 30 left over.
void TestPcLogOsItems::timeZoneOffset_data()
{
    QTest::addColumn<int>("bias");
    QTest::addColumn<QString>("expected");
    QTest::newRow("-60") << -60 << "+1";
    QTest::newRow("300") << 300 << "-5";
    QTest::newRow("-330") << -330 << "+5:30";
    QTest::newRow("210") << 210 << "-3:30";
    // Zero takes the plus sign.
    QTest::newRow("0") << 0 << "+0";
    QTest::newRow("-345") << -345 << "+5:45";
    // The minus has to survive although the hours are 0, so it cannot come from printing the hours
    // as a signed number.
    QTest::newRow("30") << 30 << "-0:30";
    // Minutes are not padded, hence "+0:5" and not "+0:05".
    QTest::newRow("-5") << -5 << "+0:5";
    QTest::newRow("-780") << -780 << "+13";
}

// The registry has no entry for the zone used here. That affects the display name alone and not
// the offset, which comes from the bias.
void TestPcLogOsItems::timeZoneOffset()
{
    QFETCH(int, bias);
    QFETCH(QString, expected);
    TimeZoneInfo zone;
    zone.bias = bias;
    zone.standardName = u"Some Standard Time";
    m_system->setTimeZone(TimeZoneState::Standard, zone);
    const Item item(timeZoneItem());
    QCOMPARE(childValue(item.get(), "UTC offset"), expected);
}

void TestPcLogOsItems::timeZoneDisplayAndTime()
{
    TimeZoneInfo zone;
    zone.bias = -60;
    zone.standardName = u"W. Europe Standard Time";
    // The key is made of the fixed path and the standard name of the zone, and the text shown is
    // its "Display" value. The standard name is used even though the zone is set to daylight time
    // below.
    m_registry->setString(std::u16string(timeZones) + u"W. Europe Standard Time", u"Display",
                          u"(UTC+01:00) Amsterdam, Berlin, Rome");

    // A second early, since the stamp drops fractions: an item built at 10.4 s is stamped 10 s,
    // which would come before an exact start time.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    m_system->setTimeZone(TimeZoneState::Daylight, zone);
    Item item(timeZoneItem());
    const QDateTime after = QDateTime::currentDateTimeUtc();

    QCOMPARE(item->name(), QStringLiteral("Time zone information"));
    QVERIFY(!item->hasValue());
    QCOMPARE(childNames(item.get()), QStringList({"Time zone", "Daylight saving adjustment",
                                                  "UTC offset", "UTC timestamp"}));
    QCOMPARE(childValue(item.get(), "Time zone"),
             QStringLiteral("(UTC+01:00) Amsterdam, Berlin, Rome"));
    QCOMPARE(childValue(item.get(), "Daylight saving adjustment"), QStringLiteral("on"));
    const QString stamp = childValue(item.get(), "UTC timestamp");
    // Checked as text first, because parsing would also accept other forms, such as a trailing
    // zone mark or fractions of a second.
    QVERIFY2(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(stamp).hasMatch(),
        qPrintable(stamp));
    QDateTime stampTime = QDateTime::fromString(stamp, Qt::ISODate);
    // The stamp carries no zone mark and is read as local time. This keeps its digits and makes
    // them UTC, so the comparison holds on machines in other zones.
    stampTime.setTimeZone(QTimeZone::utc());
    QVERIFY(stampTime >= before && stampTime <= after);

    // Standard time, or a zone without daylight saving: "off". A zone the registry does not
    // know has no display name.
    zone.standardName = u"Nowhere Standard Time";
    m_system->setTimeZone(TimeZoneState::Standard, zone);
    item.reset(timeZoneItem());
    QCOMPARE(childValue(item.get(), "Daylight saving adjustment"), QStringLiteral("off"));
    QCOMPARE(childValue(item.get(), "Time zone"), QStringLiteral("Not available"));
    // Unknown is the state of a zone without daylight saving. It is a valid answer and gives
    // "off", in contrast to Invalid, which timeZoneInvalid() covers.
    m_system->setTimeZone(TimeZoneState::Unknown, zone);
    item.reset(timeZoneItem());
    QCOMPARE(childValue(item.get(), "Daylight saving adjustment"), QStringLiteral("off"));

    // A display name that does not fit 2048 bytes cannot be read.
    m_registry->setString(std::u16string(timeZones) + u"Nowhere Standard Time", u"Display",
                          std::u16string(1024, u'x'));
    item.reset(timeZoneItem());
    QCOMPARE(childValue(item.get(), "Time zone"), QStringLiteral("Not available"));
    // 1023 characters and the terminator are 1024 units of two bytes, exactly the 2048 bytes
    // available. The text of 1024 characters before it needs 2050.
    m_registry->setString(std::u16string(timeZones) + u"Nowhere Standard Time", u"Display",
                          std::u16string(1023, u'x'));
    item.reset(timeZoneItem());
    QCOMPARE(childValue(item.get(), "Time zone"), QString(1023, QLatin1Char('x')));
}

// When the zone cannot be determined, the item is no longer a group: it holds the fallback text
// itself and has no children. Code that reads the children has to expect this.
void TestPcLogOsItems::timeZoneInvalid()
{
    m_system->setTimeZone(TimeZoneState::Invalid);
    const Item item(timeZoneItem());
    QCOMPARE(item->name(), QStringLiteral("Time zone information"));
    QVERIFY(item->hasValue());
    QCOMPARE(item->value(), QStringLiteral("Not available"));
    QVERIFY(item->children().isEmpty());
}

// The generated main() uses a QCoreApplication and needs no display. The .moc include follows
// because the test class with its Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestPcLogOsItems)
#include "tst_pclogositems.moc"
