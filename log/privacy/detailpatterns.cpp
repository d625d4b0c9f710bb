#include "log/privacy/detailpatterns.h"

#include <QString>

namespace DetailPatterns {

namespace {

// The longest parts a real address has; longer runs are no address, and bounding the
// look-around keeps every finder linear.
constexpr qsizetype MaxLocalPart = 64;
constexpr qsizetype MaxDomain = 253;
constexpr qsizetype MaxIpv6Text = 45; // eight groups, or six and a dotted quad
constexpr qsizetype MacText = 17;     // six pairs and five separators
// Serial numbers and IMEIs: 15 digits, some makers' serials one or two more or less. Shorter
// runs are counts, sizes and times and stay.
constexpr qsizetype MinLongNumber = 14;
constexpr qsizetype MaxLongNumber = 17;
// The four numbers of a version are small; an address almost always has a part above this.
constexpr int SmallPart = 32;

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool wordCharAt(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && isWordChar(text.at(at));
}

bool isLocalPartChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isDomainChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}

void findEmails(QStringView text, QList<Match>& out)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'@', from); at >= 0; at = text.indexOf(u'@', from)) {
        from = at + 1;
        qsizetype start = at;
        while (start > 0 && at - start < MaxLocalPart && isLocalPartChar(text.at(start - 1)))
            --start;
        while (start < at && text.at(start) == u'.')
            ++start;
        qsizetype end = at + 1;
        while (end < text.size() && end - at - 1 < MaxDomain && isDomainChar(text.at(end)))
            ++end;
        while (end > at + 1 && (text.at(end - 1) == u'.' || text.at(end - 1) == u'-'))
            --end;
        if (start == at || end == at + 1)
            continue;
        const QStringView domain = text.sliced(at + 1, end - at - 1);
        const qsizetype lastDot = domain.lastIndexOf(u'.');
        if (lastDot <= 0 || domain.size() - lastDot - 1 < 2 || domain.contains(u"..") ||
            domain.startsWith(u'.') || domain.startsWith(u'-'))
            continue;
        bool letters = true;
        for (QChar c : domain.sliced(lastDot + 1))
            letters = letters && c.isLetter();
        if (!letters)
            continue;
        out.append(Match{start, end - start, Shape::Email});
        from = end;
    }
}

bool macAt(QStringView text, qsizetype at)
{
    if (at + MacText > text.size())
        return false;
    const QChar separator = text.at(at + 2);
    if (separator != u':' && separator != u'-')
        return false;
    for (qsizetype pair = 0; pair < 6; ++pair) {
        const qsizetype p = at + 3 * pair;
        if (!isHex(text.at(p)) || !isHex(text.at(p + 1)))
            return false;
        if (pair < 5 && text.at(p + 2) != separator)
            return false;
    }
    const qsizetype end = at + MacText;
    // Part of a longer run of pairs (an IPv6 address, a hex dump) is no MAC address.
    if (end < text.size() && (isWordChar(text.at(end)) || text.at(end) == separator))
        return false;
    return true;
}

void findMacs(QStringView text, QList<Match>& out)
{
    for (qsizetype at = 0; at + MacText <= text.size(); ++at) {
        if (at > 0) {
            const QChar before = text.at(at - 1);
            if (isWordChar(before) || before == u':' || before == u'-')
                continue;
        }
        if (macAt(text, at)) {
            out.append(Match{at, MacText, Shape::Mac});
            at += MacText - 1;
        }
    }
}

/** Reads a dotted quad filling all of \a text; false when it is none. */
bool readQuad(QStringView text, int parts[4])
{
    int part = 0;
    qsizetype digits = 0;
    int value = 0;
    for (QChar c : text) {
        if (c == u'.') {
            if (digits == 0 || part == 3)
                return false;
            parts[part++] = value;
            digits = 0;
            value = 0;
            continue;
        }
        if (!isDigit(c) || ++digits > 3)
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 255)
            return false;
    }
    if (digits == 0 || part != 3)
        return false;
    parts[3] = value;
    return true;
}

