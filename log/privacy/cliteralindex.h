#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

/** An index of many texts (the values a report must hide wherever they appear) for finding
 *  them in a text without regard to letter case: a trie over their case-folded characters
 *  whose branches without a fork are kept as one run of characters. Walking it from one
 *  place of a text costs at most the length of the longest text it holds, whatever their
 *  number, and adding a text costs its length, so a report with a million learnt values reads
 *  each of its characters a bounded number of times.
 *
 *  Plain value object for one thread. */
class CLiteralIndex
{
public:
    CLiteralIndex();

    /** Adds \a text (not empty) under the number \a id; returns false when the index already
     *  holds the same text in another letter case (the first one keeps its number). */
    bool add(QStringView text, int id);
    /** Drops every text. */
    void clear();
    bool isEmpty() const { return m_nodes.size() == 1 && m_nodes.front().tailLength == 0; }

    /** Whether some text of the index may begin with \a c (in any letter case). */
    bool mayStartWith(QChar c) const { return m_rootChildren[fold(c.unicode())] != NoNode; }

    /** Walks the index along \a text from \a start and calls \a found(id, end) for every text
     *  of the index that stands there, the shortest first; \a end is the place after it. */
    template <typename Found>
    void walk(QStringView text, qsizetype start, Found found) const
    {
        const qsizetype size = text.size();
        if (start >= size)
            return;
        std::int32_t node = m_rootChildren[fold(text.at(start).unicode())];
        qsizetype at = start + 1;
        while (node != NoNode) {
            const Node& here = m_nodes[std::size_t(node)];
            if (here.id >= 0)
                found(here.id, at);
            if (here.tailLength > 0) {
                // A run without forks: its characters in a row, one text at its end.
                if (size - at < here.tailLength)
                    return;
                const char16_t* tail = m_tails.data() + here.tailStart;
                for (std::int32_t i = 0; i < here.tailLength; ++i)
                    if (fold(text.at(at + i).unicode()) != tail[i])
                        return;
                found(here.tailId, at + here.tailLength);
                return;
            }
            if (at >= size)
                return;
            node = child(node, fold(text.at(at).unicode()));
            ++at;
        }
    }

    /** The case-folded form of one UTF-16 unit, as the index compares them. */
    static char16_t fold(char16_t c) { return foldTable()[c]; }

private:
    static constexpr std::int32_t NoNode = -1;

    /** A node of the trie: the text that ends at it, and either children (in the edge table)
     *  or a tail: the rest of exactly one text, which has no fork. */
    struct Node
    {
        std::int32_t id = -1;
        std::int32_t tailStart = 0;
        std::int32_t tailLength = 0;
        std::int32_t tailId = -1;
    };

    static const char16_t* foldTable();
    std::int32_t child(std::int32_t node, char16_t c) const;
    std::int32_t addChild(std::int32_t node, char16_t c);
    /** Moves the first character of \a node's tail into a child of its own. */
    void splitTail(std::int32_t node);
    void grow();

    // The root's children by character; every other edge lives in one open-addressing table
    // keyed by (node, character).
    std::vector<std::int32_t> m_rootChildren;
    std::vector<Node> m_nodes;
    std::vector<char16_t> m_tails;
    struct Edge
    {
        std::uint64_t key;
        std::int32_t child; // NoNode: a free slot
    };
    std::vector<Edge> m_edges;
    std::size_t m_edgeCount = 0;
};
