#pragma once

#include "platform/systemqueries.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** System queries for tests: every answer is set by the test; a query without an answer
 *  fails (the version queries, the native system information, the UI language, the LCID,
 *  the primary group, a locale item, an environment variable, a shell folder), reports an
 *  invalid time zone, or gives "no root directory" for a drive. Every call is logged by the
 *  name of its operation. install() puts it in place of the system's realisation until it is
 *  destroyed. */
class CFakeSystemQueries : public Platform::ISystemQueries
{
public:
    ~CFakeSystemQueries() override;

    void install();

    void setVersionInfoEx(std::optional<Platform::VersionInfo> info);
    void setVersionInfo(std::optional<Platform::VersionInfo> info);
    void setNativeSystemInfo(std::optional<Platform::SystemInfo> info);
    void setSystemInfo(Platform::SystemInfo info);
    void setSystemMetric(Platform::SystemMetric metric, std::int32_t value);
    /** Names compare without regard to letter case, as on Windows. */
    void setEnvironmentVariable(const std::u16string& name, const std::u16string& value);
    void setLocaleInfo(std::uint32_t lcid, Platform::LocaleItem item, const std::u16string& text);
    void setLocaleNumber(std::uint32_t lcid, Platform::LocaleNumber item, std::uint32_t number);
    void setSystemDefaultUiLanguage(std::optional<std::uint16_t> langId);
    void setSystemDefaultLcid(std::optional<std::uint32_t> lcid);
    void setTimeZone(Platform::TimeZoneState state, Platform::TimeZoneInfo info = {});
    void setDriveType(const std::u16string& rootPath, std::uint32_t type);
    void setPrimaryGroupName(std::optional<std::u16string> name);
    void setShellFolderPath(std::int32_t csidl, const std::u16string& path);

    /** The operations called so far, in order ("versionInfoEx", "driveType", ...). */
    std::vector<std::string> calls() const;
    /** The arguments of the driveType calls so far. */
    std::vector<std::u16string> driveTypeArguments() const;

    bool versionInfoEx(Platform::VersionInfo& info) override;
    bool versionInfo(Platform::VersionInfo& info) override;
    bool nativeSystemInfo(Platform::SystemInfo& info) override;
    void systemInfo(Platform::SystemInfo& info) override;
    std::int32_t systemMetric(Platform::SystemMetric metric) override;
    bool environmentVariable(const std::u16string& name, std::u16string& value) override;
    bool localeInfo(std::uint32_t lcid, Platform::LocaleItem item, std::u16string& text) override;
    bool localeNumber(std::uint32_t lcid, Platform::LocaleNumber item,
                      std::uint32_t& number) override;
    bool systemDefaultUiLanguage(std::uint16_t& langId) override;
    bool systemDefaultLcid(std::uint32_t& lcid) override;
    Platform::TimeZoneState timeZoneInformation(Platform::TimeZoneInfo& info) override;
    std::uint32_t driveType(const std::u16string& rootPath) override;
    bool primaryGroupName(std::u16string& name) override;
    bool shellFolderPath(std::int32_t csidl, std::u16string& path) override;

private:
    void logCall(const char* operation);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::u16string> m_driveTypeArguments;
    std::optional<Platform::VersionInfo> m_versionInfoEx;
    std::optional<Platform::VersionInfo> m_versionInfo;
    std::optional<Platform::SystemInfo> m_nativeSystemInfo;
    Platform::SystemInfo m_systemInfo;
    std::map<Platform::SystemMetric, std::int32_t> m_metrics;
    std::map<std::u16string, std::u16string> m_environment; // by folded name
    std::map<std::pair<std::uint32_t, Platform::LocaleItem>, std::u16string> m_localeTexts;
    std::map<std::pair<std::uint32_t, Platform::LocaleNumber>, std::uint32_t> m_localeNumbers;
    std::optional<std::uint16_t> m_uiLanguage;
    std::optional<std::uint32_t> m_systemLcid;
    Platform::TimeZoneState m_timeZoneState = Platform::TimeZoneState::Invalid;
    Platform::TimeZoneInfo m_timeZone;
    std::map<std::u16string, std::uint32_t> m_driveTypes;
    std::optional<std::u16string> m_primaryGroup;
    std::map<std::int32_t, std::u16string> m_shellFolders;
    bool m_installed = false;
};
