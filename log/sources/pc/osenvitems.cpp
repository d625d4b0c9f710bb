/*
 * Builds the log items that describe a Windows system: version and edition, service pack,
 * languages, primary group, shell folders, locale, environment and time zone. The facts come
 * through Platform::systemQueries(), and some from the registry by way of CRegistryKey. Several
 * handlers create their item with the value "Not available" and replace or clear it once the facts
 * are there, so an early return still leaves a line that can be shown. The version item joins a
 * name, an edition and a build number, with helpers chosen by which version query succeeded.
 */
#include "log/sources/pc/osenvitems.h"

#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/sources/files/shellfolderpath.h"
#include "log/sources/pc/cregistrykey.h"

#include <QDateTime>
#include <QDir>

using Platform::ISystemQueries;
using Platform::LocaleItem;

namespace {

// Sizes of the buffers the Windows calls fill, in wide characters or bytes; a longer answer
// fails there, so it counts as not read here too.
constexpr std::size_t localeInfoChars = 1024;
// The limit counts a terminating null, so the test rejects a text that is not shorter: a language
// name of 254 characters is accepted, one of 255 is not.
constexpr std::size_t languageNameChars = 255;
constexpr std::size_t accountNameChars = 1024;
constexpr std::size_t timeZoneDisplayBytes = 2048;
constexpr std::size_t productTypeBytes = 160;

const QString timeZonesKey =
    QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\");
const QString productOptionsKey =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
const QString servicePack6aKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");

constexpr std::uint32_t platformWin32s = 0;
constexpr std::uint32_t platformWindows = 1;
constexpr std::uint32_t platformNt = 2;
constexpr std::uint8_t productWorkstation = 1;
constexpr std::uint8_t productDomainController = 2;
constexpr std::uint8_t productServer = 3;
// Bits of suiteMask, several of which may be set at once. They are tested one by one, so the order
// of the tests in ntEdition() picks the edition.
constexpr std::uint16_t suiteEnterprise = 0x0002;
constexpr std::uint16_t suiteDatacenter = 0x0080;
constexpr std::uint16_t suitePersonal = 0x0200;
constexpr std::uint16_t suiteBlade = 0x0400;

QString notAvailable()
{
    return CProgressReporter::tr("Not available");
}

// Windows 95 and 98 put a release letter after a space in the service pack text, so " B" gives B.
// A text shorter than two characters gives a null character, which equals none of the letters the
// caller tests.
QChar secondCharacter(const QString& text)
{
    return text.size() > 1 ? text.at(1) : QChar();
}

// The name of an NT version; the edition and build follow it.
QString ntVersionName(const Platform::VersionInfo& version, std::uint16_t architecture)
{
    const std::uint32_t major = version.majorVersion;
    const std::uint32_t minor = version.minorVersion;
    if (major == 6 && minor == 0) {
        if (version.productType == productWorkstation)
            return CProgressReporter::tr("Windows Vista ");
        return CProgressReporter::tr("Windows Server \"Longhorn\" ");
    }
    if (major == 5 && minor == 2) {
        // Several systems share version 5.2. The R2 metric is asked first, then a workstation on
        // x64 is taken for the XP edition, and what remains is Server 2003.
        if (Platform::systemQueries().systemMetric(Platform::SystemMetric::ServerR2) != 0)
            return CProgressReporter::tr("Microsoft Windows Server 2003 \"R2\" ");
        if (version.productType == productWorkstation && architecture == Platform::ProcessorAmd64)
            return CProgressReporter::tr("Microsoft Windows XP Professional x64 Edition ");
        return CProgressReporter::tr("Microsoft Windows Server 2003, ");
    }
    if (major == 5 && minor == 1)
        return CProgressReporter::tr("Microsoft Windows XP ");
    if (major == 5 && minor == 0)
        return CProgressReporter::tr("Microsoft Windows 2000 ");
    if (major <= 4)
        return CProgressReporter::tr("Microsoft Windows NT ");
    return QString();
}

// The edition of an NT version, from the extended version fields.
QString ntEdition(const Platform::VersionInfo& version, std::uint16_t architecture)
{
    const std::uint32_t major = version.majorVersion;
    const std::uint32_t minor = version.minorVersion;
    const std::uint16_t suite = version.suiteMask;
    if (version.productType == productWorkstation) {
        // On 5.2 ntVersionName() may already have given "Professional x64 Edition", so an edition
        // added here would say it twice.
        if (architecture == Platform::ProcessorAmd64)
            return QString();
        if (major == 4)
            return CProgressReporter::tr("Workstation 4.0 ");
        if (suite & suitePersonal)
            return CProgressReporter::tr("Home Edition ");
        return CProgressReporter::tr("Professional ");
    }
    // Domain controllers and plain servers share the server editions below; a product type of
    // neither kind gets no edition.
    if (version.productType != productDomainController && version.productType != productServer)
        return QString();

    // The processor is sorted out first, because each has its own edition names. Within each,
    // Datacenter is tested before Enterprise: a mask of 0x0082 has both bits and reads as
    // Datacenter. The Blade bit is looked at just for processors other than Itanium and x64.
    if (major == 5 && minor == 2) {
        if (architecture == Platform::ProcessorItanium) {
            if (suite & suiteDatacenter)
                return CProgressReporter::tr("Datacenter Edition for Itanium-based Systems");
            if (suite & suiteEnterprise)
                return CProgressReporter::tr("Enterprise Edition for Itanium-based Systems");
            return QString();
        }
        if (architecture == Platform::ProcessorAmd64) {
            if (suite & suiteDatacenter)
                return CProgressReporter::tr("Datacenter x64 Edition ");
            if (suite & suiteEnterprise)
                return CProgressReporter::tr("Enterprise x64 Edition ");
            return CProgressReporter::tr("Standard x64 Edition ");
        }
        if (suite & suiteDatacenter)
            return CProgressReporter::tr("Datacenter Edition ");
        if (suite & suiteEnterprise)
            return CProgressReporter::tr("Enterprise Edition ");
        if (suite & suiteBlade)
            return CProgressReporter::tr("Web Edition ");
        return CProgressReporter::tr("Standard Edition ");
    }
    if (major == 5 && minor == 0) {
        if (suite & suiteDatacenter)
            return CProgressReporter::tr("Datacenter Server ");
        if (suite & suiteEnterprise)
            return CProgressReporter::tr("Advanced Server ");
        return CProgressReporter::tr("Server ");
    }
    if (suite & suiteEnterprise)
        return CProgressReporter::tr("Server 4.0, Enterprise Edition ");
    return CProgressReporter::tr("Server 4.0 ");
}

// The edition of an NT version known only by its plain version fields, from the product type
// in the registry; false when that cannot be read.
bool ntEditionFromProductType(const Platform::VersionInfo& version, QString& edition)
{
    CRegistryKey key;
    QString productType;
    // Both steps must succeed before edition is touched, so on false the caller's text is
    // unchanged.
    if (!key.open(productOptionsKey) ||
        !key.readText(QStringLiteral("ProductType"), productTypeBytes, productType))
        return false;
    // Text is appended to what the caller holds: "Microsoft Windows NT " with LANMANNT and version
    // 4.0 becomes "Microsoft Windows NT Server 4.0 ". A product type not listed adds just the
    // version number.
    if (productType.compare(QLatin1String("WINNT"), Qt::CaseInsensitive) == 0)
        edition += CProgressReporter::tr("Workstation ");
    else if (productType.compare(QLatin1String("LANMANNT"), Qt::CaseInsensitive) == 0)
        edition += CProgressReporter::tr("Server ");
    else if (productType.compare(QLatin1String("SERVERNT"), Qt::CaseInsensitive) == 0)
        edition += CProgressReporter::tr("Advanced Server ");
    edition += QString::number(version.majorVersion) + QLatin1Char('.') +
               QString::number(version.minorVersion) + QLatin1Char(' ');
    return true;
}

// "+1", "-5", "+5:30": the offset from UTC of a zone whose bias is \a bias minutes.
QString utcOffsetText(std::int32_t bias)
{
    // Windows defines the bias as UTC minus local time, so the sign is turned: a bias of -330
    // gives 330, shown as "+5:30", and 300 gives "-5". Widening to 64 bits first keeps the
    // negation from overflowing for the smallest 32-bit value.
    const qint64 offset = -static_cast<qint64>(bias);
    const qint64 magnitude = offset < 0 ? -offset : offset;
    QString text = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    text += QString::number(magnitude / 60);
    if (magnitude % 60 != 0)
        text += QLatin1Char(':') + QString::number(magnitude % 60);
    return text;
}

QString driveTypeText(std::uint32_t type)
{
    switch (type) {
    case Platform::DriveNoRootDirectory:
        return CProgressReporter::tr("invalid root path");
    case Platform::DriveRemote:
        return CProgressReporter::tr("remote");
    case Platform::DriveRemovable:
    case Platform::DriveFixed:
    case Platform::DriveCdRom:
    case Platform::DriveRamDisk:
        return CProgressReporter::tr("local");
    default:
        return CProgressReporter::tr("unknown");
    }
}

// A folder's label and the shell's number for it. The label is shown as it stands, without tr(),
// so it does not change with the program's language.
struct CShellFolder
{
    const char* label;
    int csidl;
};

// In the order the log lists them; ended by an empty label.
constexpr CShellFolder shellFolders[] = {
    {"AppData", 0x1A},
    {"Cookies", 0x21},
    {"Desktop", 0x00},
    {"Favorites", 0x06},
    {"NetHood", 0x13},
    {"Personal", 0x05},
    {"PrintHood", 0x1B},
    {"Recent", 0x08},
    {"SendTo", 0x09},
    {"Start Menu", 0x0B},
    {"Templates", 0x15},
    {"Programs", 0x02},
    {"Startup", 0x07},
    {"Local AppData", 0x1C},
    {"Cache", 0x20},
    {"History", 0x22},
    {"My Pictures", 0x27},
    {"Fonts", 0x14},
    {"My Music", 0x0D},
    {"CD Burning", 0x3B},
    {"My Video", 0x0E},
    {"Administrative Tools", 0x30},
    {"", -1},
};

struct CLocaleText
{
    const char* label;
    LocaleItem item;
};

// Shown in table order by localeInfoItem(). The labels are marked for translation here and
// translated when the item is built, as the table is a constant.
constexpr CLocaleText localeTexts[] = {
    {QT_TRANSLATE_NOOP("CProgressReporter", "Locale name"), LocaleItem::LanguageName},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Decimal symbol"), LocaleItem::DecimalSymbol},
    {QT_TRANSLATE_NOOP("CProgressReporter", "List separator"), LocaleItem::ListSeparator},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Time separator"), LocaleItem::TimeSeparator},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Time format"), LocaleItem::TimeFormat},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Date separator"), LocaleItem::DateSeparator},
    {QT_TRANSLATE_NOOP("CProgressReporter", "Short date format"), LocaleItem::ShortDateFormat},
};

