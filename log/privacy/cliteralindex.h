#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

/** An index of many texts (the values a report must hide wherever they appear) for finding
 *  them in a text without regard to letter case: a trie over their case-folded characters.
 *  Walking it from one place of a text costs at most the length of the longest text it holds,
 *  whatever their number, and building it costs their total length, so a report with a
 *  million learnt values reads each of its characters a bounded number of times.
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
    bool isEmpty() const { return m_ids.size() == 1; }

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
            if (m_ids[std::size_t(node)] >= 0)
                found(m_ids[std::size_t(node)], at);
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

    static const char16_t* foldTable();
    std::int32_t child(std::int32_t node, char16_t c) const;
    std::int32_t addChild(std::int32_t node, char16_t c);
    void grow();

    // The root's children by character; every other edge lives in one open-addressing table
    // keyed by (node, character).
    std::vector<std::int32_t> m_rootChildren;
    // The number of the text that ends at each node (-1: none); node 0 is the root.
    std::vector<std::int32_t> m_ids;
    std::vector<std::uint64_t> m_edgeKeys;
    std::vector<std::int32_t> m_edgeChildren;
    std::size_t m_edgeCount = 0;
};
