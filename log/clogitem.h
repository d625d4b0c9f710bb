#pragma once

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
    bool isLatin1Value() const { return m_latin1; }
    QStringView utf16Value() const
    {
        return m_latin1 ? QStringView()
                        : QStringView(reinterpret_cast<const char16_t*>(m_valueData.get()),
                                      qsizetype(m_valueSize));
    }
    QLatin1StringView latin1Value() const
    {
        return m_latin1 ? QLatin1StringView(m_valueData.get(), qsizetype(m_valueSize))
                        : QLatin1StringView();
    }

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
    // The value's characters in one block without a string's header: UTF-16, or, for a long
    // value whose characters all fit in Latin-1, one byte each. A large log is mostly such
    // values, and a node of it costs little more than its text.
    std::unique_ptr<char[]> m_valueData;
    quint32 m_valueSize = 0;
    bool m_hasValue = false;
    bool m_latin1 = false;
    // An empty value comes back empty, a null one null.
    bool m_nullValue = true;
    // Only nodes with children pay for the list and, once there are many, for the index of
    // the last child of each name.
    struct Children
    {
        QList<CLogItem*> list;
        std::unique_ptr<QHash<QString, CLogItem*>> lastByName;
    };
    std::unique_ptr<Children> m_children;
};
