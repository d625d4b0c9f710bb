/*
 * Answers registry reads from an in-memory tree. openKey finds the node in the current tree and
 * hands out a number for it; the other calls look that number up under the mutex and read the
 * recorded node. A number works until closeKey erases it, after which lookups with it fail.
 */
#include "platform/treeregistry.h"

namespace Platform {

bool CTreeRegistry::openKey(const std::u16string& path, RegistryKey& key)
{
    std::shared_ptr<const CRegistryTree> tree = currentTree();
    if (!tree)
        tree = std::make_shared<CRegistryTree>();
    const CRegistryTree::Node* node = tree->findKey(path);
    if (!node)
        return false;
    // Taken only now, so that currentTree, which a derived class supplies, and the search run
    // without the mutex held.
    std::lock_guard<std::mutex> lock(m_mutex);
    key = m_nextKey++;
    // The node is a raw pointer into the tree; the shared pointer stored beside it keeps it valid.
    m_openKeys[key] = COpenKey{std::move(tree), node};
    return true;
}

bool CTreeRegistry::queryValue(RegistryKey key, const std::u16string& name, RegistryValue& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto open = m_openKeys.find(key);
    if (open == m_openKeys.end())
        return false;
    const RegistryValue* found = CRegistryTree::findValue(*open->second.node, name);
    if (!found)
        return false;
    value = *found;
    return true;
}

bool CTreeRegistry::enumerateSubKey(RegistryKey key, std::uint32_t index, std::u16string& name)
{
    // The end of the list and an unknown key both become false here.
    return enumerateSubKeyStatus(key, index, name) == RegistryEnumResult::Found;
}

RegistryEnumResult CTreeRegistry::enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                                        std::u16string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto open = m_openKeys.find(key);
    if (open == m_openKeys.end())
        return RegistryEnumResult::Failed;
    const auto& children = open->second.node->children;
    // With two children, indexes 0 and 1 are found and 2 ends the listing.
    if (index >= children.size())
        return RegistryEnumResult::NoMoreItems;
    name = children[index]->name;
    return RegistryEnumResult::Found;
}

void CTreeRegistry::closeKey(RegistryKey key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openKeys.erase(key);
}

std::size_t CTreeRegistry::openKeyCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openKeys.size();
}

} // namespace Platform
