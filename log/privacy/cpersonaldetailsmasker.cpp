#include "log/privacy/cpersonaldetailsmasker.h"

#include "log/clogitem.h"
#include "log/cprogressreporter.h"

#include <QDir>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// A name this short would hide every word it spells; paths still hide it.
constexpr qsizetype MinWordLength = 2;
// Learnt values shorter than this stay where else they appear; the item itself is hidden.
// Longer ones than the upper bound are no name or number; they too are hidden in their item.
constexpr qsizetype MinLearntLength = 4;
constexpr qsizetype MaxLearntLength = 256;
// Masked short texts kept for the next time they come: names of items and sections.
constexpr qsizetype MaxRememberedText = 64;
constexpr qsizetype MaxRememberedTexts = 4096;
// A labelled value ("S/N: 4f3a2b1c") is at most this long.
constexpr qsizetype MaxLabelledValue = 64;

struct PersonalName
{
    const char16_t* name;
    int category;
};

// Names of the items whose whole value is personal. Item names are compared by their letters
// and digits alone, in any letter case and without a number at the end, so "S/N",
// "Serial number:" and "IMEI 2" are the rows "SN", "Serial number" and "IMEI". The numbers
// are categories of the masker (Category).
constexpr int SerialCategory = 5;
constexpr int SubscriberCategory = 6;
constexpr int PhoneNumberCategory = 7;
constexpr int NameCategory = 8;
const PersonalName phoneItems[] = {
    {u"Serial number", SerialCategory},
    {u"Serial", SerialCategory},
    {u"Serial no", SerialCategory},
    {u"SN", SerialCategory},
    {u"IMEI", SerialCategory},
    {u"IMEISV", SerialCategory},
    {u"ESN", SerialCategory},
    {u"MEID", SerialCategory},
    {u"ICCID", SerialCategory},
    {u"UDID", SerialCategory},
    {u"Unique device ID", SerialCategory},
    {u"IMSI", SubscriberCategory},
    {u"Phone number", PhoneNumberCategory},
    {u"Own number", PhoneNumberCategory},
    {u"MSISDN", PhoneNumberCategory},
    {u"Owner", NameCategory},
    {u"Owner name", NameCategory},
    {u"Phone name", NameCategory},
    {u"Device name", NameCategory},
    {u"Bluetooth name", NameCategory},
    {u"Friendly name", NameCategory},
};

// Items that describe the phone: a name equal to one of their values names nobody.
const char16_t* const describingItems[] = {
    u"Model",        u"Model name", u"Manufacturer", u"Maker",        u"Brand",   u"Product",
    u"Product name", u"Type",       u"Description",  u"Device model", u"Hardware"};

// Labels before a serial number or subscriber's number inside a text ("S/N: 4f3a2b1c",
// "IMEI 2: 356938035643817", "ICCID=8949..."); the value after the colon, equals sign or hash
// is hidden when it holds a digit.
const PersonalName labels[] = {
    {u"S/N", SerialCategory},           {u"SN", SerialCategory},
    {u"Serial number", SerialCategory}, {u"Serial no", SerialCategory},
    {u"Serial no.", SerialCategory},    {u"Serial", SerialCategory},
    {u"IMEI", SerialCategory},          {u"IMEISV", SerialCategory},
    {u"MEID", SerialCategory},          {u"ESN", SerialCategory},
    {u"ICCID", SerialCategory},         {u"UDID", SerialCategory},
    {u"IMSI", SubscriberCategory},      {u"MSISDN", PhoneNumberCategory},
};

// Account and machine names that are no one's: hiding them would hide words ("root
// certificate", "Debian 12"). Paths below a home folder still hide them.
const char16_t* const impersonalNames[] = {
    u"root",   u"admin",     u"administrator",         u"guest",  u"nobody", u"daemon",
    u"system", u"localhost", u"localhost.localdomain", u"debian", u"ubuntu", u"raspberrypi"};

