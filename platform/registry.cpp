/*
 * Selects the registry that the program reads and offers a one-call string read on top of it.
 * setRegistry stores a pointer that registry() loads afresh on each call, and null selects
 * systemRegistry().
 */
#include "platform/registry.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<IRegistry*> installed{nullptr};
}

RegistryEnumResult IRegistry::enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                                    std::u16string& name)
{
    return enumerateSubKey(key, index, name) ? RegistryEnumResult::Found
                                             : RegistryEnumResult::NoMoreItems;
}

IRegistry& registry()
{
    IRegistry* replacement = installed.load();
    return replacement ? *replacement : systemRegistry();
}

void setRegistry(IRegistry* replacement)
{
    installed.store(replacement);
}

bool readRegistryString(const std::u16string& keyPath, const std::u16string& name,
                        std::u16string& value)
{
    // Fetched once, so that the key is queried and closed by the registry that opened it, even if
    // setRegistry runs in between.
    IRegistry& reg = registry();
    RegistryKey key = 0;
    if (!reg.openKey(keyPath, key))
        return false;
    RegistryValue raw;
    const bool read = reg.queryValue(key, name, raw);
    reg.closeKey(key);
    if (!read)
        return false;

    value.clear();
    // Joins bytes low first: 41 00 gives U+0041. An odd last byte is ignored, and data without a
    // terminating zero is read to its end.
    for (std::size_t i = 0; i + 1 < raw.data.size(); i += 2) {
        const auto c = static_cast<char16_t>(raw.data[i] | (raw.data[i + 1] << 8));
        if (c == 0)
            break;
        value.push_back(c);
    }
    return true;
}

} // namespace Platform
