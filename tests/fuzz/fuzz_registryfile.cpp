// The settings file that stands in for the machine-wide registry, read into a hive and asked
// as the program asks it: keys by path, values by name, sub-keys by index.

#include "platform/registrytree.h"
#include "platform/treeregistry.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The stand-in's own limit: a larger file reads as no values.
constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;

class CFuzzRegistry final : public Platform::CTreeRegistry
{
public:
    explicit CFuzzRegistry(std::shared_ptr<const Platform::CRegistryTree> tree)
        : m_tree(std::move(tree))
    {
    }

protected:
    std::shared_ptr<const Platform::CRegistryTree> currentTree() override { return m_tree; }

private:
    std::shared_ptr<const Platform::CRegistryTree> m_tree;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxFileSize)
        return 0;
    using Platform::CRegistryTree;
    const std::shared_ptr<const CRegistryTree> tree =
        CRegistryTree::fromText(std::string_view(reinterpret_cast<const char*>(data), size));

    // Every key is found again by its own path, and every value by its own name.
    std::vector<std::pair<const CRegistryTree::Node*, std::u16string>> pending;
    pending.emplace_back(&tree->root(), std::u16string());
    std::size_t keys = 0;
    while (!pending.empty()) {
        auto [node, path] = std::move(pending.back());
        pending.pop_back();
        ++keys;
        FuzzSupport::check(tree->findKey(path) == node, "a key is found by its path");
        for (const auto& [name, value] : node->values)
            FuzzSupport::check(CRegistryTree::findValue(*node, name) == &value,
                               "a value is found by its name");
        for (const auto& child : node->children)
            pending.emplace_back(child.get(),
                                 path.empty() ? child->name : path + u'\\' + child->name);
    }
    FuzzSupport::check(keys <= size + 1, "no more keys than the text names");

    // Through the registry interface: the first keys, their values and sub-keys.
    CFuzzRegistry registry(tree);
    for (const auto& child : tree->root().children) {
        Platform::RegistryKey key = 0;
        if (!registry.openKey(child->name, key))
            continue;
        std::u16string name;
        for (std::uint32_t index = 0; registry.enumerateSubKeyStatus(key, index, name) ==
                                      Platform::RegistryEnumResult::Found;
             ++index) {
            Platform::RegistryKey subKey = 0;
            if (registry.openKey(child->name + u'\\' + name, subKey)) {
                Platform::RegistryValue value;
                (void)registry.queryValue(subKey, u"DisplayName", value);
                (void)registry.queryValue(subKey, u"", value);
                registry.closeKey(subKey);
            }
        }
        registry.closeKey(key);
    }
    FuzzSupport::check(registry.openKeyCount() == 0, "every key opened is closed");
    return 0;
}
