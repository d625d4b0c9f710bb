/*
 * Answers the platform's system queries from values a test stored beforehand, and logs what was
 * asked. The setters fill optionals and maps; a query that returns bool copies the stored answer
 * to the caller's parameter, or returns false and leaves that parameter untouched when there is
 * none. Setters, queries and log readers share one mutex, so a test may change answers while
 * another thread asks. install() puts the object in use through setSystemQueries, and the
 * destructor takes it out again.
 */
#include "tests/support/platform/fakesystemqueries.h"

#include "platform/unicodetext.h"

using namespace Platform;

CFakeSystemQueries::~CFakeSystemQueries()
{
    // An object that was never installed must leave the current queries alone, since another one
    // may be in place.
    if (m_installed)
        setSystemQueries(nullptr);
}

void CFakeSystemQueries::install()
{
    // The bare pointer is handed over, so the object must stay alive at the same address while it
    // is installed.
    setSystemQueries(this);
    m_installed = true;
}

// Passing std::nullopt makes versionInfoEx() fail again. The answer of versionInfo() is stored
// separately and does not change with it.
void CFakeSystemQueries::setVersionInfoEx(std::optional<VersionInfo> info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_versionInfoEx = std::move(info);
}

void CFakeSystemQueries::setVersionInfo(std::optional<VersionInfo> info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_versionInfo = std::move(info);
}

void CFakeSystemQueries::setNativeSystemInfo(std::optional<SystemInfo> info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nativeSystemInfo = info;
}

void CFakeSystemQueries::setSystemInfo(SystemInfo info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemInfo = info;
}

void CFakeSystemQueries::setSystemMetric(SystemMetric metric, std::int32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_metrics[metric] = value;
}

void CFakeSystemQueries::setEnvironmentVariable(const std::u16string& name,
                                                const std::u16string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The folded name is the key, so setting "Path" and then "PATH" leaves one entry with the
    // second value.
    m_environment[foldedCase(name)] = value;
}

void CFakeSystemQueries::setLocaleInfo(std::uint32_t lcid, LocaleItem item,
                                       const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The locale is part of the key, so the same item can have a different text for each lcid.
    m_localeTexts[{lcid, item}] = text;
}

void CFakeSystemQueries::setLocaleNumber(std::uint32_t lcid, LocaleNumber item,
                                         std::uint32_t number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_localeNumbers[{lcid, item}] = number;
}

void CFakeSystemQueries::setSystemDefaultUiLanguage(std::optional<std::uint16_t> langId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uiLanguage = langId;
}

void CFakeSystemQueries::setSystemDefaultLcid(std::optional<std::uint32_t> lcid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_systemLcid = lcid;
}

// State and details change under one lock, so a query never sees the new state with the old
// details. Details given with the Invalid state are stored but not handed out.
void CFakeSystemQueries::setTimeZone(TimeZoneState state, TimeZoneInfo info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeZoneState = state;
    m_timeZone = std::move(info);
}

void CFakeSystemQueries::setDriveType(const std::u16string& rootPath, std::uint32_t type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path is stored as given, without case folding: "C:" and "c:" would be two entries.
    m_driveTypes[rootPath] = type;
}

void CFakeSystemQueries::setPrimaryGroupName(std::optional<std::u16string> name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_primaryGroup = std::move(name);
}

void CFakeSystemQueries::setShellFolderPath(std::int32_t csidl, const std::u16string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shellFolders[csidl] = path;
}

std::vector<std::string> CFakeSystemQueries::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, which the test can go through without the lock while further calls are
    // logged.
    return m_calls;
}

std::vector<std::u16string> CFakeSystemQueries::driveTypeArguments() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driveTypeArguments;
}

// Takes no lock itself: the caller must already hold m_mutex, and a std::mutex cannot be locked
// twice by the same thread.
void CFakeSystemQueries::logCall(const char* operation)
{
    m_calls.emplace_back(operation);
}

bool CFakeSystemQueries::versionInfoEx(VersionInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the answer is looked up, so that failed queries appear in calls() too.
    logCall("versionInfoEx");
    if (!m_versionInfoEx)
        return false;
    info = *m_versionInfoEx;
    return true;
}

