/*
 * Keeps a registry in memory as a tree and lets chosen opens, queries and enumerations fail. The
 * base class CTreeRegistry does the real work; each override first looks for a planned failure and
 * otherwise passes the call on. Failures are stored by tree node, and openKey() notes the node
 * behind each key it gives out, so that later calls on that key can be matched. m_fakeMutex guards
 * these notes and is released before the base class is called.
 */
#include "tests/support/platform/fakeregistry.h"

#include "platform/unicodetext.h"

using namespace Platform;

CFakeRegistry::CFakeRegistry()
    : m_tree(std::make_shared<CRegistryTree>())
{
}

CFakeRegistry::CFakeRegistry(std::string_view text)
    : m_tree(CRegistryTree::fromText(text))
{
}

CFakeRegistry::~CFakeRegistry()
{
    // Only an installed fake is taken out, so destroying a spare one doesn't disturb the registry
    // in use.
    if (m_installed)
        setRegistry(nullptr);
}

void CFakeRegistry::install()
{
    setRegistry(this);
    m_installed = true;
}

void CFakeRegistry::addKey(std::u16string_view path)
{
    m_tree->addKey(path);
}

void CFakeRegistry::setString(std::u16string_view path, std::u16string_view name,
                              std::u16string_view text)
{
    m_tree->setValue(path, name, CRegistryTree::stringValue(text));
}

void CFakeRegistry::setDword(std::u16string_view path, std::u16string_view name,
                             std::uint32_t number)
{
    m_tree->setValue(path, name, CRegistryTree::dwordValue(number));
}

void CFakeRegistry::setValue(std::u16string_view path, std::u16string_view name,
                             RegistryValue value)
{
    m_tree->setValue(path, name, std::move(value));
}

void CFakeRegistry::failOpen(std::u16string_view path)
{
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    // Planning a failure also creates the key if it is missing, because node() adds it. The same
    // holds for failQuery() and failEnumerate().
    m_failingOpens.insert(node(path));
}

void CFakeRegistry::failQuery(std::u16string_view path, std::u16string_view name)
{
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    // The name is folded here and again in queryValue(), so the failure applies whatever the case
    // of the letters.
    m_failingQueries.emplace(node(path), foldedCase(name));
}

void CFakeRegistry::failEnumerate(std::u16string_view path, std::uint32_t index)
{
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    m_failingEnumerations.emplace(node(path), index);
}

bool CFakeRegistry::openKey(const std::u16string& path, RegistryKey& key)
{
    {
        std::lock_guard<std::mutex> lock(m_fakeMutex);
        // Noted before any check, so openedPaths() also lists attempts that failed, and repeated
        // ones each time.
        m_openedPaths.push_back(path);
        const CRegistryTree::Node* found = m_tree->findKey(path);
        // A missing key is no planned failure; the base class decides on it below.
        if (found && m_failingOpens.count(found))
            return false;
    }
    if (!CTreeRegistry::openKey(path, key))
        return false;
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    // Noted only after a successful open, when key holds its value. Without this entry, planned
    // failures of queries and enumerations wouldn't be found for the key.
    m_keyNodes[key] = m_tree->findKey(path);
    return true;
}

bool CFakeRegistry::queryValue(RegistryKey key, const std::u16string& name, RegistryValue& value)
{
    // Has to come before the lock: nodeOfKey() takes m_fakeMutex itself, and locking it twice in
    // one thread would hang.
    const CRegistryTree::Node* opened = nodeOfKey(key);
    {
        std::lock_guard<std::mutex> lock(m_fakeMutex);
        if (m_failingQueries.count({opened, foldedCase(name)}))
            return false;
    }
    return CTreeRegistry::queryValue(key, name, value);
}

RegistryEnumResult CFakeRegistry::enumerateSubKeyStatus(RegistryKey key, std::uint32_t index,
                                                        std::u16string& name)
{
    const CRegistryTree::Node* opened = nodeOfKey(key);
    {
        std::lock_guard<std::mutex> lock(m_fakeMutex);
        // Only the planned index fails; the indexes before and after it still reach the base
        // class.
        if (m_failingEnumerations.count({opened, index}))
            return RegistryEnumResult::Failed;
    }
    return CTreeRegistry::enumerateSubKeyStatus(key, index, name);
}

void CFakeRegistry::closeKey(RegistryKey key)
{
    {
        std::lock_guard<std::mutex> lock(m_fakeMutex);
        // Forgotten before the base class closes the key. The other way round, a key number given
        // out again in between would lose its new entry.
        m_keyNodes.erase(key);
    }
    CTreeRegistry::closeKey(key);
}

std::vector<std::u16string> CFakeRegistry::openedPaths() const
{
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    return m_openedPaths;
}

std::shared_ptr<const CRegistryTree> CFakeRegistry::currentTree()
{
    // The live tree, not a snapshot, so values set later are seen through it.
    return m_tree;
}

const CRegistryTree::Node* CFakeRegistry::node(std::u16string_view path)
{
    return m_tree->addKey(path);
}

const CRegistryTree::Node* CFakeRegistry::nodeOfKey(RegistryKey key) const
{
    std::lock_guard<std::mutex> lock(m_fakeMutex);
    const auto found = m_keyNodes.find(key);
    // Null for a key that isn't open here; the caller then leaves the answer to the base class.
    return found == m_keyNodes.end() ? nullptr : found->second;
}