// The folder below one of these holds one user's files and carries that user's name.
struct ProfileRoot
{
    const char16_t* root;
    bool blankEnds;
};
const ProfileRoot profileRoots[] = {
    {u"/home/", true},
    {u"/Users/", false},
    {u"\\Users\\", false},
    {u"\\Documents and Settings\\", false},
    {u"/Documents and Settings/", false},
    {u"\\DOCUME~1\\", false},
    {u"/DOCUME~1/", false},
};
const char16_t* const sharedProfiles[] = {
    u"All Users",    u"ALLUSE~1", u"Default",        u"Default User", u"DEFAUL~1", u"Public",
    u"LocalService", u"LOCALS~1", u"NetworkService", u"NETWOR~1",     u"Shared"};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool digitAt(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && isDigit(text.at(at));
}

bool isPathEnd(QChar c, bool blankEnds, bool encoded)
{
    return c == u'/' || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'"' ||
           c == u';' || c == u':' || c == u'*' || c == u'?' || c == u'<' || c == u'>' ||
           c == u'|' || c == u'\'' || (blankEnds && c == u' ') || (encoded && c == u'%');
}

QString folded(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* write = out.data();
    for (const QChar c : text)
        *write++ = QChar(CLiteralIndex::fold(c.unicode()));
    return out;
}

/** An item's name as the tables compare it: its letters and digits alone, case-folded,
 *  without a number at the end. */
QString normalisedName(QStringView name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (isWordChar(c))
            out += QChar(CLiteralIndex::fold(c.unicode()));
    qsizetype end = out.size();
    while (end > 0 && isDigit(out.at(end - 1)))
        --end;
    out.truncate(end);
    return out;
}

