#pragma once

#include <QAbstractItemModel>
#include <QList>

class CLogItem;
class CTextMatcher;

/** The rows of an item tree as the item view shows them. The top level holds one entry per
 *  page (each child of the root); below a page stand its rows in reading order: an item's row,
 *  and for a node with children the row of its section followed by its contents one level
 *  deeper. Column 0 of a row is its name, column 1 its value.
 *
 *  All rows of all pages are numbered in one sequence (the entries a search goes through);
 *  one small record per row is all the model keeps, names and values are read from the tree
 *  when asked for. Main thread only; the tree is not owned and must not change while the model
 *  shows it (setRoot() again after a change). */
class CLogItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn = 0,
        ValueColumn = 1
    };
    enum Role
    {
        /** The whole value, all its lines (QString); empty for a section. */
        FullValueRole = Qt::UserRole + 1,
        /** The pixels the row's name stands right of its level's start (int). */
        IndentRole,
        /** Whether the row is a section's (bool). */
        SectionRole,
        /** Whether the shown value leaves something out: further lines, or a line longer
         *  than any view can show (bool). */
        ValueCutRole
    };
    /** Pixels of indent per level of sections. */
    static constexpr int IndentStep = 15;
    /** The most characters of a name or a value line that a row shows. */
    static constexpr qsizetype ShownLength = 2048;

    explicit CLogItemModel(QObject* parent = nullptr);

    /** Shows the tree below \a root (null: nothing). */
    void setRoot(const CLogItem* root);

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QString pageTitle(int page) const;
    /** The number of rows of \a page. */
    int pageRowCount(int page) const;
    QModelIndex pageIndex(int page) const;
    /** The page of \a index: its own number for a page, its page's for a row; -1 if invalid. */
    int pageOf(const QModelIndex& index) const;

    /** The rows of all pages, page after page. */
    qsizetype entryCount() const { return m_rows.size(); }
    /** The first entry of \a page. */
    qsizetype firstEntry(int page) const;
    /** The page and the row within it of \a entry; false for no such entry. */
    bool entryPosition(qsizetype entry, int* page, int* row) const;
    /** The first entry at or after \a from (\a forward) or at or before it whose name or value
     *  holds \a text, letter case aside; -1 when there is none. */
    qsizetype findEntry(const QString& text, qsizetype from, bool forward) const;

    /** The node of \a entry. */
    const CLogItem* entryItem(qsizetype entry) const;
    bool isSectionEntry(qsizetype entry) const;
    int entryIndent(qsizetype entry) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        const CLogItem* item;
        int depth;
        bool section;
    };

    /** The entry of a row index, -1 for a page or an invalid index. */
    qsizetype entryOf(const QModelIndex& index) const;
    bool entryHolds(qsizetype entry, const CTextMatcher& matcher) const;
    void prefetch(qsizetype entry) const;
    void prefetchTexts(qsizetype entry) const;

    const CLogItem* m_root = nullptr;
    QList<const CLogItem*> m_pages;
    // Where each page's rows begin in m_rows, with the end of the last page appended.
    QList<qsizetype> m_pageStarts;
    QList<Row> m_rows;
};
