// The machine-wide registry on Windows (advapi32): HKEY_LOCAL_MACHINE opened for reading.

#include "platform/registry.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace Platform {

namespace {

// Implements the registry interface directly on the Win32 calls, with the HKEY itself serving as
// the RegistryKey. The class holds no state of its own, so a key stays open until the caller
// passes it to closeKey. Failures are reduced to false, except in enumerateSubKeyStatus, which
// keeps the end of the list apart from an unreadable entry.
HKEY toHkey(RegistryKey key)
{
    return reinterpret_cast<HKEY>(key);
}

// The pointer belongs to the string passed in and is valid only while that string lives unchanged.
// The cast relies on wchar_t being 16 bits wide on Windows.
const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

class CWin32Registry final : public IRegistry
{
public:
    bool openKey(const std::u16string& path, RegistryKey& key) override
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(path), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        // Set only on success, so a failed open leaves the caller's key as it was.
        key = reinterpret_cast<RegistryKey>(opened);
        return true;
    }

    bool queryValue(RegistryKey key, const std::u16string& name, RegistryValue& value) override
    {
        // The value may grow between asking its size and reading it; ask again then.
        DWORD type = REG_NONE;
        DWORD size = 0;
        // With no buffer the call only reports the size in bytes; a missing value fails here and
        // the loop is never entered.
        LONG result = RegQueryValueExW(toHkey(key), wide(name), nullptr, &type, nullptr, &size);
        std::vector<std::uint8_t> data;
        for (int attempt = 0; attempt < 4 && result == ERROR_SUCCESS; ++attempt) {
            data.resize(size);
            // A separate variable, because the call overwrites it with the size it used or needs.
            DWORD read = size;
            result = RegQueryValueExW(toHkey(key), wide(name), nullptr, &type,
                                      data.empty() ? nullptr : data.data(), &read);
            if (result == ERROR_SUCCESS) {
                // The value may have shrunk since its size was asked, so surplus bytes are cut
                // off.
                data.resize(read);
                value.type = type;
                value.data = std::move(data);
                return true;
            }
            // Takes the newly reported size and clears the error so that the loop goes on. Any
            // other error ends it, and a value that outgrows the buffer four times in a row reads
            // as failed.
            if (result == ERROR_MORE_DATA) {
                size = read;
                result = ERROR_SUCCESS;
            }
        }
        return false;
    }

    bool enumerateSubKey(RegistryKey key, std::uint32_t index, std::u16string& name) override
    {
        return enumerateSubKeyStatus(key, index, name) == RegistryEnumResult::Found;
    }

    RegistryEnumResult enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                             std::u16string& name) override
    {
        // Key names have at most 255 characters.
        wchar_t buffer[256];
        // Counts characters, not bytes. It goes in with room for the terminating zero and comes
        // back without it, so the name is assigned by length.
        DWORD length = 256;
        const LONG result =
            RegEnumKeyExW(toHkey(key), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return RegistryEnumResult::NoMoreItems;
        // Reported apart from the end of the list so that a caller can go on with the next index.
        if (result != ERROR_SUCCESS)
            return RegistryEnumResult::Failed;
        name.assign(reinterpret_cast<const char16_t*>(buffer), length);
        return RegistryEnumResult::Found;
    }

    void closeKey(RegistryKey key) override
    {
        if (key)
            RegCloseKey(toHkey(key));
    }
};

} // namespace

IRegistry& systemRegistry()
{
    static CWin32Registry registry;
    return registry;
}

} // namespace Platform
