// The system queries on Windows: kernel32, advapi32 and shell32, one call each.

#include "platform/systemqueries.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shlobj.h>

#include <vector>

namespace Platform {

namespace {

// wchar_t is 16 bits on Windows, so the code units pass through unchanged. The pointer belongs to
// the given text and holds only while that text lives unmodified, which is enough for a call's
// argument.
const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Reads up to the terminating null, so the caller must know that there is one.
std::u16string fromWide(const wchar_t* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Takes the length from the caller, for buffers whose length a call has reported or whose
// terminator is not guaranteed.
std::u16string fromWide(const wchar_t* text, std::size_t length)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// Copies the members that the plain and the extended version structure have in common.
void copyPlain(const OSVERSIONINFOW& from, VersionInfo& to)
{
    // The reset puts the service pack, suite and product fields back to their defaults, so nothing
    // from an earlier query stays behind after a plain one. Extended fields therefore have to be
    // set after this call.
    to = VersionInfo();
    to.majorVersion = from.dwMajorVersion;
    to.minorVersion = from.dwMinorVersion;
    to.buildNumber = from.dwBuildNumber;
    to.platformId = from.dwPlatformId;
    to.csdVersion = fromWide(from.szCSDVersion);
}

void copySystemInfo(const SYSTEM_INFO& from, SystemInfo& to)
{
    to.processorArchitecture = from.wProcessorArchitecture;
    to.numberOfProcessors = from.dwNumberOfProcessors;
    to.pageSize = from.dwPageSize;
}

LCTYPE localeType(LocaleItem item)
{
    switch (item) {
    case LocaleItem::LanguageName:
        return LOCALE_SLANGUAGE;
    case LocaleItem::DecimalSymbol:
        return LOCALE_SDECIMAL;
    case LocaleItem::ListSeparator:
        return LOCALE_SLIST;
    case LocaleItem::TimeSeparator:
        return LOCALE_STIME;
    case LocaleItem::TimeFormat:
        return LOCALE_STIMEFORMAT;
    case LocaleItem::DateSeparator:
        return LOCALE_SDATE;
    case LocaleItem::ShortDateFormat:
        return LOCALE_SSHORTDATE;
    }
    // Reached only by a value outside the enumerators handled above.
    return 0;
}

class CWin32SystemQueries final : public ISystemQueries
{
public:
    bool versionInfoEx(VersionInfo& info) override
    {
        OSVERSIONINFOEXW version = {};
        // The size tells GetVersionExW which of the two structures it has been given; the extended
        // one begins with the members of the plain one, which is what makes the casts here work.
        version.dwOSVersionInfoSize = sizeof version;
        // From Windows 8.1 on, the version reported depends on the application's manifest: a
        // program that does not declare support for the newer system is told 6.2.
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
            return false;
        // Has to come before the four assignments below, because it resets the whole of info.
        copyPlain(*reinterpret_cast<const OSVERSIONINFOW*>(&version), info);
        info.servicePackMajor = version.wServicePackMajor;
        info.servicePackMinor = version.wServicePackMinor;
        info.suiteMask = version.wSuiteMask;
        info.productType = version.wProductType;
        return true;
    }

    bool versionInfo(VersionInfo& info) override
    {
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof version;
        if (!GetVersionExW(&version))
            return false;
        copyPlain(version, info);
        return true;
    }

    // Leaves info untouched when the call does not exist, so the result must be checked before
    // info is read.
    bool nativeSystemInfo(SystemInfo& info) override
    {
        // Looked up at run time: older systems lack the call.
        using NativeSystemInfoCall = void(WINAPI*)(LPSYSTEM_INFO);
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        const FARPROC found = kernel ? GetProcAddress(kernel, "GetNativeSystemInfo") : nullptr;
        if (!found)
            return false;
        // The step through void (*)() goes by way of the generic function pointer type, which
        // compilers accept without a warning about mismatched function types.
        const auto call =
            reinterpret_cast<NativeSystemInfoCall>(reinterpret_cast<void (*)()>(found));
        SYSTEM_INFO system = {};
        call(&system);
        copySystemInfo(system, info);
        return true;
    }

    // In a 32-bit process on 64-bit Windows this describes the emulated processor, where
    // nativeSystemInfo describes the real one.
    void systemInfo(SystemInfo& info) override
    {
        SYSTEM_INFO system = {};
        GetSystemInfo(&system);
        copySystemInfo(system, info);
    }

    std::int32_t systemMetric(SystemMetric metric) override
    {
        switch (metric) {
        case SystemMetric::ServerR2:
            // Nonzero only on Windows Server 2003 R2.
            return GetSystemMetrics(SM_SERVERR2);
        }
        return 0;
    }

    bool environmentVariable(const std::u16string& name, std::u16string& value) override
    {
        // A value that does not fit is read again with the size the first call asked for.
        std::vector<wchar_t> buffer(1024);
        // Another thread can lengthen the variable between two calls, so the new size may again be
        // too small; the limit of four keeps this from going on forever.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const DWORD length = GetEnvironmentVariableW(wide(name), buffer.data(),
                                                         static_cast<DWORD>(buffer.size()));
            // Zero stands for a failed call and also for a variable set to an empty text, so both
            // give false and leave value alone.
            if (length == 0)
                return false;
            // The length leaves out the terminator when the value fits and includes it when it
            // does not. A value of 3000 characters first gives 3001, the buffer grows to 3001, and
            // the second call gives 3000, which is below the size and ends the loop.
            if (length < buffer.size()) {
                value = fromWide(buffer.data(), length);
                return true;
            }
            buffer.resize(length);
        }
        return false;
    }