// Each text serves both as the name to look up and as the label. Only the label goes through tr(),
// so a translation cannot change which variable is read.
constexpr const char* environmentVariables[] = {
    QT_TRANSLATE_NOOP("CProgressReporter", "PROCESSOR_ARCHITECTURE"),
    QT_TRANSLATE_NOOP("CProgressReporter", "TEMP"),
    QT_TRANSLATE_NOOP("CProgressReporter", "TMP"),
    QT_TRANSLATE_NOOP("CProgressReporter", "WINDIR"),
};

} // namespace

// Gives a fallback text when the query fails, so the result is meant for showing. Code that needs
// the value as a path asks the query itself, as environmentItem() does for the home folder.
QString environmentValue(const QString& name)
{
    std::u16string value;
    if (!Platform::systemQueries().environmentVariable(name.toStdU16String(), value))
        return notAvailable();
    return QString::fromStdU16String(value);
}

// The query takes the locale first and the item second, the reverse of the order here. An answer
// that would not fit in 1024 characters with its terminator counts as not read.
QString localeInfo(LocaleItem item, std::uint32_t lcid)
{
    std::u16string text;
    if (!Platform::systemQueries().localeInfo(lcid, item, text) || text.size() >= localeInfoChars)
        return notAvailable();
    return QString::fromStdU16String(text);
}

