#pragma once

#include <cstdint>
#include <string>

namespace Platform {

/** Windows locale identifiers (LCID) pass through as numbers; these two stand for the user's
 *  and the system's default locale. A language identifier (LANGID) is an LCID too. */
constexpr std::uint32_t LocaleUserDefault = 0x0400;
constexpr std::uint32_t LocaleSystemDefault = 0x0800;

/** What the version query tells about the running Windows. The plain query fills only the
 *  fields up to csdVersion. */
struct VersionInfo
{
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0; // 0 Win32s, 1 Windows 9x, 2 Windows NT
    std::u16string csdVersion;    // the service-pack text, such as "Service Pack 2"
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t suiteMask = 0;  // 0x0002 Enterprise, 0x0080 Datacenter, 0x0200 Personal, ...
    std::uint8_t productType = 0; // 1 workstation, 2 domain controller, 3 server
};

/** Processor architecture numbers of the system information query. */
enum ProcessorArchitecture : std::uint16_t
{
    ProcessorIntel = 0,
    ProcessorArm = 5,
    ProcessorItanium = 6,
    ProcessorAmd64 = 9,
    ProcessorArm64 = 12,
    ProcessorUnknown = 0xFFFF,
};

/** The part of the system information the program reads. */
struct SystemInfo
{
    std::uint16_t processorArchitecture = ProcessorUnknown;
    std::uint32_t numberOfProcessors = 0;
    std::uint32_t pageSize = 0;
};

/** System metrics that can be asked for. */
enum class SystemMetric
{
    ServerR2, // non-zero on Windows Server 2003 R2
};

/** Text items of a locale. */
enum class LocaleItem
{
    LanguageName,    // language with country, "English (United States)"
    DecimalSymbol,   // "."
    ListSeparator,   // ","
    TimeSeparator,   // ":"
    TimeFormat,      // "h:mm:ss tt"
    DateSeparator,   // "/"
    ShortDateFormat, // "M/d/yyyy"
};

/** Number items of a locale. */
enum class LocaleNumber
{
    MeasurementSystem, // 0 metric, 1 U.S.
};

/** The time zone as the time zone query describes it. Biases are in minutes, with
 *  UTC = local time + bias; bias is the zone's own bias, without daylight saving. */
struct TimeZoneInfo
{
    std::int32_t bias = 0;
    std::u16string standardName;
    std::int32_t standardBias = 0;
    std::u16string daylightName;
    std::int32_t daylightBias = 0;
};

/** What the time zone query reports besides the zone. */
enum class TimeZoneState
{
    Unknown,  // the zone has no daylight saving
    Standard, // standard time is in force now
    Daylight, // daylight saving time is in force now
    Invalid,  // the query failed
};

/** Drive types of the drive type query. */
enum DriveType : std::uint32_t
{
    DriveUnknown = 0,
    DriveNoRootDirectory = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

/** The system facts the PC log reports, one operation per system call. Each answers what the
 *  operating system says or fails; none makes up a value. Safe to call from any thread. */
class ISystemQueries
{
public:
    virtual ~ISystemQueries() = default;

    /** Version with the extended fields (GetVersionExW, OSVERSIONINFOEXW). */
    virtual bool versionInfoEx(VersionInfo& info) = 0;
    /** Version with the plain fields only (GetVersionExW, OSVERSIONINFOW). */
    virtual bool versionInfo(VersionInfo& info) = 0;
    /** The system information of the machine itself, also for a 32-bit program on a 64-bit
     *  system (GetNativeSystemInfo); false when the system has no such call. */
    virtual bool nativeSystemInfo(SystemInfo& info) = 0;
    /** The system information as the program sees it (GetSystemInfo); cannot fail. */
    virtual void systemInfo(SystemInfo& info) = 0;
    /** A system metric (GetSystemMetrics); 0 when unknown. */
    virtual std::int32_t systemMetric(SystemMetric metric) = 0;

    /** The value of an environment variable (GetEnvironmentVariableW); false when it is not
     *  set or empty. */
    virtual bool environmentVariable(const std::u16string& name, std::u16string& value) = 0;

    /** A text item of the locale \a lcid (GetLocaleInfoW). */
    virtual bool localeInfo(std::uint32_t lcid, LocaleItem item, std::u16string& text) = 0;
    /** A number item of the locale \a lcid (GetLocaleInfoW with LOCALE_RETURN_NUMBER). */
    virtual bool localeNumber(std::uint32_t lcid, LocaleNumber item, std::uint32_t& number) = 0;
    /** The language of the system's user interface (GetSystemDefaultUILanguage); false where
     *  it has no language identifier. */
    virtual bool systemDefaultUiLanguage(std::uint16_t& langId) = 0;
    /** The system's default locale (GetSystemDefaultLCID); false where it has no locale
     *  identifier. */
    virtual bool systemDefaultLcid(std::uint32_t& lcid) = 0;

    /** The current time zone (GetTimeZoneInformation). */
    virtual TimeZoneState timeZoneInformation(TimeZoneInfo& info) = 0;

    /** The type of the drive with the root folder \a rootPath, such as "C:\" (GetDriveTypeW). */
    virtual std::uint32_t driveType(const std::u16string& rootPath) = 0;

    /** The account name, without its domain, of the primary group of the process's access
     *  token (OpenProcessToken, GetTokenInformation(TokenPrimaryGroup), LookupAccountSidW). */
    virtual bool primaryGroupName(std::u16string& name) = 0;

    /** The path of the shell folder number \a csidl as it is now (SHGetFolderPathW with
     *  SHGFP_TYPE_CURRENT), without a trailing separator; false when the folder is not set or
     *  does not exist. */
    virtual bool shellFolderPath(std::int32_t csidl, std::u16string& path) = 0;
};

/** The realisation in use: the operating system's, unless a test installed another. */
ISystemQueries& systemQueries();

/** Installs \a replacement (not owned) in place of the operating system's realisation; null
 *  returns to it. For tests. */
void setSystemQueries(ISystemQueries* replacement);

/** The operating system's realisation; defined once per operating system. */
ISystemQueries& nativeSystemQueries();

} // namespace Platform
