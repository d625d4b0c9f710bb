#pragma once

#include "log/privacy/cliteralindex.h"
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
     *  number, owner and phone names; the PC log's primary user group and HOMEPATH), else the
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

    /** Whether the item \a name is personal as a whole, and as what. */
    bool personalItem(const QString& name, Category* category) const;
    bool isFallbackText(const QString& value) const;

    QString maskText(const QString& text, bool versionText);

    void prepareIndex();
    void addNeedle(const QString& text, NeedleKind kind, int ref);
    void findLiterals(QStringView text);
    /** The end of the match of \a needle from \a start to \a end when it holds there (a label
     *  also needs its value after it), else -1; \a span is what it hides. */
    qsizetype acceptMatch(QStringView text, qsizetype start, qsizetype end, const Needle& needle,
                          Span& span) const;
    bool profileSpan(QStringView text, qsizetype start, int root, Span& span) const;
    bool isUsersShortName(QStringView segment) const;
    QString placeholderFor(Category category, QStringView value);
    void addKnown(const QString& text, Category category);

    Identity m_identity;
    // The PC log's labels and fallback texts in the language of the log, looked up once.
    QString m_groupLabel;
    QString m_homePathLabel;
    QStringList m_fallbackTexts;
    QList<Known> m_known;
    // Every known value's case-folded text: one look-up tells a new value from one known.
    QHash<QString, int> m_knownIndex;
    std::vector<Needle> m_needles;
    CLiteralIndex m_index;
    bool m_indexDirty = true;
    // Reused from text to text, so that a report of many short texts allocates little.
    std::vector<Span> m_spans;
    std::vector<DetailPatterns::Match> m_matches;
    // Placeholder by category and the value's folded text.
    QHash<QString, QString> m_placeholders;
    QHash<int, int> m_counts;
    QStringList m_order;
};
