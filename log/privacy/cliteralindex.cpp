/*
 * Builds and searches a case-folded trie that keeps the unforked rest of a text as a run in one
 * shared character array. An insertion follows the existing nodes, splits a run one character at a
 * time while the new text shares its path, and stores what is left as a new run. Nodes refer to
 * each other by index, and edges below the root sit in a hash table with linear probing that
 * doubles before it gets more than half full.
 */
#include "log/privacy/cliteralindex.h"

#include <QChar>

namespace {

// No real key equals this: node numbers are not negative, so a key stays below 2^47.
constexpr std::uint64_t EmptyKey = ~std::uint64_t(0);

std::uint64_t keyOf(std::int32_t node, char16_t c)
{
    // The low 16 bits hold the character, so each pair has its own key: node 3 with 'a' (0x61)
    // gives 0x30061.
    return (std::uint64_t(std::uint32_t(node)) << 16) | c;
}

// The mask is the table size less one, which works only while the size is a power of two.
std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    // Fibonacci hashing spreads the consecutive node numbers of one value over the table.
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

} // namespace

CLiteralIndex::CLiteralIndex()
{
    clear();
}

const char16_t* CLiteralIndex::foldTable()
{
    // Built once, at first use. Each unit folds to exactly one unit, so lengths and positions in a
    // text and in a run agree.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> folded(0x10000);
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            const auto unit = char16_t(c);
            // A surrogate alone folds to itself; letters beyond the first plane compare as
            // they are.
            folded[c] = QChar::isSurrogate(unit) ? unit : QChar(unit).toCaseFolded().unicode();
        }
        return folded;
    }();
    return table.data();
}

void CLiteralIndex::clear()
{
    m_rootChildren.assign(0x10000, NoNode);
    m_nodes.assign(1, Node());
    m_tails.clear();
    // The size must be a power of two; grow() keeps it so by doubling.
    m_edges.assign(1024, Edge{EmptyKey, NoNode});
    m_edgeCount = 0;
}

std::int32_t CLiteralIndex::child(std::int32_t node, char16_t c) const
{
    if (node == 0)
        return m_rootChildren[c];
    const std::uint64_t key = keyOf(node, c);
    const std::size_t mask = m_edges.size() - 1;
    // Probing wraps round at the end and stops for certain, because the table always has free
    // slots.
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        const Edge& edge = m_edges[slot];
        if (edge.key == key)
            return edge.child;
        if (edge.key == EmptyKey)
            return NoNode;
    }
}

void CLiteralIndex::grow()
{
    std::vector<Edge> edges(m_edges.size() * 2, Edge{EmptyKey, NoNode});
    const std::size_t mask = edges.size() - 1;
    for (const Edge& edge : m_edges) {
        if (edge.key == EmptyKey)
            continue;
        // The wider mask changes the slots, so every edge is placed anew; keys are unique, so a
        // free slot is all it needs.
        std::size_t slot = slotOf(edge.key, mask);
        while (edges[slot].key != EmptyKey)
            slot = (slot + 1) & mask;
        edges[slot] = edge;
    }
    m_edges.swap(edges);
}

std::int32_t CLiteralIndex::addChild(std::int32_t node, char16_t c)
{
    const std::int32_t existing = child(node, c);
    if (existing != NoNode)
        return existing;
    // Appending may move the nodes, so references into m_nodes taken before this call are no
    // longer valid.
    const auto created = std::int32_t(m_nodes.size());
    m_nodes.emplace_back();
    if (node == 0) {
        m_rootChildren[c] = created;
        return created;
    }
    // At most half full, so that a look-up ends after a probe or two.
    if (2 * (m_edgeCount + 1) > m_edges.size())
        grow();
    // Taken after a possible grow(), which changes the mask: 1024 slots hold 512 edges, and the
    // 513th doubles them first.
    const std::uint64_t key = keyOf(node, c);
    const std::size_t mask = m_edges.size() - 1;
    std::size_t slot = slotOf(key, mask);
    while (m_edges[slot].key != EmptyKey)
        slot = (slot + 1) & mask;
    m_edges[slot] = Edge{key, created};
    ++m_edgeCount;
    return created;
}

void CLiteralIndex::splitTail(std::int32_t node)
{
    // A copy, since addChild() may move the nodes. The node's own id stays: a text may end where
    // the tail begins.
    const Node tailOf = m_nodes[std::size_t(node)];
    m_nodes[std::size_t(node)].tailLength = 0;
    m_nodes[std::size_t(node)].tailId = -1;
    const std::int32_t next = addChild(node, m_tails[std::size_t(tailOf.tailStart)]);
    Node& moved = m_nodes[std::size_t(next)];
    if (tailOf.tailLength == 1) {
        moved.id = tailOf.tailId;
    } else {
        // The characters stay in place and only the start moves: "ira" becomes a child 'i' with
        // the tail "ra".
        moved.tailStart = tailOf.tailStart + 1;
        moved.tailLength = tailOf.tailLength - 1;
        moved.tailId = tailOf.tailId;
    }
}

bool CLiteralIndex::add(QStringView text, int id)
{
    if (text.isEmpty())
        return false;
    const qsizetype size = text.size();
    std::int32_t node = 0;
    qsizetype at = 0;
    for (;;) {
        if (at == size) {
            // Reached before the tail is looked at, so "m" added after "mira" gets its id on the
            // node that holds the tail "ira".
            Node& end = m_nodes[std::size_t(node)];
            if (end.id >= 0)
                return false;
            end.id = id;
            return true;
        }
        const Node& here = m_nodes[std::size_t(node)];
        if (here.tailLength > 0) {
            if (size - at == here.tailLength) {
                const char16_t* tail = m_tails.data() + here.tailStart;
                bool same = true;
                for (std::int32_t i = 0; same && i < here.tailLength; ++i)
                    same = fold(text.at(at + i).unicode()) == tail[i];
                if (same)
                    return false;
            }
            // The run forks here now: its first character becomes a node of its own.
            splitTail(node);
            // The same node is tried again, now without a tail. With "mira" held, "mirko" splits
            // off 'i', 'r' and 'a', then adds 'k' with the tail "o".
            continue;
        }
        const char16_t c = fold(text.at(at).unicode());
        const std::int32_t next = child(node, c);
        ++at;
        if (next != NoNode) {
            node = next;
            continue;
        }
        const std::int32_t created = addChild(node, c);
        Node& leaf = m_nodes[std::size_t(created)];
        if (at == size) {
            leaf.id = id;
        } else {
            // Read before the characters are appended, so it points at the first of them.
            leaf.tailStart = std::int32_t(m_tails.size());
            leaf.tailLength = std::int32_t(size - at);
            leaf.tailId = id;
            for (qsizetype i = at; i < size; ++i)
                m_tails.push_back(fold(text.at(i).unicode()));
        }
        return true;
    }
}
