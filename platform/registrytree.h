#pragma once

#include "platform/registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Platform {

/** A registry hive held in memory: the keys below HKEY_LOCAL_MACHINE with their values, in
 *  the order they were added. Read from the settings-file form that stands in for the
 *  registry where the operating system has none:
 *
 *      ; a comment (so is a line starting with #)
 *      [SOFTWARE\Tethra\API]
 *      FSAPI=/usr/local/lib/libZezaDEZ.so
 *      DisplayName = Trovane Syncora
 *      Padded="  kept as written  "
 *      Language=dword:00000409
 *      @=the default value
 *
 *  A section names a key by its path below HKEY_LOCAL_MACHINE; a deeper key brings the keys
 *  above it into being. "name=text" is a REG_SZ (blanks around name and text dropped; text in
 *  double quotes is kept as written, so "dword:1" in quotes stays text), "name=dword:" with
 *  one to eight hexadecimal digits a REG_DWORD, "@" the key's default (unnamed) value.
 *
 *  The file is UTF-8. Key and value names compare without regard to letter case, as on
 *  Windows. A later value of the same name replaces the earlier one. Damaged lines (no "=",
 *  an unclosed or empty section name, a bad DWORD, a value before the first section) are
 *  skipped and counted; the rest of the file still counts. A section deeper than the 512
 *  levels a registry key can have is damaged too.
 *
 *  Lookups go through an index of case-folded names, so a file that repeats keys or values
 *  costs linear time, and no walk (the destructor included) recurses on the depth. */
class CRegistryTree
{
public:
    struct Node
    {
        std::u16string name;
        std::vector<std::unique_ptr<Node>> children;
        std::vector<std::pair<std::u16string, RegistryValue>> values;
        // Positions in children and values by case-folded name.
        std::unordered_map<std::u16string, std::size_t> childIndex;
        std::unordered_map<std::u16string, std::size_t> valueIndex;
    };

    /** Deepest key path, as in the registry. */
    static constexpr std::size_t MaxDepth = 512;

    CRegistryTree();
    ~CRegistryTree();
    CRegistryTree(const CRegistryTree&) = delete;
    CRegistryTree& operator=(const CRegistryTree&) = delete;

    /** Parses the settings-file form above. */
    static std::shared_ptr<CRegistryTree> fromText(std::string_view text);

    const Node& root() const { return *m_root; }
    /** Lines of the text that were skipped as damaged. */
    std::size_t skippedLines() const { return m_skippedLines; }

    /** The key at \a path (backslash-separated; leading and trailing backslashes ignored; the
     *  empty path is the root), or null when it is missing or the path has an empty part. */
    const Node* findKey(std::u16string_view path) const;
    /** The value \a name of \a key, or null. */
    static const RegistryValue* findValue(const Node& key, std::u16string_view name);

    /** Finds or creates the key at \a path with the keys above it; null for a malformed
     *  path. */
    Node* addKey(std::u16string_view path);
    /** Sets the value \a name of the key at \a path, creating the key; false for a
     *  malformed path. */
    bool setValue(std::u16string_view path, std::u16string_view name, RegistryValue value);

    /** The stored form of a text: UTF-16 little-endian with its terminating zero. */
    static RegistryValue stringValue(std::u16string_view text);
    static RegistryValue dwordValue(std::uint32_t number);

private:
    bool splitPath(std::u16string_view path, std::vector<std::u16string_view>& parts) const;
    void parseLine(std::string_view line, Node*& section);
    static void putValue(Node& key, std::u16string_view name, RegistryValue value);

    std::unique_ptr<Node> m_root;
    std::size_t m_skippedLines = 0;
};

} // namespace Platform
