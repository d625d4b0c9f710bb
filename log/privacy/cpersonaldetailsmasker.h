#pragma once

#include "log/privacy/cliteralindex.h"
#include "log/privacy/cvaluetable.h"
#include "log/privacy/detailpatterns.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class CLogItem;

/** Hides the personal details in the texts of one report: the user's name and home folder
 *  (also inside paths), other users' profile folders, the machine's name, serial numbers and
 *  IMEIs, ICCIDs and phone identifiers, phone numbers, e-mail, MAC and IP addresses, and the
 *  values of the items that are personal as a whole (and those values wherever else they
 *  appear). Every detail becomes a placeholder ("[user]", "[serial 1]", "[IP 2]") that stays
 *  the same for the same value as long as the masker lives, so one masker serves one report.
 *
 *  Each spelling it knows is one row of a table in the .cpp: the names of personal items, the
 *  spellings of a known value (with either separator, URL-encoded), the labels before a
 *  serial number in a text, the profile folders; the shapes of addresses and numbers are rows
 *  in detailpatterns.cpp. Masking a text costs time in proportion to its length, whatever
 *  the number of learnt values: they are found through one index (CLiteralIndex).
 *
 *  Plain value object for one thread; it keeps no pointer to what it masked. */
class CPersonalDetailsMasker
{
public:
    /** Who made the report, and on which machine. */
    struct Identity
    {
        QString userName;
        QString homeFolder;
        QStringList hostNames;
    };

    /** The user, home folder and machine names of this process. */
    static Identity systemIdentity();

    explicit CPersonalDetailsMasker(const Identity& identity = systemIdentity());

    /** Learns the values of the tree's items that are personal as a whole (a serial number,
     *  an owner's name), so that they are hidden wherever else they appear, under the same
     *  placeholder. A name that is also the value of an item describing the phone (its model,
     *  its maker) names nobody and is not learnt: "Model: T-900" stays when the phone is called
     *  "T-900". Walks the tree without recursion. */
    void learnFrom(const CLogItem* root);

    /** The text of an item's value as the report shows it: the placeholder of the whole
     *  value when the item is personal (the phone log's serial number, IMEI, IMSI, phone
     *  number, owner and phone names; the PC log's primary user group, HOMEPATH, user name and
     *  host name), else the
     *  value with its details hidden. In an item whose name says "version" no dotted quad is
     *  taken for an address. */
    QString maskValue(const QString& itemName, const QString& value);
    /** The text with its personal details hidden. */
    QString mask(const QString& text);

    /** The placeholders given so far, in the order of their first use. */
    QStringList placeholders() const { return m_order; }

private:
    enum class Category
    {
        User,
        Home,
        Host,
        Group,
        OtherUser,
        Serial,
        Subscriber,
        PhoneNumber,
        Name,
        Email,
        Mac,
        Ip,
    };

    /** A value hidden wherever it appears: the identity's names and the learnt values, each
     *  in every spelling of the spelling tables. */
    struct Known
    {
        QString text;
        Category category;
        /** The value this is a spelling of, which names its placeholder. */
        QString value;
        /** The placeholder, once given. */
        QString placeholder;
    };

    /** What a text of the literal index stands for. */
    enum class NeedleKind : quint8
    {
        Known,
        ProfileRoot,
        Label,
    };

    struct Needle
    {
        int ref; // the index of the known value, profile root or label
        NeedleKind kind;
        bool digits;    // all digits: stands apart from other digits only
        bool firstWord; // begins with a letter or digit, so it must begin a word
        bool lastWord;  // ends with one, so it must end a word
    };

    struct Span
    {
        qsizetype start;
        qsizetype length;
        Category category;
        /** The known value found there (-1: a detail of its own). */
        int known = -1;
    };

    /** What the item \a name is: personal as a whole (its category's number), describing the
     *  phone (DescribingItem) or neither (PlainItem). */
    int itemKind(const QString& name) const;
    static constexpr int PlainItem = -1;
    static constexpr int DescribingItem = -2;
    /** Whether the item \a name is personal as a whole, and as what. */
    bool personalItem(const QString& name, Category* category) const;
    bool isFallbackText(const QString& value) const;

    QString maskText(const QString& text, bool versionText);

    static Needle needleFor(const QString& text, NeedleKind kind, int ref);
    void addFixedNeedle(const QString& text, NeedleKind kind, int ref);
    void findLiterals(QStringView text);
    /** The end of the match of \a needle from \a start to \a end when it holds there (a label
     *  also needs its value after it), else -1; \a span is what it hides. */
    qsizetype acceptMatch(QStringView text, qsizetype start, qsizetype end, const Needle& needle,
                          Span& span) const;
    bool profileSpan(QStringView text, qsizetype start, int root, Span& span) const;
    bool isUsersShortName(QStringView segment) const;
    /** The number that stands for \a value of \a category: the same for all its spellings. */
    static std::uint64_t valueKey(Category category, QStringView value);
    QString placeholderFor(Category category, QStringView value);
    /** Hides \a text as \a category from now on, in every spelling or as written only. */
    void addKnown(const QString& text, Category category, bool allSpellings = true);

    Identity m_identity;
    // The PC log's labels and fallback texts in the language of the log, looked up once.
    QString m_groupLabel;
    QString m_homePathLabel;
    QString m_userNameLabel;
    QString m_hostNameLabel;
    QStringList m_fallbackTexts;
    qsizetype m_longestFallback = 0;
    QList<Known> m_known;
    // Every known value, profile folder and label, by the number of its needle.
    std::vector<Needle> m_needles;
    CLiteralIndex m_index;
    // What the item names seen so far are.
    mutable QHash<QString, int> m_itemKinds;
    mutable QString m_lastItemName;
    mutable int m_lastItemKind = PlainItem;
    // Short texts masked before, and how; forgotten whenever a value is learnt.
    QHash<QString, QString> m_maskedTexts;
    // Reused from text to text, so that a report of many short texts allocates little.
    std::vector<Span> m_spans;
    std::vector<DetailPatterns::Match> m_matches;
    // The placeholders given (m_order) by the key of their value, and how many of each
    // category.
    static constexpr std::size_t CategoryCount = std::size_t(Category::Ip) + 1;
    CValueTable m_placeholderNumbers;
    int m_counts[CategoryCount] = {};
    QStringList m_order;
};