QString languageName(std::uint32_t lcid)
{
    std::u16string text;
    if (!Platform::systemQueries().localeInfo(lcid, LocaleItem::LanguageName, text) ||
        text.size() >= languageNameChars)
        return CProgressReporter::tr("Unknown");
    return QString::fromStdU16String(text);
}

// keyName must name a subkey of the Time Zones key. A name without one, or a subkey without a
// readable "Display" text, gives "Not available".
QString timeZoneDisplayName(const QString& keyName)
{
    CRegistryKey key;
    QString display;
    if (!key.open(timeZonesKey + keyName) ||
        !key.readText(QStringLiteral("Display"), timeZoneDisplayBytes, display))
        return notAvailable();
    return display;
}

CLogItem* windowsVersionItem()
{
    auto* item = new CLogItem(CProgressReporter::tr("Windows version"), notAvailable());

    ISystemQueries& system = Platform::systemQueries();
    Platform::VersionInfo version;
    // The extended query also fills the product type and suite that ntEdition() needs, so its
    // success is remembered. When it fails, the plain query is tried and the edition of an NT
    // system has to come from the registry. When both fail, the item stays "Not available".
    const bool extended = system.versionInfoEx(version);
    if (!extended && !system.versionInfo(version))
        return item;

    Platform::SystemInfo info;
    // The native query is preferred, because for a 32-bit program on 64-bit Windows the plain one
    // describes the emulated processor, and the x64 names would not be chosen.
    if (!system.nativeSystemInfo(info))
        system.systemInfo(info);
    const std::uint16_t architecture = info.processorArchitecture;
    const QString csd = QString::fromStdU16String(version.csdVersion);

    QString text;
    switch (version.platformId) {
    case platformWin32s:
        text = CProgressReporter::tr("Microsoft Win32s");
        break;
    case platformWindows:
        if (version.majorVersion != 4)
            break;
        // These systems share major version 4 and differ in the minor one: 0, 10 and 90. The
        // letter in the service pack text marks the later releases of 95 and 98.
        if (version.minorVersion == 0) {
            text = CProgressReporter::tr("Microsoft Windows 95 ");
            if (secondCharacter(csd) == QLatin1Char('C') ||
                secondCharacter(csd) == QLatin1Char('B'))
                text += CProgressReporter::tr("OSR2 ");
        } else if (version.minorVersion == 10) {
            text = CProgressReporter::tr("Microsoft Windows 98 ");
            if (secondCharacter(csd) == QLatin1Char('A') ||
                secondCharacter(csd) == QLatin1Char('B'))
                text += CProgressReporter::tr("SE ");
        } else if (version.minorVersion == 90) {
            text = CProgressReporter::tr("Microsoft Windows Millennium Edition");
        }
        break;
    case platformNt:
        // For version 5.1, an x86 workstation without the Personal bit and build 2600, the pieces
        // give "Microsoft Windows XP Professional (Build 2600)".
        text = ntVersionName(version, architecture);
        if (extended) {
            text += ntEdition(version, architecture);
        } else if (!ntEditionFromProductType(version, text)) {
            // The name already built is dropped here: without a readable product type the item
            // keeps "Not available" instead of half a version.
            return item;
        }
        text += CProgressReporter::tr("(Build ") + QString::number(version.buildNumber & 0xFFFF) +
                QLatin1Char(')');
        break;
    default:
        break;
    }
    item->setValue(text);
    return item;
}

