/*
 * Searches for a needle folded once in the constructor, folding haystack characters as they are
 * compared. The template search() serves both 8-bit and 16-bit haystacks and returns an index, -1
 * for no match, or NeedsQt. Surrogates in the needle, or met in a haystack before a match, make
 * foundIn() fall back to Qt's case-insensitive contains().
 */
#include "ui/views/ctextmatcher.h"

#include <array>

namespace {

// Returned by search() when a surrogate pair needs Qt's own folding.
constexpr qsizetype NeedsQt = -2;

// Filled once, on the first call. Entries are 16 bits wide since a fold can leave Latin-1: the
// micro sign U+00B5 becomes U+03BC.
const std::array<char16_t, 256>& latin1Folds()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> folds{};
        for (int c = 0; c < 256; ++c)
            folds[c] = QChar::toCaseFolded(char16_t(c));
        return folds;
    }();
    return table;
}

inline bool isSurrogate(char16_t c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

inline char16_t fold(char16_t c, const std::array<char16_t, 256>& table)
{
    return c < 256 ? table[c] : QChar::toCaseFolded(c);
}

} // namespace

CTextMatcher::CTextMatcher(const QString& text)
    : m_text(text)
{
    m_folded.reserve(text.size());
    for (const QChar c : text) {
        if (isSurrogate(c.unicode()))
            m_plain = false;
        m_folded.append(QChar::toCaseFolded(c.unicode()));
    }
}

template <typename Char>
qsizetype CTextMatcher::search(const Char* data, qsizetype size) const
{
    const qsizetype length = m_folded.size();
    if (length == 0)
        return 0;
    if (size < length)
        return -1;
    const std::array<char16_t, 256>& table = latin1Folds();
    const char16_t* needle = m_folded.constData();
    const char16_t first = needle[0];
    // The last start where the needle still fits: size 10 and length 3 give 7, so positions 8 and
    // 9 are left to the loop at the end.
    const qsizetype last = size - length;
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t c = char16_t(data[i]);
        if (sizeof(Char) > 1 && isSurrogate(c))
            return NeedsQt;
        if (fold(c, table) != first)
            continue;
        qsizetype k = 1;
        for (; k < length; ++k) {
            const char16_t d = char16_t(data[i + k]);
            if (sizeof(Char) > 1 && isSurrogate(d))
                return NeedsQt;
            if (fold(d, table) != needle[k])
                break;
        }
        if (k == length)
            return i;
    }
    // The part no match can start in may still hold a pair that Qt folds differently.
    if (sizeof(Char) > 1) {
        for (qsizetype i = last + 1; i < size; ++i) {
            if (isSurrogate(char16_t(data[i])))
                return NeedsQt;
        }
    }
    return -1;
}

bool CTextMatcher::foundIn(QStringView haystack) const
{
    if (!m_plain)
        return haystack.contains(m_text, Qt::CaseInsensitive);
    const qsizetype found = search(haystack.utf16(), haystack.size());
    if (found == NeedsQt)
        return haystack.contains(m_text, Qt::CaseInsensitive);
    return found >= 0;
}

bool CTextMatcher::foundIn(QLatin1StringView haystack) const
{
    if (!m_plain)
        return haystack.contains(m_text, Qt::CaseInsensitive);
    // Read as unsigned bytes: where char is signed, 0xE9 would widen to 0xFFE9 and miss the table.
    // An 8-bit haystack never yields NeedsQt, so the sign test is enough.
    return search(reinterpret_cast<const uchar*>(haystack.data()), haystack.size()) >= 0;
}
