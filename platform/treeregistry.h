#pragma once

#include "platform/registry.h"
#include "platform/registrytree.h"

#include <map>
#include <memory>
#include <mutex>

namespace Platform {

/** A registry answered from an in-memory hive. Each key opened sees the hive as it was when
 *  it was opened, so a hive replaced later never pulls the ground from under an open key.
 *  Safe to use from several threads. */
class CTreeRegistry : public IRegistry
{
public:
    bool openKey(const std::u16string& path, RegistryKey& key) override;
    bool queryValue(RegistryKey key, const std::u16string& name, RegistryValue& value) override;
    bool enumerateSubKey(RegistryKey key, std::uint32_t index, std::u16string& name) override;
    RegistryEnumResult enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                             std::u16string& name) override;
    void closeKey(RegistryKey key) override;

    /** Keys opened and not yet closed. */
    std::size_t openKeyCount() const;

protected:
    /** The hive a key opened now sees; null reads as an empty hive. */
    virtual std::shared_ptr<const CRegistryTree> currentTree() = 0;

private:
    struct COpenKey
    {
        std::shared_ptr<const CRegistryTree> tree;
        const CRegistryTree::Node* node = nullptr;
    };

    mutable std::mutex m_mutex;
    std::map<RegistryKey, COpenKey> m_openKeys;
    RegistryKey m_nextKey = 1;
};

} // namespace Platform