bool inNames(QStringView name, const char16_t* const* names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (name.compare(QStringView(names[i]), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The spellings of a known value. A path may be written with either separator, whatever the
// system's own is; the value may stand in a URL or a form, or in a string with its
// backslashes doubled. Each row is one spelling; every value is tried in each separator form
// with each encoding. A spelling that would change nothing gives a null text.
QString asWritten(const QString& value)
{
    return value;
}

QString withSlashes(const QString& value)
{
    return value.contains(u'\\') ? QString(value).replace(u'\\', u'/') : QString();
}

QString withBackslashes(const QString& value)
{
    return value.contains(u'/') ? QString(value).replace(u'/', u'\\') : QString();
}

bool isUnreserved(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

QString percentEncoded(const QString& value, QStringView keep, bool plusForBlank)
{
    static const char hex[] = "0123456789ABCDEF";
    if (std::all_of(value.begin(), value.end(),
                    [&](QChar c) { return isUnreserved(c.unicode()) || keep.contains(c); }))
        return QString();
    QString out;
    const QByteArray bytes = value.toUtf8();
    out.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (isUnreserved(c) || (c < 0x80 && keep.contains(QLatin1Char(char(c))))) {
            out += QLatin1Char(char(c));
        } else if (c == ' ' && plusForBlank) {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

QString urlComponent(const QString& value)
{
    return percentEncoded(value, {}, false);
}

QString urlPath(const QString& value)
{
    // Where it differs from the component's spelling.
    return value.contains(u'/') || value.contains(u':') ? percentEncoded(value, u"/:", false)
                                                        : QString();
}

QString formField(const QString& value)
{
    return value.contains(u' ') ? percentEncoded(value, {}, true) : QString();
}

QString backslashesDoubled(const QString& value)
{
    return value.contains(u'\\')
               ? QString(value).replace(QLatin1String("\\"), QLatin1String("\\\\"))
               : QString();
}

using Spelling = QString (*)(const QString&);
const Spelling separatorForms[] = {asWritten, withSlashes, withBackslashes};
const Spelling encodings[] = {asWritten, urlComponent, urlPath, formField, backslashesDoubled};

/** The domain after a machine's name in a text ("zoe-laptop" + ".corp.example.com"): its
 *  length, 0 when none follows. The whole name is hidden, so that it does not name the
 *  employer. */
qsizetype domainAfter(QStringView text, qsizetype end)
{
    constexpr qsizetype MaxDomain = 253;
    qsizetype at = end;
    qsizetype taken = end;
    while (at + 1 < text.size() && text.at(at) == u'.' && at - end < MaxDomain) {
        qsizetype label = at + 1;
        bool letter = false;
        while (label < text.size() && label - end < MaxDomain &&
               ((text.at(label).isLetterOrNumber() && text.at(label).unicode() < 0x80) ||
                text.at(label) == u'-')) {
            letter = letter || text.at(label).isLetter();
            ++label;
        }
        if (label == at + 1 || !letter)
            break;
        taken = label;
        at = label;
    }
    return taken - end;
}

} // namespace

CPersonalDetailsMasker::Identity CPersonalDetailsMasker::systemIdentity()
{
    Identity identity;
    identity.homeFolder = QDir::homePath();
    for (const char* variable : {"USERNAME", "USER", "LOGNAME"}) {
        identity.userName = qEnvironmentVariable(variable);
        if (!identity.userName.isEmpty())
            break;
    }
    if (identity.userName.isEmpty())
        identity.userName = QDir::home().dirName();
    for (const QString& host : {QSysInfo::machineHostName(), qEnvironmentVariable("COMPUTERNAME"),
                                qEnvironmentVariable("HOSTNAME")})
        if (!host.isEmpty() && !identity.hostNames.contains(host, Qt::CaseInsensitive))
            identity.hostNames.append(host);
    return identity;
}

CPersonalDetailsMasker::CPersonalDetailsMasker(const Identity& identity)
    : m_identity(identity)
    , m_groupLabel(CProgressReporter::tr("Primary user group"))
    , m_homePathLabel(CProgressReporter::tr("HOMEPATH variable"))
    , m_userNameLabel(CProgressReporter::tr("User name"))
    , m_hostNameLabel(CProgressReporter::tr("Host name"))
    , m_fallbackTexts({CProgressReporter::tr("Not available"), CProgressReporter::tr("(not set)"),
                       CProgressReporter::tr("Unknown")})
{
    for (const QString& fallback : std::as_const(m_fallbackTexts))
        m_longestFallback = qMax(m_longestFallback, fallback.size());
    for (int i = 0; i < int(std::size(profileRoots)); ++i) {
        const QString root = QString::fromUtf16(profileRoots[i].root);
        addFixedNeedle(root, NeedleKind::ProfileRoot, i);
        // The same folder in a URL ("%2Fhome%2F"): the name after it ends at the next '%'.
        addFixedNeedle(urlComponent(root), NeedleKind::ProfileRoot,
                       i + int(std::size(profileRoots)));
    }
    for (int i = 0; i < int(std::size(labels)); ++i)
        addFixedNeedle(QString::fromUtf16(labels[i].name), NeedleKind::Label, i);
    // The longest match wins where several start together: a home folder over the user name
    // inside it.
    const QString home = QDir::cleanPath(identity.homeFolder);
    if (home.size() > 2)
        addKnown(home, Category::Home);
    for (const QString& host : identity.hostNames) {
        if (inNames(host, impersonalNames, std::size(impersonalNames)))
            continue;
        addKnown(host, Category::Host);
        // The machine's own name without its domain.
        addKnown(host.section(u'.', 0, 0), Category::Host);
    }
    if (!inNames(identity.userName, impersonalNames, std::size(impersonalNames)))
        addKnown(identity.userName, Category::User);
}

void CPersonalDetailsMasker::addKnown(const QString& text, Category category, bool allSpellings)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < MinWordLength)
        return;
    if (!allSpellings) {
        if (m_index.add(trimmed, int(m_needles.size()))) {
            m_needles.push_back(needleFor(trimmed, NeedleKind::Known, int(m_known.size())));
            m_known.append(Known{trimmed, category, trimmed, QString()});
            m_maskedTexts.clear();
        }
        return;
    }
    for (const Spelling form : separatorForms) {
        const QString separated = form(trimmed);
        if (separated.isNull())
            continue;
        for (const Spelling encoding : encodings) {
            const QString spelling = encoding(separated);
            // The index tells a new spelling from a known one, in any letter case.
            if (spelling.isNull() || !m_index.add(spelling, int(m_needles.size())))
                continue;
            m_needles.push_back(needleFor(spelling, NeedleKind::Known, int(m_known.size())));
            m_known.append(Known{spelling, category, trimmed, QString()});
            m_maskedTexts.clear();
        }
    }
}

int CPersonalDetailsMasker::itemKind(const QString& name) const
{
    static_assert(int(Category::Serial) == SerialCategory &&
                      int(Category::Subscriber) == SubscriberCategory &&
                      int(Category::PhoneNumber) == PhoneNumberCategory &&
                      int(Category::Name) == NameCategory,
                  "the tables name the categories by number");
    static const QHash<QString, int> kinds = [] {
        QHash<QString, int> byName;
        for (const char16_t* name : describingItems)
            byName.insert(normalisedName(QStringView(name)), DescribingItem);
        for (const PersonalName& entry : phoneItems)
            byName.insert(normalisedName(QStringView(entry.name)), entry.category);
        return byName;
    }();
    // A log has few item names, each on many items (and the same text shared by them): each
    // is looked up once, the one of the item before without even that.
    if (!m_lastItemName.isNull() && name.constData() == m_lastItemName.constData() &&
        name.size() == m_lastItemName.size())
        return m_lastItemKind;
    const auto known = m_itemKinds.constFind(name);
    if (known != m_itemKinds.constEnd()) {
        m_lastItemName = name;
        m_lastItemKind = known.value();
        return m_lastItemKind;
    }
    int kind = kinds.value(normalisedName(name), PlainItem);
    // Items of the PC log: the group can be the user's own or name the employer's domain; the
    // home path is the home folder without its drive, which no path rule sees.
    if (name == m_groupLabel)
        kind = int(Category::Group);
    else if (name == m_homePathLabel)
        kind = int(Category::Home);
    // The Linux PC log names the user and the machine in items of their own.
    else if (name == m_userNameLabel)
        kind = int(Category::User);
    else if (name == m_hostNameLabel)
        kind = int(Category::Host);
    if (m_itemKinds.size() < MaxRememberedTexts)
        m_itemKinds.insert(name, kind);
    return kind;
}

bool CPersonalDetailsMasker::personalItem(const QString& name, Category* category) const
{
    const int kind = itemKind(name);
    if (kind < 0)
        return false;
    *category = Category(kind);
    return true;
}

bool CPersonalDetailsMasker::isFallbackText(const QString& value) const
{
    // Most values are longer than any fallback text, with blanks or without.
    if (value.size() > m_longestFallback + 2 && !value.front().isSpace() && !value.back().isSpace())
        return false;
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() || m_fallbackTexts.contains(trimmed);
}

void CPersonalDetailsMasker::learnFrom(const CLogItem* root)
{
    if (!root)
        return;
    // Names wait until the tree has said what describes the phone: the model may come after
    // the name. A learnt value is looked for as written: the other spellings are the
    // identity's (a path in a URL), and would take three times the room for a million names.
    QList<QString> names;
    QSet<QString> descriptions;
    QList<const CLogItem*> pending{root};
    while (!pending.isEmpty()) {
        const CLogItem* node = pending.takeLast();
        if (node->hasValue()) {
            const int kind = itemKind(node->name());
            const auto category = Category(kind);
            if (kind >= 0 && (category == Category::User || category == Category::Host)) {
                // The PC log's own user and machine: hidden in all their spellings, unless
                // they are names of no one.
                const QString value = node->value().trimmed();
                if (!isFallbackText(value) &&
                    !inNames(value, impersonalNames, std::size(impersonalNames)))
                    addKnown(value, category);
            } else if (kind >= 0 &&
                       (category == Category::Serial || category == Category::Subscriber ||
                        category == Category::PhoneNumber || category == Category::Name)) {
                const QString value = node->value().trimmed();
                if (value.size() >= MinLearntLength && value.size() <= MaxLearntLength &&
                    !isFallbackText(value)) {
                    if (category == Category::Name)
                        names.append(value);
                    else
                        addKnown(value, category, false);
                }
            } else if (kind == DescribingItem) {
                descriptions.insert(folded(node->value().trimmed()));
            }
        }
        const QList<CLogItem*> children = node->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
    QSet<qsizetype> describedLengths;
    for (const QString& description : std::as_const(descriptions))
        describedLengths.insert(description.size());
    for (const QString& name : std::as_const(names))
        if (!describedLengths.contains(name.size()) || !descriptions.contains(folded(name)))
            addKnown(name, Category::Name, false);
}

QString CPersonalDetailsMasker::maskValue(const QString& itemName, const QString& value)
{
    Category category;
    if (personalItem(itemName, &category) && !isFallbackText(value))
        return placeholderFor(category, value.trimmed());
    return maskText(value, itemName.contains(QLatin1String("version"), Qt::CaseInsensitive));
}

QString CPersonalDetailsMasker::mask(const QString& text)
{
    // Item and section names repeat through a report: each short one is masked once.
    if (text.size() > MaxRememberedText)
        return maskText(text, false);
    const auto found = m_maskedTexts.constFind(text);
    if (found != m_maskedTexts.constEnd())
        return found.value();
    const QString masked = maskText(text, false);
    if (m_maskedTexts.size() < MaxRememberedTexts)
        m_maskedTexts.insert(text, masked);
    return masked;
}

QString CPersonalDetailsMasker::maskText(const QString& text, bool versionText)
{
    if (text.isEmpty())
        return text;
    m_spans.clear();
    findLiterals(text);
    m_matches.clear();
    DetailPatterns::findDetails(text, versionText, m_matches);
    for (const DetailPatterns::Match& match : m_matches) {
        Category category = Category::Serial;
        switch (match.shape) {
        case DetailPatterns::Shape::Email:
            category = Category::Email;
            break;
        case DetailPatterns::Shape::Mac:
            category = Category::Mac;
            break;
        case DetailPatterns::Shape::Ip:
            category = Category::Ip;
            break;
        case DetailPatterns::Shape::Serial:
            category = Category::Serial;
            break;
        case DetailPatterns::Shape::PhoneNumber:
            category = Category::PhoneNumber;
            break;
        }
        m_spans.push_back(Span{match.start, match.length, category});
    }
    if (m_spans.empty())
        return text;

    // The earliest detail wins, and of those starting together the longest: a home folder
    // over the user name in it, an e-mail address over the name before its '@'.
    std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QString masked;
    masked.reserve(text.size());
    const QStringView view(text);
    qsizetype done = 0;
    for (const Span& span : m_spans) {
        if (span.start < done)
            continue;
        masked += view.sliced(done, span.start - done);
        if (span.known >= 0) {
            // Every spelling of a known value has the placeholder of the value.
            Known& known = m_known[span.known];
            if (known.placeholder.isNull())
                known.placeholder = placeholderFor(span.category, known.value);
            masked += known.placeholder;
        } else {
            masked += placeholderFor(span.category, view.sliced(span.start, span.length));
        }
        done = span.start + span.length;
    }
    masked += view.sliced(done);
    return masked;
}

CPersonalDetailsMasker::Needle CPersonalDetailsMasker::needleFor(const QString& text,
                                                                 NeedleKind kind, int ref)
{
    Needle needle;
    needle.ref = ref;
    needle.kind = kind;
    needle.digits = isDigits(text);
    needle.firstWord = isWordChar(text.front());
    // A profile folder is followed by the name it holds ("%2Fhome%2F" + "mira").
    needle.lastWord = kind != NeedleKind::ProfileRoot && isWordChar(text.back());
    return needle;
}

void CPersonalDetailsMasker::addFixedNeedle(const QString& text, NeedleKind kind, int ref)
{
    if (m_index.add(text, int(m_needles.size())))
        m_needles.push_back(needleFor(text, kind, ref));
}

void CPersonalDetailsMasker::findLiterals(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        const QChar c = text.at(at);
        if (!m_index.mayStartWith(c)) {
            ++at;
            continue;
        }
        // A name must begin a word; only a number may follow a letter (glued into a file name
        // such as "Conf_CO356938035643809.xml"), and never another digit.
        const bool afterWord = at > 0 && isWordChar(text.at(at - 1));
        const bool afterDigit = digitAt(text, at - 1);
        if (isWordChar(c) && afterWord && (!isDigit(c) || afterDigit)) {
            ++at;
            continue;
        }
        qsizetype bestEnd = -1;
        Span best{};
        m_index.walk(text, at, [&](int id, qsizetype end) {
            const Needle& needle = m_needles[std::size_t(id)];
            if (needle.firstWord && afterWord && !needle.digits)
                return;
            Span span{};
            const qsizetype matchEnd = acceptMatch(text, at, end, needle, span);
            // What hides the most wins: the home folder over the profile folder's name in it.
            if (matchEnd > bestEnd || (matchEnd == bestEnd && span.start < best.start)) {
                bestEnd = matchEnd;
                best = span;
            }
        });
        if (bestEnd < 0) {
            ++at;
            continue;
        }
        m_spans.push_back(best);
        at = qMax(at + 1, bestEnd);
    }
}

qsizetype CPersonalDetailsMasker::acceptMatch(QStringView text, qsizetype start, qsizetype end,
                                              const Needle& needle, Span& span) const
{
    // A number stands apart from other digits only; a name or a path must stand apart from
    // letters and digits where it begins or ends with one.
    if (needle.lastWord && end < text.size() &&
        (needle.digits ? isDigit(text.at(end)) : isWordChar(text.at(end))))
        return -1;
    switch (needle.kind) {
    case NeedleKind::Known: {
        const Known& known = m_known.at(needle.ref);
        span = Span{start, end - start, known.category, needle.ref};
        if (known.category == Category::Host)
            span.length += domainAfter(text, end);
        return span.start + span.length;
    }
    case NeedleKind::ProfileRoot:
        if (!profileSpan(text, end, needle.ref, span))
            return -1;
        return span.start + span.length;
    case NeedleKind::Label: {
        // "IMEI 2: ...": a number after the label, then the colon, equals sign or hash.
        qsizetype at = end;
        if (at + 1 < text.size() && text.at(at) == u' ' && isDigit(text.at(at + 1))) {
            at += 2;
            while (at < text.size() && at - end < 4 && isDigit(text.at(at)))
                ++at;
        }
        while (at < text.size() && text.at(at) == u' ')
            ++at;
        if (at >= text.size() ||
            (text.at(at) != u':' && text.at(at) != u'=' && text.at(at) != u'#'))
            return -1;
        ++at;
        while (at < text.size() && at - end < 8 && (text.at(at) == u' ' || text.at(at) == u'\t'))
            ++at;
        const qsizetype valueStart = at;
        bool digit = false;
        while (at < text.size() && at - valueStart < MaxLabelledValue) {
            const QChar c = text.at(at);
            if (c.isLetterOrNumber() && c.unicode() < 0x80) {
                digit = digit || isDigit(c);
                ++at;
            } else if ((c == u'-' || c == u'.' || c == u'_' || c == u':' || c == u'+') &&
                       at + 1 < text.size() && text.at(at + 1).isLetterOrNumber()) {
                ++at;
            } else {
                break;
            }
        }
        if (at - valueStart < MinLearntLength || !digit ||
            (at < text.size() && isWordChar(text.at(at))))
            return -1;
        span = Span{valueStart, at - valueStart, Category(labels[needle.ref].category), -1};
        return at;
    }
    }
    return -1;
}

bool CPersonalDetailsMasker::profileSpan(QStringView text, qsizetype start, int root,
                                         Span& span) const
{
    const qsizetype roots = qsizetype(std::size(profileRoots));
    const bool encoded = root >= roots;
    const bool blankEnds = profileRoots[encoded ? root - roots : root].blankEnds;
    qsizetype end = start;
    while (end < text.size() && !isPathEnd(text.at(end), blankEnds, encoded))
        ++end;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    if (end == start)
        return false;
    const QStringView segment = text.sliced(start, end - start);
    QString plain = segment.toString();
    if (encoded)
        plain = QUrl::fromPercentEncoding(plain.toUtf8());
    for (const char16_t* shared : sharedProfiles)
        if (QStringView(plain).compare(QStringView(shared), Qt::CaseInsensitive) == 0)
            return false;
    const bool own =
        plain.compare(m_identity.userName, Qt::CaseInsensitive) == 0 || isUsersShortName(plain);
    span = Span{start, end - start, own ? Category::User : Category::OtherUser, -1};
    return true;
}

bool CPersonalDetailsMasker::isUsersShortName(QStringView segment) const
{
    // The short form of a long folder name: up to six of its first characters, '~', a digit.
    const qsizetype tilde = segment.indexOf(u'~');
    if (tilde < 1 || tilde > 6 || segment.size() != tilde + 2 || !digitAt(segment, tilde + 1))
        return false;
    QString name = m_identity.userName;
    name.remove(u' ');
    return name.size() > tilde && name.startsWith(segment.first(tilde), Qt::CaseInsensitive);
}

std::uint64_t CPersonalDetailsMasker::valueKey(Category category, QStringView value)
{
    // FNV-1a over the value's normal form, then mixed: the placeholder of a value is found by
    // this number alone, without keeping a copy of the value. Two values would have to share
    // 64 bits to share a placeholder; both would still be hidden.
    std::uint64_t hash = 0xCBF29CE484222325ull ^ (std::uint64_t(category) << 56);
    const auto feed = [&hash](char16_t c) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    };
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = CLiteralIndex::fold(value.at(i).unicode());
        // "35 693803 564380 9" and "356938035643809" are one phone, "+49 170 1234567" and
        // "+491701234567" one number, "mira%40example.com" and "mira@example.com" one address.
        if (category == Category::Serial && (c == u' ' || c == u'-'))
            continue;
        if (category == Category::PhoneNumber &&
            (c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'.' || c == u'/'))
            continue;
        if (category == Category::Email && c == u'%' && i + 2 < size && value.at(i + 1) == u'4' &&
            value.at(i + 2) == u'0') {
            feed(u'@');
            i += 2;
            continue;
        }
        feed(c);
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

QString CPersonalDetailsMasker::placeholderFor(Category category, QStringView value)
{
    static const char* const labelTexts[] = {"user",       "home",   "host",       "group",
                                             "other user", "serial", "subscriber", "phone number",
                                             "name",       "e-mail", "MAC",        "IP"};
    static_assert(std::size(labelTexts) == CategoryCount,
                  "one label and one count for each category");
    // One of a kind: the report has one user, one home folder, one machine, one group.
    const bool single = category == Category::User || category == Category::Home ||
                        category == Category::Host || category == Category::Group;
    const std::uint64_t key = valueKey(category, single ? QStringView() : value);
    const auto next = std::int32_t(m_order.size());
    const std::int32_t known = m_placeholderNumbers.findOrInsert(key, next);
    if (known != next)
        return m_order.at(known);
    const QLatin1String label(labelTexts[int(category)]);
    QString placeholder;
    placeholder.reserve(label.size() + 14);
    placeholder += u'[';
    placeholder += label;
    if (!single) {
        placeholder += u' ';
        placeholder += QString::number(++m_counts[int(category)]);
    }
    placeholder += u']';
    m_order.append(placeholder);
    return placeholder;
}
