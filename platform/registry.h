#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

/** An open registry key; 0 is no key. */
using RegistryKey = std::uintptr_t;

/** Value types as the registry stores them. */
enum RegistryValueType : std::uint32_t
{
    RegistryNone = 0,
    RegistryString = 1,       // REG_SZ
    RegistryExpandString = 2, // REG_EXPAND_SZ
    RegistryBinary = 3,       // REG_BINARY
    RegistryDword = 4,        // REG_DWORD
    RegistryMultiString = 7,  // REG_MULTI_SZ
};

/** Outcome of reading one sub-key name by index. */
enum class RegistryEnumResult
{
    Found,       // the name is set
    NoMoreItems, // the index is past the last sub-key
    Failed,      // this index could not be read; a later one may still be
};

/** A value read from the registry: its type and its raw bytes (strings as UTF-16 code units,
 *  little-endian, with their terminating zero). */
struct RegistryValue
{
    std::uint32_t type = RegistryNone;
    std::vector<std::uint8_t> data;
};

/** Reads of the machine-wide registry (HKEY_LOCAL_MACHINE). On Linux a settings file stands
 *  in for it. */
class IRegistry
{
public:
    virtual ~IRegistry() = default;

    /** Opens \a path (backslash-separated, below HKEY_LOCAL_MACHINE) for reading. */
    virtual bool openKey(const std::u16string& path, RegistryKey& key) = 0;
    /** Reads the value \a name of an open key; the empty name is the key's default value. */
    virtual bool queryValue(RegistryKey key, const std::u16string& name, RegistryValue& value) = 0;
    /** Name of the sub-key number \a index (from 0) of an open key; false past the last one. */
    virtual bool enumerateSubKey(RegistryKey key, std::uint32_t index, std::u16string& name) = 0;
    /** Like enumerateSubKey, but tells a failed read apart from the end of the list. The
     *  default answers from enumerateSubKey (never Failed). */
    virtual RegistryEnumResult enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                                     std::u16string& name);
    /** Closes a key opened by openKey. */
    virtual void closeKey(RegistryKey key) = 0;
};

/** The registry in use: the operating system's, unless a test installed another. */
IRegistry& registry();

/** Installs \a replacement (not owned) in place of the operating system's registry; null
 *  returns to it. For tests. */
void setRegistry(IRegistry* replacement);

/** The operating system's registry (on Linux, the settings file that stands in for it);
 *  defined once per operating system. */
IRegistry& systemRegistry();

/** Reads a string value in one go: opens \a keyPath, reads \a name, closes the key. Strings
 *  are cut at their first zero; false when the key or value is missing. The value's type is
 *  not examined: its bytes are taken as UTF-16, as a wide-character buffer would take them. */
bool readRegistryString(const std::u16string& keyPath, const std::u16string& name,
                        std::u16string& value);

} // namespace Platform
