/*
 * Flattens a log tree into one list of row records and serves it as a two-level item model.
 * setRoot() builds the list and the table of page starts, and the other methods turn a page and
 * row into a position in that list, or back. An index carries its page in the internal id: 0 marks
 * a page itself, and a row holds its page's number plus 1. Searches walk the flat list directly,
 * without going through indexes.
 */
#include "ui/views/clogitemmodel.h"

#include "log/clogitem.h"
#include "ui/views/ctextmatcher.h"

#include <algorithm>

namespace {

// How many rows ahead a search asks for the nodes, and half as far for their texts.
constexpr qsizetype PrefetchDistance = 8;

// The value cell's accessible text: enough of a long value for a listener, not megabytes.
constexpr qsizetype AccessibleValueLength = 4096;

} // namespace

CLogItemModel::CLogItemModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void CLogItemModel::setRoot(const CLogItem* root)
{
    beginResetModel();
    m_root = root;
    m_pages.clear();
    m_pageStarts.clear();
    m_rows.clear();
    if (root) {
        struct Level
        {
            const CLogItem* node;
            qsizetype next;
            int depth;
        };
        // A stack of its own: a deep log must not exhaust the call stack.
        QList<Level> stack;
        for (qsizetype p = 0; p < root->childCount(); ++p) {
            const CLogItem* page = root->childAt(p);
            m_pages.append(page);
            // Noted before the page's first row is added, so a page without rows gets the same
            // start as the page after it.
            m_pageStarts.append(m_rows.size());
            stack.append(Level{page, 0, 0});
            while (!stack.isEmpty()) {
                // This reference is good only until the stack changes: appending a child may move
                // the levels in memory. That is why next is advanced and depth copied before the
                // append, and level is not touched after it.
                Level& level = stack.last();
                if (level.next >= level.node->childCount()) {
                    stack.removeLast();
                    continue;
                }
                const CLogItem* child = level.node->childAt(level.next++);
                const int depth = level.depth;
                // The two tests are independent. An item with a value and children gets two rows
                // at the same depth, the value row first; an item with neither gets no row.
                if (child->hasValue())
                    m_rows.append(Row{child, depth, false});
                if (child->childCount() > 0) {
                    m_rows.append(Row{child, depth, true});
                    stack.append(Level{child, 0, depth + 1});
                }
            }
        }
    }
    // The closing entry lets pageRowCount() subtract neighbours for the last page too. Starts of
    // 0, 5, 5, 9 mean three pages with 5, 0 and 4 rows; a null root leaves the single entry 0.
    m_pageStarts.append(m_rows.size());
    endResetModel();
}

QString CLogItemModel::pageTitle(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages.at(page)->name() : QString();
}

int CLogItemModel::pageRowCount(int page) const
{
    if (page < 0 || page >= m_pages.size())
        return 0;
    return static_cast<int>(m_pageStarts.at(page + 1) - m_pageStarts.at(page));
}

QModelIndex CLogItemModel::pageIndex(int page) const
{
    return page >= 0 && page < m_pages.size() ? createIndex(page, 0, quintptr(0)) : QModelIndex();
}

int CLogItemModel::pageOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // Undoes the numbering of index(): a row of page 2 carries the id 3 and gives back 2.
    return index.internalId() == 0 ? index.row() : static_cast<int>(index.internalId() - 1);
}

qsizetype CLogItemModel::firstEntry(int page) const
{
    // For a page without rows this is the first entry of the next page that has some, or
    // entryCount() if none follows.
    return page >= 0 && page < m_pages.size() ? m_pageStarts.at(page) : -1;
}

bool CLogItemModel::entryPosition(qsizetype entry, int* page, int* row) const
{
    if (entry < 0 || entry >= m_rows.size())
        return false;
    // The last page whose rows start at or before the entry; pages without rows share their
    // start with the next one, and upper_bound passes over them.
    const auto after = std::upper_bound(m_pageStarts.cbegin(), m_pageStarts.cend() - 1, entry);
    const qsizetype p = (after - m_pageStarts.cbegin()) - 1;
    if (page)
        *page = static_cast<int>(p);
    if (row)
        *row = static_cast<int>(entry - m_pageStarts.at(p));
    return true;
}

void CLogItemModel::prefetch(qsizetype entry) const
{
    if (entry >= 0 && entry < m_rows.size())
        __builtin_prefetch(m_rows.at(entry).item);
}

// Unlike prefetch(), this reads the node itself to learn where its texts lie. It is therefore
// called for nodes that prefetch() asked for several rows earlier; otherwise it would wait on the
// very memory it is meant to hide.
void CLogItemModel::prefetchTexts(qsizetype entry) const
{
    if (entry < 0 || entry >= m_rows.size())
        return;
    const CLogItem* item = m_rows.at(entry).item;
    __builtin_prefetch(item->nameView().data());
    __builtin_prefetch(item->isLatin1Value() ? static_cast<const void*>(item->latin1Value().data())
                                      : static_cast<const void*>(item->utf16Value().data()));
}