bool isVersionWord(QStringView word)
{
    for (const char16_t* name : {u"v", u"ver", u"version", u"build", u"release", u"rev"})
        if (word.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return true;
    return word.endsWith(u"version", Qt::CaseInsensitive);
}

/** A dotted quad at \a start reads as a version when a version word stands right before it,
 *  or when all its numbers are small and it is not in the private 10.x.x.x range. */
bool readsAsVersion(QStringView text, qsizetype start, const int parts[4])
{
    qsizetype end = start;
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    qsizetype begin = end;
    while (begin > 0 && end - begin < 16 && isWordChar(text.at(begin - 1)))
        --begin;
    if (begin < end && isVersionWord(text.sliced(begin, end - begin)))
        return true;
    if (parts[0] == 10)
        return false;
    for (int i = 0; i < 4; ++i)
        if (parts[i] >= SmallPart)
            return false;
    return true;
}

void findIpv4(QStringView text, bool versionText, QList<Match>& out)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (!isDigit(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < size && (isDigit(text.at(end)) || text.at(end) == u'.'))
            ++end;
        const qsizetype runEnd = end;
        while (end > at && text.at(end - 1) == u'.')
            --end;
        int parts[4];
        // A letter glued on ("v7.1.0.0", "7.1.0.0b") makes it a version or a name. The end of
        // an IPv6 address is found here too; the whole address, found as such, wins.
        const bool bounded = !wordCharAt(text, at - 1) && !wordCharAt(text, end);
        if (!versionText && end - at <= 15 && bounded &&
            readQuad(text.sliced(at, end - at), parts) && !readsAsVersion(text, at, parts))
            out.append(Match{at, end - at, Shape::Ip});
        at = runEnd;
    }
}

bool isIpv6Char(QChar c)
{
    return isHex(c) || c == u':' || c == u'.';
}

/** Counts the groups of one side of an IPv6 address ("" or groups joined by ':'); only the
 *  last group of the last side may be a dotted quad. */
bool readIpv6Groups(QStringView side, bool lastSide, int& groups, bool& digit)
{
    if (side.isEmpty())
        return true;
    const QList<QStringView> parts = side.split(u':');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView group = parts.at(i);
        if (group.isEmpty())
            return false;
        if (group.contains(u'.')) {
            int quad[4];
            if (!lastSide || i != parts.size() - 1 || !readQuad(group, quad))
                return false;
            groups += 2;
            digit = true;
            continue;
        }
        if (group.size() > 4)
            return false;
        for (QChar c : group) {
            if (!isHex(c))
                return false;
            digit = digit || isDigit(c);
        }
        ++groups;
    }
    return true;
}

/** True when \a text is an IPv6 address: eight groups, or fewer around one "::"; the last two
 *  may be a dotted quad. */
bool isIpv6(QStringView text)
{
    if (text.count(u':') < 2)
        return false;
    int groups = 0;
    bool digit = false;
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) {
        if (!readIpv6Groups(text, true, groups, digit) || groups != 8)
            return false;
    } else {
        if (text.indexOf(u"::", gap + 1) >= 0)
            return false;
        if (!readIpv6Groups(text.first(gap), false, groups, digit) ||
            !readIpv6Groups(text.sliced(gap + 2), true, groups, digit) || groups > 7)
            return false;
    }
    // "::" alone, or groups of letters only, read as punctuation and words more than as an
    // address.
    return digit;
}

void findIpv6(QStringView text, QList<Match>& out)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (!isIpv6Char(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < size && isIpv6Char(text.at(end)))
            ++end;
        const qsizetype runEnd = end;
        qsizetype start = at;
        // A sentence may end right after an address, and a leading dot is no part of one.
        while (end > start && text.at(end - 1) == u'.')
            --end;
        while (start < end && text.at(start) == u'.')
            ++start;
        if (end - start <= MaxIpv6Text && !wordCharAt(text, start - 1) && !wordCharAt(text, end) &&
            isIpv6(text.sliced(start, end - start)))
            out.append(Match{start, end - start, Shape::Ip});
        at = runEnd;
    }
}

void findLongNumbers(QStringView text, QList<Match>& out)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (!isDigit(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < size && isDigit(text.at(end)))
            ++end;
        // The digits after a decimal point are a fraction, not a number of their own.
        const bool fraction = at >= 2 && (text.at(at - 1) == u'.' || text.at(at - 1) == u',') &&
                              isDigit(text.at(at - 2));
        const qsizetype length = end - at;
        if (!fraction && length >= MinLongNumber && length <= MaxLongNumber)
            out.append(Match{at, length, Shape::LongNumber});
        at = end;
    }
}

} // namespace

QList<Match> findDetails(QStringView text, bool versionText)
{
    QList<Match> found;
    findEmails(text, found);
    findMacs(text, found);
    findIpv6(text, found);
    findIpv4(text, versionText, found);
    findLongNumbers(text, found);
    return found;
}

} // namespace DetailPatterns
