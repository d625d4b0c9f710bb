#include "log/privacy/cpersonaldetailsmasker.h"

#include "log/clogitem.h"
#include "log/cprogressreporter.h"
#include "log/privacy/detailpatterns.h"

#include <QDir>
#include <QSysInfo>

#include <algorithm>

namespace {

// A name this short would hide every word it spells; paths still hide it.
constexpr qsizetype MinWordLength = 2;
// Learnt values shorter than this stay where else they appear; the item itself is hidden.
constexpr qsizetype MinLearntLength = 4;

struct PersonalName
{
    const char16_t* name;
    int category;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool boundedAt(QStringView text, qsizetype start, qsizetype length)
{
    return (start == 0 || !isWordChar(text.at(start - 1))) &&
           (start + length >= text.size() || !isWordChar(text.at(start + length)));
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool digitAt(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9';
}

bool isPathEnd(QChar c, bool blankEnds)
{
    return c == u'/' || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'"' ||
           c == u';' || c == u':' || c == u'*' || c == u'?' || c == u'<' || c == u'>' ||
           c == u'|' || c == u'\'' || (blankEnds && c == u' ');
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
    // The longest first: a home folder wins over the user name inside it.
    const QString home = QDir::cleanPath(identity.homeFolder);
    if (home.size() > 2) {
        addKnown(home, Category::Home);
        addKnown(QDir::toNativeSeparators(home), Category::Home);
        // A path may be written with either separator, whatever the system's own is.
        QString other = home;
        addKnown(other.replace(u'/', u'\\'), Category::Home);
        other = home;
        addKnown(other.replace(u'\\', u'/'), Category::Home);
    }
    for (const QString& host : identity.hostNames) {
        addKnown(host, Category::Host);
        // The machine's own name without its domain.
        addKnown(host.section(u'.', 0, 0), Category::Host);
    }
    addKnown(identity.userName, Category::User);
}

void CPersonalDetailsMasker::addKnown(const QString& text, Category category)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < MinWordLength)
        return;
    for (const Known& known : std::as_const(m_known))
        if (known.text.compare(trimmed, Qt::CaseInsensitive) == 0)
            return;
    m_known.append(Known{trimmed, category});
    m_needlesDirty = true;
}

bool CPersonalDetailsMasker::personalItem(const QString& name, Category* category) const
{
    // Items of the phone log that name the phone, its owner or the subscriber.
    static const PersonalName phoneItems[] = {
        {u"Serial number", int(Category::Serial)},
        {u"Serial", int(Category::Serial)},
        {u"Serial no", int(Category::Serial)},
        {u"IMEI", int(Category::Serial)},
        {u"ESN", int(Category::Serial)},
        {u"MEID", int(Category::Serial)},
        {u"IMSI", int(Category::Subscriber)},
        {u"Phone number", int(Category::PhoneNumber)},
        {u"Own number", int(Category::PhoneNumber)},
        {u"MSISDN", int(Category::PhoneNumber)},
        {u"Owner", int(Category::Name)},
        {u"Owner name", int(Category::Name)},
        {u"Phone name", int(Category::Name)},
        {u"Device name", int(Category::Name)},
        {u"Bluetooth name", int(Category::Name)},
        {u"Friendly name", int(Category::Name)},
    };
    for (const PersonalName& entry : phoneItems) {
        if (name.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0) {
            *category = Category(entry.category);
            return true;
        }
    }
    // Items of the PC log: the group can be the user's own or name the employer's domain; the
    // home path is the home folder without its drive, which no path rule sees.
    if (name == m_groupLabel) {
        *category = Category::Group;
        return true;
    }
    if (name == m_homePathLabel) {
        *category = Category::Home;
        return true;
    }
    // The Linux PC log names the user and the machine in items of their own.
    if (name == m_userNameLabel) {
        *category = Category::User;
        return true;
    }
    if (name == m_hostNameLabel) {
        *category = Category::Host;
        return true;
    }
    return false;
}

bool CPersonalDetailsMasker::isFallbackText(const QString& value) const
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() || m_fallbackTexts.contains(trimmed);
}

