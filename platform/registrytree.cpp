/*
 * Builds an in-memory tree of registry keys from settings text and looks up keys and values in it.
 * fromText feeds the text line by line to parseLine, which keeps the current section between calls
 * and stores values in it through putValue. Keys and values lie in lists in the order they were
 * added, with an index from case-folded name to list position beside each; both must be updated
 * together. Lines that cannot be used are counted in m_skippedLines and do not stop the parse.
 */
#include "platform/registrytree.h"

#include "platform/native/nativetext.h"
#include "platform/unicodetext.h"

namespace Platform {

namespace {

// Carriage returns count as blank, which lets files with CR LF line ends parse like those with LF
// alone. The result is a view into the same text.
std::string_view trimmed(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The prefix must be given in lower case, as only the text is folded, and only its ASCII letters.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Eight digits fill the 32 bits exactly, so longer input is refused before it could overflow. On a
// bad digit the number is left partly built, and callers must not use it.
bool parseHexDword(std::string_view digits, std::uint32_t& number)
{
    if (digits.empty() || digits.size() > 8)
        return false;
    number = 0;
    for (char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 0x1F.
        number = (number << 4) | digit;
    }
    return true;
}

// Looks among the direct children only; null when there is none of that name.
CRegistryTree::Node* findChild(const CRegistryTree::Node& node, std::u16string_view name)
{
    const auto found = node.childIndex.find(foldedCase(name));
    return found == node.childIndex.end() ? nullptr : node.children[found->second].get();
}

} // namespace

CRegistryTree::CRegistryTree()
    : m_root(std::make_unique<Node>())
{
}

CRegistryTree::~CRegistryTree()
{
    // Node by node from a list of our own: destroying a deep chain of keys recursively would
    // overflow the stack.
    std::vector<std::unique_ptr<Node>> pending;
    pending.push_back(std::move(m_root));
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        // The children are moved out before the node is destroyed at the end of this pass, so each
        // node dies with no subtree below it.
        for (auto& child : node->children)
            pending.push_back(std::move(child));
    }
}

std::shared_ptr<CRegistryTree> CRegistryTree::fromText(std::string_view text)
{
    auto tree = std::make_shared<CRegistryTree>();
    // A UTF-8 byte order mark would otherwise become part of the first line and spoil a section
    // header there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Stays valid while further keys are added, because each node is allocated on its own and the
    // lists hold only pointers to them.
    Node* section = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        tree->parseLine(text.substr(0, end), section);
        // The last line may lack a line feed; it has been parsed by now.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return tree;
}

// Handles one line and updates the section for those that follow. Blank lines and comments are not
// counted as skipped; each other line that gives neither a section nor a value is counted once.
void CRegistryTree::parseLine(std::string_view line, Node*& section)
{
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;

    if (line.front() == '[') {
        // A damaged section header also ends the previous section, so that its values do
        // not land in the wrong key.
        section = nullptr;
        // The shortest usable header has one character between its brackets, so "[]" is refused
        // here. "[ ]" passes but trims to the empty path, which is the root, and is refused below.
        if (line.back() != ']' || line.size() < 3) {
            ++m_skippedLines;
            return;
        }
        section = addKey(fromUtf8(trimmed(line.substr(1, line.size() - 2))));
        // Values sit in keys below HKEY_LOCAL_MACHINE, never in the root itself.
        if (section == m_root.get())
            section = nullptr;
        if (!section)
            ++m_skippedLines;
        return;
    }

    std::string_view name;
    std::string_view rest;
    if (line.front() == '"') {
        // The name ends at the next quote, with no escape for a quote inside it. Quoting allows a
        // name to contain '=' or to begin with ';' if the quote comes first, and keeps its outer
        // blanks.
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) {
            ++m_skippedLines;
            return;
        }
        name = line.substr(1, close - 1);
        rest = trimmed(line.substr(close + 1));
        if (rest.empty() || rest.front() != '=') {
            ++m_skippedLines;
            return;
        }
        rest.remove_prefix(1);
    } else {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            ++m_skippedLines;
            return;
        }
        name = trimmed(line.substr(0, equals));
        if (name.empty()) {
            ++m_skippedLines;
            return;
        }
        // Only the unquoted form means the default value, stored under the empty name; a quoted
        // "@" is a value of that literal name.
        if (name == "@")
            name = std::string_view();
        rest = line.substr(equals + 1);
    }
    if (!section) {
        ++m_skippedLines;
        return;
    }

    rest = trimmed(rest);
    RegistryValue value;
    // Blanks inside the quotes are kept, and quoted text is never read as a number: "dword:1" in
    // quotes stays a string. The size test keeps a lone quote from counting as both opening and
    // closing.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        value = stringValue(fromUtf8(rest.substr(1, rest.size() - 2)));
    } else if (startsWithIgnoringCase(rest, "dword:")) {
        std::uint32_t number = 0;
        // A malformed number drops the whole line instead of being stored as text.
        if (!parseHexDword(trimmed(rest.substr(6)), number)) {
            ++m_skippedLines;
            return;
        }
        value = dwordValue(number);
    } else {
        value = stringValue(fromUtf8(rest));
    }

    putValue(*section, fromUtf8(name), std::move(value));
}

