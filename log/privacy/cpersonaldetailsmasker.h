#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class CLogItem;

/** Hides the personal details in the texts of one report: the user's name and home folder
 *  (also inside paths), other users' profile folders, the machine's name, serial numbers and
 *  IMEIs, e-mail, MAC and IP addresses, and the values of the items that are personal as a
 *  whole. Every detail becomes a placeholder ("[user]", "[serial 1]", "[IP 2]") that stays the
 *  same for the same value as long as the masker lives, so one masker serves one report.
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
     *  placeholder. Walks the tree without recursion. */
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

    struct Known
    {
        QString text;
        Category category;
    };

    struct Span
    {
        qsizetype start;
        qsizetype length;
        Category category;
    };

    /** Whether the item \a name is personal as a whole, and as what. */
    bool personalItem(const QString& name, Category* category) const;
    bool isFallbackText(const QString& value) const;

    QString maskText(const QString& text, bool versionText);
    /** A text searched for in any letter case: a known value (its index) or, with -1, the
     *  folder that holds the users' profiles. */
    struct Needle
    {
        QString text;
        int known;
    };

    void prepareNeedles();
    void findLiterals(QStringView text, QList<Span>& spans);
    void addKnownSpan(QStringView text, qsizetype at, const Known& known, QList<Span>& spans) const;
    void addProfileSpan(QStringView text, qsizetype start, bool blankEnds,
                        QList<Span>& spans) const;
    bool isUsersShortName(QStringView segment) const;
    QString placeholderFor(Category category, QStringView value);
    void addKnown(const QString& text, Category category);

    Identity m_identity;
    // The PC log's labels and fallback texts in the language of the log, looked up once.
    QString m_groupLabel;
    QString m_homePathLabel;
    QString m_userNameLabel;
    QString m_hostNameLabel;
    QStringList m_fallbackTexts;
    QList<Known> m_known;
    QList<Needle> m_needles;
    // Which characters may begin a needle, in any letter case.
    std::vector<bool> m_firsts;
    bool m_needlesDirty = true;
    // Placeholder by category and the value's folded text.
    QHash<QString, QString> m_placeholders;
    QHash<int, int> m_counts;
    QStringList m_order;
};