CLogItem* servicePackItem()
{
    auto* item = new CLogItem(CProgressReporter::tr("Windows Service Pack"), notAvailable());
    Platform::VersionInfo version;
    if (!Platform::systemQueries().versionInfoEx(version))
        return item;
    if (version.platformId != platformNt) {
        item->setValue(CProgressReporter::tr("None"));
        return item;
    }
    const QString csd = QString::fromStdU16String(version.csdVersion);
    // The whole text must match, apart from case, and only on major version 4. If the key of the
    // hot fix opens, "6a" is shown, otherwise the system's own text; no value in the key is read.
    if (version.majorVersion == 4 &&
        csd.compare(QLatin1String("Service Pack 6"), Qt::CaseInsensitive) == 0) {
        // Service pack 6a came as a hot fix on top of service pack 6.
        CRegistryKey hotFix;
        item->setValue(hotFix.open(servicePack6aKey) ? CProgressReporter::tr("Service Pack 6a")
                                                     : csd);
        return item;
    }
    item->setValue(csd);
    return item;
}

CLogItem* osLanguageItem()
{
    std::uint16_t language = 0;
    // The 16-bit language id is widened to a locale id whose upper bits are zero, which means the
    // default sort order of that language, so languageName() can take it directly.
    const QString name = Platform::systemQueries().systemDefaultUiLanguage(language)
                             ? languageName(language)
                             : CProgressReporter::tr("Unknown");
    return new CLogItem(CProgressReporter::tr("Operating system language"), name);
}

CLogItem* primaryUserGroupItem()
{
    auto* item = new CLogItem(CProgressReporter::tr("Primary user group"), notAvailable());
    std::u16string name;
    if (Platform::systemQueries().primaryGroupName(name) && name.size() < accountNameChars)
        item->setValue(QString::fromStdU16String(name));
    return item;
}

CLogItem* shellFoldersItem()
{
    auto* item = new CLogItem(CProgressReporter::tr("Windows shell folders"), notAvailable());
    // The loop runs until the empty label, so that last entry must stay in the table, and its
    // number is not looked up. A folder without a path still gets its line, as "(not set)".
    for (const CShellFolder* folder = shellFolders; folder->label[0] != '\0'; ++folder) {
        const QString path = shellFolderPath(folder->csidl);
        item->appendChild(new CLogItem(QString::fromLatin1(folder->label),
                                       path.isEmpty() ? CProgressReporter::tr("(not set)") : path));
    }
    item->clearValue();
    return item;
}