// A repeated name, compared without regard to case, replaces the earlier value but keeps its place
// and the spelling it was first given.
void CRegistryTree::putValue(Node& key, std::u16string_view name, RegistryValue value)
{
    // The list size is the position a new value will take, so the entry is right only if the
    // append follows at once. For a known name emplace changes nothing and gives the existing
    // position.
    const auto [position, added] = key.valueIndex.emplace(foldedCase(name), key.values.size());
    if (added)
        key.values.emplace_back(std::u16string(name), std::move(value));
    else
        key.values[position->second].second = std::move(value);
}

bool CRegistryTree::splitPath(std::u16string_view path,
                              std::vector<std::u16string_view>& parts) const
{
    while (!path.empty() && path.front() == u'\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == u'\\')
        path.remove_suffix(1);
    parts.clear();
    while (!path.empty()) {
        const std::size_t separator = path.find(u'\\');
        const std::u16string_view part = path.substr(0, separator);
        if (part.empty())
            return false;
        // Tested before the append, so a path of exactly MaxDepth names is still accepted.
        if (parts.size() == MaxDepth)
            return false;
        parts.push_back(part);
        if (separator == std::u16string_view::npos)
            break;
        path.remove_prefix(separator + 1);
    }
    return true;
}

// Walks down from the root without creating anything; null when the path is malformed or a key on
// the way is missing.
const CRegistryTree::Node* CRegistryTree::findKey(std::u16string_view path) const
{
    std::vector<std::u16string_view> parts;
    if (!splitPath(path, parts))
        return nullptr;
    const Node* node = m_root.get();
    for (const auto part : parts) {
        node = findChild(*node, part);
        if (!node)
            return nullptr;
    }
    return node;
}

// The result points into the key's own storage, so it belongs to the tree and must not outlive it.
const RegistryValue* CRegistryTree::findValue(const Node& key, std::u16string_view name)
{
    const auto found = key.valueIndex.find(foldedCase(name));
    return found == key.valueIndex.end() ? nullptr : &key.values[found->second].second;
}

// Returns the key at the path and creates the missing ones on the way. Naming an existing key
// again returns the same node, so two sections with one path share their values. The path is
// checked in full first, so a malformed one leaves no partial chain behind.
CRegistryTree::Node* CRegistryTree::addKey(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    if (!splitPath(path, parts))
        return nullptr;
    Node* node = m_root.get();
    for (const auto part : parts) {
        // The index entry holds the position that the new child takes in the push just below; for
        // a known name it leads to the existing child.
        const auto [position, added] =
            node->childIndex.emplace(foldedCase(part), node->children.size());
        if (added) {
            node->children.push_back(std::make_unique<Node>());
            node->children.back()->name = std::u16string(part);
        }
        node = node->children[position->second].get();
    }
    return node;
}

// Creates the key if needed; false, with nothing stored, when the path is malformed.
bool CRegistryTree::setValue(std::u16string_view path, std::u16string_view name,
                             RegistryValue value)
{
    Node* key = addKey(path);
    if (!key)
        return false;
    putValue(*key, name, std::move(value));
    return true;
}

// Builds the stored form of a string, low byte first and with a terminating zero unit: "A" becomes
// 41 00 00 00. The reserve counts that extra unit.
RegistryValue CRegistryTree::stringValue(std::u16string_view text)
{
    RegistryValue value;
    value.type = RegistryString;
    value.data.reserve((text.size() + 1) * 2);
    for (const char16_t c : text) {
        value.data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

RegistryValue CRegistryTree::dwordValue(std::uint32_t number)
{
    RegistryValue value;
    value.type = RegistryDword;
    // Lowest byte first, whatever the byte order of the machine: 10 is stored as 0A 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        value.data.push_back(static_cast<std::uint8_t>((number >> shift) & 0xFF));
    return value;
}

} // namespace Platform
