#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/** A node of a log's item tree: a section (name only) or an item (name and value). A node owns
 *  its children; an item may have children too, and every reader copes with that. A tree may
 *  be as deep and as wide as its source makes it: destroying it and finding a section neither
 *  recurse on the depth nor scan all siblings. */
class CLogItem
{
public:
    /** The nameless root section. */
    CLogItem();
    /** A section. */
    explicit CLogItem(const QString& name);
    /** An item. */
    CLogItem(const QString& name, const QString& value);
    ~CLogItem();

    CLogItem(const CLogItem&) = delete;
    CLogItem& operator=(const CLogItem&) = delete;

    QString name() const { return m_name; }
    QString value() const;
    bool hasValue() const { return m_hasValue; }
    /** The children in insertion order; they stay owned by this node. */
    QList<CLogItem*> children() const;
    /** The number of children, and one of them: a walk over a large tree without copying
     *  each node's list. */
    qsizetype childCount() const { return m_children ? m_children->list.size() : 0; }
    const CLogItem* childAt(qsizetype index) const { return m_children->list.at(index); }

    /** The value up to its first line feed, at most \a maxLength characters of it; \a cut (may
     *  be null) tells whether anything was left out. Only that part is copied. */
    QString firstValueLine(qsizetype maxLength, bool* cut = nullptr) const;
    /** The name and the value as stored, for reading every row of a large tree without
     *  copies: the value is UTF-16 text, or Latin-1 bytes when isLatin1Value(). Valid while
     *  the node is not changed. */
    QStringView nameView() const { return m_name; }
    bool isLatin1Value() const { return !m_latin1Value.isNull(); }
    QStringView utf16Value() const { return m_value; }
    QLatin1StringView latin1Value() const { return QLatin1StringView(m_latin1Value); }

    /** Turns the node into an item with \a value. */
    void setValue(const QString& value);
    /** Turns the node into a section. */
    void clearValue();
    /** Appends \a child and takes ownership of it. */
    void appendChild(CLogItem* child);

    /** Returns the node the path leads to below this one, creating missing sections. Each step
     *  takes the last child of that exact name, sections and items alike. */
    CLogItem* findOrCreateSection(const QStringList& path);

private:
    CLogItem* lastChildNamed(const QString& name) const;
    void adopt(CLogItem* child);
    void storeValue(const QString& value);

    QString m_name;
    bool m_hasValue = false;
    QString m_value;
    // A long value whose characters all fit in Latin-1 is kept here instead, in half the
    // memory: a large log is mostly such values.
    QByteArray m_latin1Value;
    // Only nodes with children pay for the list and, once there are many, for the index of
    // the last child of each name.
    struct Children
    {
        QList<CLogItem*> list;
        std::unique_ptr<QHash<QString, CLogItem*>> lastByName;
    };
    std::unique_ptr<Children> m_children;
};