CLogItem* localeInfoItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Windows locale information"));
    for (const CLocaleText& entry : localeTexts)
        section->appendChild(
            new CLogItem(CProgressReporter::tr(entry.label), localeInfo(entry.item)));

    std::uint32_t measurement = 0;
    QString system = notAvailable();
    // Zero means metric and any other number U.S. A failed query leaves "Not available", although
    // measurement starts at 0, because the number is looked at only after success.
    if (Platform::systemQueries().localeNumber(
            Platform::LocaleUserDefault, Platform::LocaleNumber::MeasurementSystem, measurement))
        system = measurement != 0 ? CProgressReporter::tr("U.S.")
                                  : CProgressReporter::tr("Metric system (S.I.)");
    section->appendChild(new CLogItem(CProgressReporter::tr("Measurement system"), system));

    std::uint32_t systemLocale = 0;
    const QString nonUnicode = Platform::systemQueries().systemDefaultLcid(systemLocale)
                                   ? languageName(systemLocale)
                                   : CProgressReporter::tr("Unknown");
    section->appendChild(
        new CLogItem(CProgressReporter::tr("Language for non-Unicode programs"), nonUnicode));
    return section;
}

CLogItem* environmentItem()
{
    auto* section = new CLogItem(CProgressReporter::tr("Environment variables"));
    for (const char* name : environmentVariables)
        section->appendChild(
            new CLogItem(CProgressReporter::tr(name), environmentValue(QString::fromLatin1(name))));

    // An unset variable shows the fallback text; that text is never taken for a path.
    std::u16string drive;
    std::u16string path;
    ISystemQueries& system = Platform::systemQueries();
    const bool driveSet = system.environmentVariable(u"HOMEDRIVE", drive);
    const bool pathSet = system.environmentVariable(u"HOMEPATH", path);
    const QString driveText = driveSet ? QString::fromStdU16String(drive) : notAvailable();
    const QString pathText = pathSet ? QString::fromStdU16String(path) : notAvailable();

    // Stays as the answer when HOMEDRIVE is unset; no drive is asked then.
    QString driveType = driveTypeText(Platform::DriveNoRootDirectory);
    if (driveSet) {
        QString root = driveText;
        // The drive query wants a root folder, so "C:" becomes "C:\". A text that has a backslash
        // already is passed as it is.
        if (!root.contains(QLatin1Char('\\')))
            root += QLatin1Char('\\');
        driveType = driveTypeText(system.driveType(root.toStdU16String()));
    }
    // HOMEPATH holds no drive, so the two are joined: "C:" and "\Users\x" give "C:\Users\x". If
    // either is unset, the answer is "no" without a look at the disk.
    const bool homeExists = driveSet && pathSet && QDir(driveText + pathText).exists();

    auto* home = new CLogItem(CProgressReporter::tr("Home directory"));
    home->appendChild(new CLogItem(CProgressReporter::tr("HOMEDRIVE variable"), driveText));
    home->appendChild(new CLogItem(CProgressReporter::tr("HOMEDRIVE drive type"), driveType));
    home->appendChild(new CLogItem(CProgressReporter::tr("HOMEPATH variable"), pathText));
    home->appendChild(
        new CLogItem(CProgressReporter::tr("Does home directory exist"),
                     homeExists ? CProgressReporter::tr("yes") : CProgressReporter::tr("no")));
    section->appendChild(home);
    return section;
}

CLogItem* timeZoneItem()
{
    auto* item = new CLogItem(CProgressReporter::tr("Time zone information"), notAvailable());
    Platform::TimeZoneInfo zone;
    const Platform::TimeZoneState state = Platform::systemQueries().timeZoneInformation(zone);
    if (state == Platform::TimeZoneState::Invalid)
        return item;

    // The zone's standard name serves as the name of the registry key from which the display text
    // is read.
    item->appendChild(
        new CLogItem(CProgressReporter::tr("Time zone"),
                     timeZoneDisplayName(QString::fromStdU16String(zone.standardName))));
    item->appendChild(new CLogItem(CProgressReporter::tr("Daylight saving adjustment"),
                                   state == Platform::TimeZoneState::Daylight
                                       ? CProgressReporter::tr("on")
                                       : CProgressReporter::tr("off")));
    // Only zone.bias enters the offset; whether daylight saving time is in effect is told by the
    // line before.
    item->appendChild(new CLogItem(CProgressReporter::tr("UTC offset"), utcOffsetText(zone.bias)));
    item->appendChild(new CLogItem(
        CProgressReporter::tr("UTC timestamp"),
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))));
    item->clearValue();
    return item;
}