    bool localeInfo(std::uint32_t lcid, LocaleItem item, std::u16string& text) override
    {
        const LCTYPE type = localeType(item);
        // With no buffer the call only reports the size needed, in characters and with the
        // terminator included.
        const int size = GetLocaleInfoW(lcid, type, nullptr, 0);
        if (size <= 0)
            return false;
        std::vector<wchar_t> buffer(static_cast<std::size_t>(size));
        const int written = GetLocaleInfoW(lcid, type, buffer.data(), size);
        if (written <= 0)
            return false;
        // The text ends at the terminator that the call wrote, so the terminator counted in size
        // does not become part of it.
        text = fromWide(buffer.data());
        return true;
    }

    bool localeNumber(std::uint32_t lcid, LocaleNumber item, std::uint32_t& number) override
    {
        LCTYPE type = 0;
        switch (item) {
        case LocaleNumber::MeasurementSystem:
            type = LOCALE_IMEASURE;
            break;
        }
        DWORD value = 0;
        // LOCALE_RETURN_NUMBER makes the call store a binary DWORD instead of digits. The buffer
        // size is still counted in characters: 4 bytes / 2 = 2.
        if (GetLocaleInfoW(lcid, LOCALE_RETURN_NUMBER | type, reinterpret_cast<LPWSTR>(&value),
                           sizeof value / sizeof(wchar_t)) == 0)
            return false;
        number = value;
        return true;
    }

    bool systemDefaultUiLanguage(std::uint16_t& langId) override
    {
        langId = GetSystemDefaultUILanguage();
        return true;
    }

    bool systemDefaultLcid(std::uint32_t& lcid) override
    {
        lcid = GetSystemDefaultLCID();
        return true;
    }

    // Fills info for every state but Invalid, which leaves it untouched. Unknown is still a usable
    // answer: Windows gives it for zones without daylight saving time.
    TimeZoneState timeZoneInformation(TimeZoneInfo& info) override
    {
        TIME_ZONE_INFORMATION zone = {};
        const DWORD state = GetTimeZoneInformation(&zone);
        if (state == TIME_ZONE_ID_INVALID)
            return TimeZoneState::Invalid;
        info.bias = zone.Bias;
        // The names are fixed arrays of 32 characters; the bounded length keeps the read inside
        // the array even if no terminator is found.
        info.standardName = fromWide(zone.StandardName, wcsnlen(zone.StandardName, 32));
        info.standardBias = zone.StandardBias;
        info.daylightName = fromWide(zone.DaylightName, wcsnlen(zone.DaylightName, 32));
        info.daylightBias = zone.DaylightBias;
        switch (state) {
        case TIME_ZONE_ID_STANDARD:
            return TimeZoneState::Standard;
        case TIME_ZONE_ID_DAYLIGHT:
            return TimeZoneState::Daylight;
        default:
            return TimeZoneState::Unknown;
        }
    }

    // Hands on the DRIVE_ constant of Windows as a plain number.
    std::uint32_t driveType(const std::u16string& rootPath) override
    {
        return GetDriveTypeW(wide(rootPath));
    }

    bool primaryGroupName(std::u16string& name) override
    {
        // Reading the primary group needs query access only.
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        bool found = false;
        DWORD size = 0;
        // This call is expected to fail, having no buffer; it is made for the size it stores, and
        // a size still at zero is what counts as failure.
        GetTokenInformation(token, TokenPrimaryGroup, nullptr, 0, &size);
        if (size > 0) {
            std::vector<std::uint8_t> buffer(size);
            if (GetTokenInformation(token, TokenPrimaryGroup, buffer.data(), size, &size)) {
                // The structure holds a pointer to the group's SID, which lies in the same buffer,
                // so the buffer has to outlive the name lookup.
                const auto* group = reinterpret_cast<const TOKEN_PRIMARY_GROUP*>(buffer.data());
                wchar_t account[1024];
                wchar_t domain[1024];
                DWORD accountLength = 1024;
                DWORD domainLength = 1024;
                SID_NAME_USE use;
                // The domain is requested along with the account but not used. On success
                // accountLength no longer counts the terminator, so it is the exact length of the
                // name.
                if (LookupAccountSidW(nullptr, group->PrimaryGroup, account, &accountLength, domain,
                                      &domainLength, &use)) {
                    name = fromWide(account, accountLength);
                    found = true;
                }
            }
        }
        // Every path after the token was opened comes through here, which is why the failures
        // above clear no handle themselves and just leave found false.
        CloseHandle(token);
        return found;
    }

    bool shellFolderPath(std::int32_t csidl, std::u16string& path) override
    {
        wchar_t buffer[MAX_PATH] = {};
        // Comparing with S_OK also turns away S_FALSE, a success code that says the folder does
        // not exist.
        if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK)
            return false;
        path = fromWide(buffer, wcsnlen(buffer, MAX_PATH));
        return true;
    }
};

} // namespace

ISystemQueries& nativeSystemQueries()
{
    // Created on the first call and shared by all callers; it has no data members, so calls leave
    // nothing behind in it.
    static CWin32SystemQueries queries;
    return queries;
}

} // namespace Platform
