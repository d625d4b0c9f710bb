#include "log/privacy/detailpatterns.h"

#include <QString>

namespace DetailPatterns {

namespace {

// The longest parts a real address has; longer runs are no address, and bounding the
// look-around keeps every finder linear.
constexpr qsizetype MaxLocalPart = 64;
constexpr qsizetype MaxDomain = 253;
constexpr qsizetype MaxIpv6Text = 45; // eight groups, or six and a dotted quad
// A number in groups is read for at most this many groups; a longer run is read on, unmatched.
constexpr int MaxGroups = 12;
// E.164: a country code and at most fifteen digits in all; a shorter one is a count or a time.
constexpr int MinPhoneDigits = 8;
constexpr int MaxPhoneDigits = 15;
constexpr qsizetype MaxPhoneText = 30;
// The first number of a version is small; an address outside the private ranges has a larger
// one almost always.
constexpr int SmallPart = 32;

/** One spelling of a hexadecimal identifier: 'x' stands for a hexadecimal digit, any other
 *  character for itself. With \a mixed, letters and digits must both appear (so a plain
 *  number of that length stays). */
struct HexForm
{
    const char16_t* pattern;
    Shape shape;
    bool mixed;
};

const HexForm hexForms[] = {
    {u"xx:xx:xx:xx:xx:xx", Shape::Mac, false},
    {u"xx-xx-xx-xx-xx-xx", Shape::Mac, false},
    {u"xxxx.xxxx.xxxx", Shape::Mac, false}, // as network equipment writes it
    {u"xxxxxxxxxxxx", Shape::Mac, true},
    {u"xxxxxxxx-xxxxxxxxxxxxxxxx", Shape::Serial, false},               // UDID of newer iPhones
    {u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", Shape::Serial, true}, // UDID of older ones
};

/** One kind of number that names a phone or a SIM card, written in one run of digits or in
 *  groups joined by single blanks or hyphens ("35 693803 564380 9"). */
struct NumberForm
{
    int minDigits;
    int maxDigits;
    const char16_t* prefix;
    bool luhn;
};

const NumberForm numberForms[] = {
    {15, 15, u"", true},    // IMEI: 14 digits and its check digit
    {19, 20, u"89", false}, // ICCID: the SIM card's number, always of the telecom industry
};

// Words right before a dotted quad that make it an address, or a version.
const char16_t* const addressWords[] = {
    u"ip",    u"ipv4",    u"inet",        u"address", u"addr",      u"host",       u"server",
    u"peer",  u"gateway", u"gw",          u"dns",     u"router",    u"nameserver", u"proxy",
    u"from",  u"to",      u"via",         u"remote",  u"local",     u"client",     u"src",
    u"dst",   u"source",  u"destination", u"connect", u"connected", u"connecting", u"listening",
    u"bound", u"bind",    u"ping",        u"route",   u"at"};
const char16_t* const versionWords[] = {u"v", u"ver", u"version", u"build", u"release", u"rev"};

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

bool digitAt(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && isDigit(text.at(at));
}

bool isLocalPartChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isDomainChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}

bool inList(QStringView word, const char16_t* const* list, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (word.compare(QStringView(list[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

/** The length of the "at" sign at \a at: "@", or "%40" as a URL writes it; 0 for none. */
qsizetype atSignAt(QStringView text, qsizetype at)
{
    if (text.at(at) == u'@')
        return 1;
    if (text.at(at) == u'%' && at + 2 < text.size() && text.at(at + 1) == u'4' &&
        text.at(at + 2) == u'0')
        return 3;
    return 0;
}

void findEmails(QStringView text, std::vector<Match>& out)
{
    const qsizetype size = text.size();
    qsizetype from = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const qsizetype sign = atSignAt(text, at);
        if (sign == 0)
            continue;
        qsizetype start = at;
        while (start > from && at - start < MaxLocalPart && isLocalPartChar(text.at(start - 1)))
            --start;
        while (start < at && text.at(start) == u'.')
            ++start;
        const qsizetype domainStart = at + sign;
        qsizetype end = domainStart;
        while (end < size && end - domainStart < MaxDomain && isDomainChar(text.at(end)))
            ++end;
        while (end > domainStart && (text.at(end - 1) == u'.' || text.at(end - 1) == u'-'))
            --end;
        if (start == at || end == domainStart)
            continue;
        const QStringView domain = text.sliced(domainStart, end - domainStart);
        const qsizetype lastDot = domain.lastIndexOf(u'.');
        if (lastDot <= 0 || domain.size() - lastDot - 1 < 2 || domain.contains(u"..") ||
            domain.startsWith(u'.') || domain.startsWith(u'-'))
            continue;
        bool letters = true;
        for (QChar c : domain.sliced(lastDot + 1))
            letters = letters && c.isLetter();
        if (!letters)
            continue;
        out.push_back(Match{start, end - start, Shape::Email});
        from = end;
        at = end - 1;
    }
}

/** The length of \a form at \a at, or 0 when it does not stand there alone. */
qsizetype hexFormAt(QStringView text, qsizetype at, const HexForm& form)
{
    const QStringView pattern(form.pattern);
    if (at + pattern.size() > text.size())
        return 0;
    bool letter = false;
    bool digit = false;
    QChar separator;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = text.at(at + i);
        if (pattern.at(i) == u'x') {
            if (!isHex(c))
                return 0;
            (isDigit(c) ? digit : letter) = true;
        } else {
            if (c != pattern.at(i))
                return 0;
            separator = pattern.at(i);
        }
    }
    if (form.mixed && !(letter && digit))
        return 0;
    const qsizetype end = at + pattern.size();
    // Part of a longer run (an IPv6 address, a hex dump, a longer number) is no identifier.
    if (end < text.size() &&
        (isWordChar(text.at(end)) || (!separator.isNull() && text.at(end) == separator)))
        return 0;
    if (at > 0 && !separator.isNull() && text.at(at - 1) == separator)
        return 0;
    return pattern.size();
}

void findHexIdentifiers(QStringView text, std::vector<Match>& out)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (!isHex(text.at(at)))
            continue;
        if (at > 0) {
            const QChar before = text.at(at - 1);
            if (isWordChar(before) || before == u':' || before == u'-')
                continue;
        }
        for (const HexForm& form : hexForms) {
            const qsizetype length = hexFormAt(text, at, form);
            if (length > 0) {
                out.push_back(Match{at, length, form.shape});
                at += length - 1;
                break;
            }
        }
    }
}

bool fitsNumberForm(QStringView digits, const NumberForm& form)
{
    const qsizetype count = digits.size();
    return count >= form.minDigits && count <= form.maxDigits &&
           digits.startsWith(QStringView(form.prefix)) && (!form.luhn || passesLuhn(digits));
}

/** Thousands in groups of three ("12 345 678 901 234") are a count, not a phone's number. */
bool groupedInThousands(const int* groups, int count)
{
    if (count < 2 || groups[0] > 3)
        return false;
    for (int i = 1; i < count; ++i)
        if (groups[i] != 3)
            return false;
    return true;
}

void findDeviceNumbers(QStringView text, std::vector<Match>& out)
{
    const qsizetype size = text.size();
    QString digits;
    for (qsizetype at = 0; at < size;) {
        if (!isDigit(text.at(at)) || digitAt(text, at - 1)) {
            ++at;
            continue;
        }
        // The digits after a decimal point are a fraction, not a number of their own.
        const bool fraction = at >= 2 && (text.at(at - 1) == u'.' || text.at(at - 1) == u',') &&
                              isDigit(text.at(at - 2));
        // The groups: where each begins and ends; a single blank or hyphen joins two.
        qsizetype starts[MaxGroups];
        qsizetype ends[MaxGroups];
        int lengths[MaxGroups];
        int groups = 0;
        qsizetype q = at;
        for (;;) {
            const qsizetype groupStart = q;
            while (q < size && isDigit(text.at(q)))
                ++q;
            if (groups < MaxGroups) {
                starts[groups] = groupStart;
                ends[groups] = q;
                lengths[groups] = int(q - groupStart);
            }
            ++groups;
            if (q + 1 < size && (text.at(q) == u' ' || text.at(q) == u'-') &&
                isDigit(text.at(q + 1)))
                ++q;
            else
                break;
        }
        const qsizetype runEnd = q;
        const int kept = qMin(groups, MaxGroups);
        int total = 0;
        for (int g = 0; g < kept; ++g)
            total += lengths[g];
        // Most runs are short counts, times and dates: fewer digits than any such number.
        if (total < 15) {
            at = runEnd;
            continue;
        }
        // The longest window of whole groups, from the first group on, that is such a number.
        for (int first = fraction ? 1 : 0; first < kept; ++first) {
            int found = -1;
            for (int last = first; last < kept; ++last) {
                digits.clear();
                for (int g = first; g <= last; ++g)
                    digits += text.sliced(starts[g], lengths[g]);
                if (digits.size() > 20)
                    break;
                if (groupedInThousands(lengths + first, last - first + 1))
                    continue;
                for (const NumberForm& form : numberForms)
                    if (fitsNumberForm(digits, form))
                        found = last;
            }
            if (found >= 0) {
                out.push_back(Match{starts[first], ends[found] - starts[first], Shape::Serial});
                first = found;
            }
        }
        at = runEnd;
    }
}

void findPhoneNumbers(QStringView text, std::vector<Match>& out)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at + 1 < size; ++at) {
        if (text.at(at) != u'+' || !isDigit(text.at(at + 1)))
            continue;
        if (at > 0 && (isWordChar(text.at(at - 1)) || text.at(at - 1) == u'+'))
            continue;
        int digits = 0;
        qsizetype q = at + 1;
        qsizetype end = q;
        while (q < size && q - at <= MaxPhoneText) {
            const QChar c = text.at(q);
            if (isDigit(c)) {
                ++digits;
                end = ++q;
                continue;
            }
            if ((c == u' ' || c == u'-' || c == u'.' || c == u'/') && q + 1 < size &&
                (isDigit(text.at(q + 1)) || text.at(q + 1) == u'(')) {
                ++q;
                continue;
            }
            if (c == u'(') {
                // An area code in brackets: "(555)", "(0)".
                qsizetype close = q + 1;
                while (close < size && close - q <= 5 && isDigit(text.at(close)))
                    ++close;
                if (close < size && close > q + 1 && text.at(close) == u')') {
                    digits += int(close - q - 1);
                    q = close + 1;
                    end = q;
                    if (q + 1 < size && text.at(q) == u' ' && isDigit(text.at(q + 1)))
                        ++q;
                    continue;
                }
            }
            break;
        }
        if (digits < MinPhoneDigits || digits > MaxPhoneDigits || wordCharAt(text, end))
            continue;
        out.push_back(Match{at, end - at, Shape::PhoneNumber});
        at = end - 1;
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
    return inList(word, versionWords, std::size(versionWords)) ||
           word.endsWith(u"version", Qt::CaseInsensitive);
}

/** A dotted quad from \a start to \a end reads as a version number when a version word stands
 *  right before it, or when nothing says it is an address (a word such as "from" or "peer"
 *  before it, a port or a prefix length after it, a private range) and its first number is
 *  small: "Tethra 7.1.180.33" stays, "connected to 5.9.120.33" and "192.168.1.20" go. */
bool readsAsVersion(QStringView text, qsizetype start, qsizetype end, const int parts[4])
{
    qsizetype wordEnd = start;
    while (wordEnd > 0 && start - wordEnd < 4 &&
           (text.at(wordEnd - 1) == u' ' || text.at(wordEnd - 1) == u':' ||
            text.at(wordEnd - 1) == u'=' || text.at(wordEnd - 1) == u'(' ||
            text.at(wordEnd - 1) == u'['))
        --wordEnd;
    qsizetype wordStart = wordEnd;
    while (wordStart > 0 && wordEnd - wordStart < 16 && isWordChar(text.at(wordStart - 1)))
        --wordStart;
    const QStringView word = text.sliced(wordStart, wordEnd - wordStart);
    if (!word.isEmpty() && isVersionWord(word))
        return true;
    if (!word.isEmpty() && inList(word, addressWords, std::size(addressWords)))
        return false;
    if (end + 1 < text.size() && (text.at(end) == u':' || text.at(end) == u'/') &&
        isDigit(text.at(end + 1)))
        return false;
    if (parts[0] == 10 || parts[0] == 127 || parts[0] == 0)
        return false;
    return parts[0] < SmallPart;
}

void findIpv4(QStringView text, bool versionText, std::vector<Match>& out)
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
            readQuad(text.sliced(at, end - at), parts) && !readsAsVersion(text, at, end, parts))
            out.push_back(Match{at, end - at, Shape::Ip});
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
    qsizetype start = 0;
    for (;;) {
        const qsizetype colon = side.indexOf(u':', start);
        const qsizetype end = colon < 0 ? side.size() : colon;
        const QStringView group = side.sliced(start, end - start);
        const bool last = colon < 0;
        if (group.isEmpty())
            return false;
        if (group.contains(u'.')) {
            int quad[4];
            if (!lastSide || !last || !readQuad(group, quad))
                return false;
            groups += 2;
            digit = true;
        } else {
            if (group.size() > 4)
                return false;
            for (QChar c : group) {
                if (!isHex(c))
                    return false;
                digit = digit || isDigit(c);
            }
            ++groups;
        }
        if (last)
            return true;
        start = colon + 1;
    }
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

void findIpv6(QStringView text, std::vector<Match>& out)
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
        // After a word and a colon ("peer:2001:db8::5") the hex letters of the word's end are
        // no group of the address: it begins after that colon.
        if (wordCharAt(text, start - 1)) {
            qsizetype colon = start;
            while (colon < end && colon - start <= 4 && text.at(colon) != u':')
                ++colon;
            start = colon < end && text.at(colon) == u':' ? colon + 1 : end;
        }
        // A sentence may end right after an address, and a leading dot is no part of one.
        while (end > start && text.at(end - 1) == u'.')
            --end;
        while (start < end && text.at(start) == u'.')
            ++start;
        if (start < end && end - start <= MaxIpv6Text && !wordCharAt(text, end) &&
            isIpv6(text.sliced(start, end - start)))
            out.push_back(Match{start, end - start, Shape::Ip});
        at = runEnd;
    }
}

} // namespace

bool passesLuhn(QStringView digits)
{
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (!isDigit(c))
            return false;
        int d = c.unicode() - u'0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return !digits.isEmpty() && sum % 10 == 0;
}

void findDetails(QStringView text, bool versionText, std::vector<Match>& found)
{
    // One look at the characters first: a finder whose shape needs a character the text
    // lacks is not run (most texts of a report hold no address and no long number).
    bool at = false;
    bool colon = false;
    bool dot = false;
    bool plus = false;
    bool hex = false;
    qsizetype digits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            ++digits;
        else if ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))
            hex = true;
        else if (u == u'@' || u == u'%')
            at = true;
        else if (u == u':')
            colon = true;
        else if (u == u'.')
            dot = true;
        else if (u == u'+')
            plus = true;
    }
    if (at)
        findEmails(text, found);
    if (digits > 0 || hex)
        findHexIdentifiers(text, found);
    if (colon)
        findIpv6(text, found);
    if (dot && digits >= 4)
        findIpv4(text, versionText, found);
    if (digits >= 15)
        findDeviceNumbers(text, found);
    if (plus && digits >= MinPhoneDigits)
        findPhoneNumbers(text, found);
}

} // namespace DetailPatterns