void CPersonalDetailsMasker::learnFrom(const CLogItem* root)
{
    if (!root)
        return;
    QList<const CLogItem*> pending{root};
    while (!pending.isEmpty()) {
        const CLogItem* node = pending.takeLast();
        Category category;
        if (node->hasValue() && personalItem(node->name(), &category) &&
            (category == Category::Serial || category == Category::Subscriber ||
             category == Category::PhoneNumber || category == Category::Name ||
             category == Category::User || category == Category::Host)) {
            const QString value = node->value().trimmed();
            if (value.size() >= MinLearntLength && !isFallbackText(value))
                addKnown(value, category);
        }
        const QList<CLogItem*> children = node->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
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
    return maskText(text, false);
}

QString CPersonalDetailsMasker::maskText(const QString& text, bool versionText)
{
    if (text.isEmpty())
        return text;
    QList<Span> spans;
    findLiterals(text, spans);
    const QList<DetailPatterns::Match> details = DetailPatterns::findDetails(text, versionText);
    for (const DetailPatterns::Match& match : details) {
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
        case DetailPatterns::Shape::LongNumber:
            category = Category::Serial;
            break;
        }
        spans.append(Span{match.start, match.length, category});
    }
    if (spans.isEmpty())
        return text;

    // The earliest detail wins, and of those starting together the longest: a home folder
    // over the user name in it, an e-mail address over the name before its '@'.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QString masked;
    masked.reserve(text.size());
    const QStringView view(text);
    qsizetype done = 0;
    for (const Span& span : std::as_const(spans)) {
        if (span.start < done)
            continue;
        masked += view.sliced(done, span.start - done);
        masked += placeholderFor(span.category, view.sliced(span.start, span.length));
        done = span.start + span.length;
    }
    masked += view.sliced(done);
    return masked;
}

namespace {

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

} // namespace

void CPersonalDetailsMasker::prepareNeedles()
{
    if (!m_needlesDirty)
        return;
    m_needles.clear();
    for (qsizetype i = 0; i < m_known.size(); ++i)
        m_needles.append(Needle{m_known.at(i).text, int(i)});
    for (const ProfileRoot& root : profileRoots)
        m_needles.append(Needle{QString::fromUtf16(root.root), -1});
    m_firsts.assign(0x10000, false);
    for (const Needle& needle : std::as_const(m_needles)) {
        const QChar first = needle.text.at(0);
        for (QChar c : {first, first.toLower(), first.toUpper(), first.toCaseFolded()})
            m_firsts[c.unicode()] = true;
    }
    m_needlesDirty = false;
}

void CPersonalDetailsMasker::findLiterals(QStringView text, QList<Span>& spans)
{
    prepareNeedles();
    // One pass over the text for all names and folders: a large document is read once, not
    // once for each of them.
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (!m_firsts[text.at(at).unicode()])
            continue;
        for (qsizetype n = 0; n < m_needles.size(); ++n) {
            const Needle& needle = m_needles.at(n);
            const qsizetype length = needle.text.size();
            if (size - at < length ||
                text.sliced(at, length).compare(needle.text, Qt::CaseInsensitive) != 0)
                continue;
            if (needle.known >= 0)
                addKnownSpan(text, at, m_known.at(needle.known), spans);
            else
                addProfileSpan(text, at + length, profileRoots[n - m_known.size()].blankEnds,
                               spans);
        }
    }
}

void CPersonalDetailsMasker::addKnownSpan(QStringView text, qsizetype at, const Known& known,
                                          QList<Span>& spans) const
{
    const qsizetype length = known.text.size();
    // A number stands apart from other digits only (it may be glued into a file name); a name
    // or a path must stand apart from letters and digits.
    const bool apart = isDigits(known.text) ? !digitAt(text, at - 1) && !digitAt(text, at + length)
                                            : boundedAt(text, at, length);
    if (apart)
        spans.append(Span{at, length, known.category});
}

void CPersonalDetailsMasker::addProfileSpan(QStringView text, qsizetype start, bool blankEnds,
                                            QList<Span>& spans) const
{
    qsizetype end = start;
    while (end < text.size() && !isPathEnd(text.at(end), blankEnds))
        ++end;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    if (end == start)
        return;
    const QStringView segment = text.sliced(start, end - start);
    for (const char16_t* shared : sharedProfiles)
        if (segment.compare(QStringView(shared), Qt::CaseInsensitive) == 0)
            return;
    const bool own =
        segment.compare(m_identity.userName, Qt::CaseInsensitive) == 0 || isUsersShortName(segment);
    spans.append(Span{start, end - start, own ? Category::User : Category::OtherUser});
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

QString CPersonalDetailsMasker::placeholderFor(Category category, QStringView value)
{
    static const char* const labels[] = {"user",       "home",   "host",       "group",
                                         "other user", "serial", "subscriber", "phone number",
                                         "name",       "e-mail", "MAC",        "IP"};
    // One of a kind: the report has one user, one home folder, one machine, one group.
    const bool single = category == Category::User || category == Category::Home ||
                        category == Category::Host || category == Category::Group;
    const QString label = QString::fromLatin1(labels[int(category)]);
    QString key = label + u':';
    if (!single) {
        QString folded = value.toString().toCaseFolded();
        // "35 693803 564380 9" and "356938035643809" are one phone.
        if (category == Category::Serial)
            folded.remove(u' ').remove(u'-');
        key += folded;
    }
    auto found = m_placeholders.constFind(key);
    if (found != m_placeholders.constEnd())
        return found.value();
    QString placeholder;
    if (single)
        placeholder = u'[' + label + u']';
    else
        placeholder = QStringLiteral("[%1 %2]").arg(label).arg(++m_counts[int(category)]);
    m_placeholders.insert(key, placeholder);
    m_order.append(placeholder);
    return placeholder;
}
