#pragma once

#include "platform/treeregistry.h"

#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

/** A registry for tests: keys and values set by the test (or parsed from the settings-file
 *  form), opens, reads and enumerations that fail on request, and a count of keys left
 *  open. install() puts it in place of the system's registry until it is destroyed. Change
 *  its keys only while none is open. */
class CFakeRegistry : public Platform::CTreeRegistry
{
public:
    CFakeRegistry();
    /** Starts from the settings-file form (see CRegistryTree). */
    explicit CFakeRegistry(std::string_view text);
    ~CFakeRegistry() override;

    void install();

    void addKey(std::u16string_view path);
    void setString(std::u16string_view path, std::u16string_view name, std::u16string_view text);
    void setDword(std::u16string_view path, std::u16string_view name, std::uint32_t number);
    void setValue(std::u16string_view path, std::u16string_view name,
                  Platform::RegistryValue value);

    /** The key exists but cannot be opened. */
    void failOpen(std::u16string_view path);
    /** The value exists (or not) but cannot be read. */
    void failQuery(std::u16string_view path, std::u16string_view name);
    /** Reading the sub-key name number \a index of the key fails. */
    void failEnumerate(std::u16string_view path, std::uint32_t index);

    bool openKey(const std::u16string& path, Platform::RegistryKey& key) override;
    bool queryValue(Platform::RegistryKey key, const std::u16string& name,
                    Platform::RegistryValue& value) override;
    Platform::RegistryEnumResult enumerateSubKeyStatus(Platform::RegistryKey key,
                                                       std::uint32_t index,
                                                       std::u16string& name) override;
    void closeKey(Platform::RegistryKey key) override;

    /** Every path passed to openKey, in call order. */
    std::vector<std::u16string> openedPaths() const;

protected:
    std::shared_ptr<const Platform::CRegistryTree> currentTree() override;

private:
    const Platform::CRegistryTree::Node* node(std::u16string_view path);
    const Platform::CRegistryTree::Node* nodeOfKey(Platform::RegistryKey key) const;

    std::shared_ptr<Platform::CRegistryTree> m_tree;
    mutable std::mutex m_fakeMutex;
    std::set<const Platform::CRegistryTree::Node*> m_failingOpens;
    std::set<std::pair<const Platform::CRegistryTree::Node*, std::u16string>> m_failingQueries;
    std::set<std::pair<const Platform::CRegistryTree::Node*, std::uint32_t>> m_failingEnumerations;
    std::map<Platform::RegistryKey, const Platform::CRegistryTree::Node*> m_keyNodes;
    std::vector<std::u16string> m_openedPaths;
    bool m_installed = false;
};