// The entry must be in range, which findEntry() sees to. A section matches by its name alone, so a
// hit in the value of an item with two rows is reported for the value row and not a second time
// for the section.
bool CLogItemModel::entryHolds(qsizetype entry, const CTextMatcher& matcher) const
{
    const Row& row = m_rows.at(entry);
    const CLogItem* item = row.item;
    if (matcher.foundIn(item->nameView()))
        return true;
    if (row.section)
        return false;
    return item->isLatin1Value() ? matcher.foundIn(item->latin1Value())
                                 : matcher.foundIn(item->utf16Value());
}

qsizetype CLogItemModel::findEntry(const QString& text, qsizetype from, bool forward) const
{
    if (text.isEmpty() || from < 0 || from >= m_rows.size())
        return -1;
    const CTextMatcher matcher(text);
    const qsizetype step = forward ? 1 : -1;
    const qsizetype end = forward ? m_rows.size() : -1;
    // The start row itself is tested, and the search stops at the end of the list without wrapping
    // round; a caller that wants the next hit starts one further on. Prefetches past either end
    // are dropped by their own range checks.
    for (qsizetype entry = from; entry != end; entry += step) {
        // The nodes lie all over the heap: asking for them a little ahead keeps the search
        // from waiting on memory at every row.
        prefetch(entry + 2 * PrefetchDistance * step);
        prefetchTexts(entry + PrefetchDistance * step);
        if (entryHolds(entry, matcher))
            return entry;
    }
    return -1;
}

const CLogItem* CLogItemModel::entryItem(qsizetype entry) const
{
    return entry >= 0 && entry < m_rows.size() ? m_rows.at(entry).item : nullptr;
}

bool CLogItemModel::isSectionEntry(qsizetype entry) const
{
    return entry >= 0 && entry < m_rows.size() && m_rows.at(entry).section;
}

int CLogItemModel::entryIndent(qsizetype entry) const
{
    return entry >= 0 && entry < m_rows.size() ? m_rows.at(entry).depth * IndentStep : 0;
}

qsizetype CLogItemModel::entryOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return -1;
    const qsizetype page = qsizetype(index.internalId() - 1);
    // An index kept from an earlier, larger tree may point past the present rows; it yields -1
    // instead of reading beyond the list.
    if (page >= m_pages.size() || index.row() >= pageRowCount(int(page)))
        return -1;
    return m_pageStarts.at(page) + index.row();
}

QModelIndex CLogItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column > ValueColumn)
        return {};
    if (!parent.isValid())
        return row < m_pages.size() && column == 0 ? createIndex(row, 0, quintptr(0))
                                                   : QModelIndex();
    // Only pages have children, so a parent that is itself a row gives an invalid index.
    if (parent.model() != this || parent.internalId() != 0 || row >= pageRowCount(parent.row()))
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex CLogItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int CLogItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return pageCount();
    return parent.internalId() == 0 ? pageRowCount(parent.row()) : 0;
}

int CLogItemModel::columnCount(const QModelIndex& parent) const
{
    // Pages have one column of their own; their rows have a name and a value.
    return parent.isValid() ? 2 : 1;
}

QVariant CLogItemModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.internalId() == 0) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return pageTitle(index.row());
        return {};
    }
    const qsizetype entry = entryOf(index);
    if (entry < 0)
        return {};
    const Row& row = m_rows.at(entry);
    const bool name = index.column() == NameColumn;
    switch (role) {
    case Qt::DisplayRole:
        if (name)
            return row.item->name().left(ShownLength);
        return row.section ? QString() : row.item->firstValueLine(ShownLength);
    case Qt::AccessibleTextRole:
        if (name)
            return row.item->name();
        return row.section ? QString() : row.item->value().left(AccessibleValueLength);
    case FullValueRole:
        return row.section ? QString() : row.item->value();
    case IndentRole:
        return row.depth * IndentStep;
    case SectionRole:
        return row.section;
    // The answer does not depend on the column, so the delegate can ask with the name's index.
    // Only the flag is wanted here; the line itself is dropped.
    case ValueCutRole: {
        bool cut = false;
        if (!row.section)
            row.item->firstValueLine(ShownLength, &cut);
        return cut;
    }
    default:
        return {};
    }
}

Qt::ItemFlags CLogItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Pages cannot be selected, so a selection made through the view holds rows only.
    return index.internalId() == 0 ? Qt::ItemIsEnabled
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