bool CFakeSystemQueries::versionInfo(VersionInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("versionInfo");
    if (!m_versionInfo)
        return false;
    // The plain query knows nothing of the extended fields.
    info = VersionInfo();
    // Only these five fields are taken over; others given to setVersionInfo() do not reach the
    // caller.
    info.majorVersion = m_versionInfo->majorVersion;
    info.minorVersion = m_versionInfo->minorVersion;
    info.buildNumber = m_versionInfo->buildNumber;
    info.platformId = m_versionInfo->platformId;
    info.csdVersion = m_versionInfo->csdVersion;
    return true;
}

bool CFakeSystemQueries::nativeSystemInfo(SystemInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("nativeSystemInfo");
    if (!m_nativeSystemInfo)
        return false;
    info = *m_nativeSystemInfo;
    return true;
}

void CFakeSystemQueries::systemInfo(SystemInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("systemInfo");
    // This query cannot fail: until setSystemInfo() is called it hands out the default-constructed
    // values.
    info = m_systemInfo;
}

std::int32_t CFakeSystemQueries::systemMetric(SystemMetric metric)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("systemMetric");
    const auto found = m_metrics.find(metric);
    // A metric that was not set reads as 0. Using find() instead of operator[] keeps the query
    // from adding entries.
    return found == m_metrics.end() ? 0 : found->second;
}

bool CFakeSystemQueries::environmentVariable(const std::u16string& name, std::u16string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("environmentVariable");
    const auto found = m_environment.find(foldedCase(name));
    // An empty value counts as not set, so a test can make a variable disappear by setting it to
    // an empty text.
    if (found == m_environment.end() || found->second.empty())
        return false;
    value = found->second;
    return true;
}

bool CFakeSystemQueries::localeInfo(std::uint32_t lcid, LocaleItem item, std::u16string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("localeInfo");
    const auto found = m_localeTexts.find({lcid, item});
    if (found == m_localeTexts.end())
        return false;
    text = found->second;
    return true;
}

bool CFakeSystemQueries::localeNumber(std::uint32_t lcid, LocaleNumber item, std::uint32_t& number)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("localeNumber");
    // Numbers and texts live in separate maps, so a text set with setLocaleInfo() does not answer
    // this query.
    const auto found = m_localeNumbers.find({lcid, item});
    if (found == m_localeNumbers.end())
        return false;
    number = found->second;
    return true;
}

bool CFakeSystemQueries::systemDefaultUiLanguage(std::uint16_t& langId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("systemDefaultUiLanguage");
    if (!m_uiLanguage)
        return false;
    langId = *m_uiLanguage;
    return true;
}

bool CFakeSystemQueries::systemDefaultLcid(std::uint32_t& lcid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("systemDefaultLcid");
    if (!m_systemLcid)
        return false;
    lcid = *m_systemLcid;
    return true;
}

TimeZoneState CFakeSystemQueries::timeZoneInformation(TimeZoneInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("timeZoneInformation");
    // With the Invalid state, which also holds until setTimeZone() is called, the caller's info
    // stays as it was passed in.
    if (m_timeZoneState != TimeZoneState::Invalid)
        info = m_timeZone;
    return m_timeZoneState;
}

std::uint32_t CFakeSystemQueries::driveType(const std::u16string& rootPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("driveType");
    // The argument is kept exactly as passed and before the lookup, so drives without a stored
    // type are recorded as well.
    m_driveTypeArguments.push_back(rootPath);
    const auto found = m_driveTypes.find(rootPath);
    return found == m_driveTypes.end() ? DriveNoRootDirectory : found->second;
}

bool CFakeSystemQueries::primaryGroupName(std::u16string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("primaryGroupName");
    if (!m_primaryGroup)
        return false;
    name = *m_primaryGroup;
    return true;
}

bool CFakeSystemQueries::shellFolderPath(std::int32_t csidl, std::u16string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    logCall("shellFolderPath");
    // The number must match exactly: a csidl combined with flag bits is a different key from the
    // bare one.
    const auto found = m_shellFolders.find(csidl);
    if (found == m_shellFolders.end())
        return false;
    path = found->second;
    return true;
}
