/*
 * Presents a log row table to assistive technology as a grid of two columns, names and values. Qt
 * reaches it through an installed factory, then asks for cells by child number, by row and column,
 * or by screen point, and all three ways end in cellAt(). That method makes a cell on first
 * request and keeps its registry id, so later requests return the same object. Row counts and
 * selection are read from the table each time, while the cached cells must be dropped when another
 * page is shown.
 */
#include "ui/views/clogitemviewaccessible.h"

#include "ui/views/clogitemcellaccessible.h"
#include "ui/views/clogitemviewtable.h"

#include <QItemSelectionModel>

#include <mutex>

namespace {

// The cast relies on the exact class name matching. Returning null for other objects lets Qt go on
// to its other factories.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CLogItemViewTable") && object && object->isWidgetType())
        return new CLogItemViewAccessible(static_cast<CLogItemViewTable*>(object));
    return nullptr;
}

} // namespace

CLogItemViewAccessible::CLogItemViewAccessible(CLogItemViewTable* table)
    : QAccessibleWidget(table, QAccessible::Table)
{
}

CLogItemViewAccessible::~CLogItemViewAccessible()
{
    // The cells belong to Qt's registry, not to this object, so they must be removed there
    // explicitly.
    forgetCells();
}

void CLogItemViewAccessible::install()
{
    static std::once_flag once;
    // Each table's constructor calls install(), so the flag keeps the registration to a single
    // one.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

CLogItemViewTable* CLogItemViewAccessible::table() const
{
    return static_cast<CLogItemViewTable*>(widget());
}

void CLogItemViewAccessible::forgetCells()
{
    // Deleting by id also destroys the cell object, so a cell pointer handed out earlier must not
    // be used after this.
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

void* CLogItemViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed before the pointer becomes void*: the table interface is a second base
    // class, and its address differs from that of this object.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role CLogItemViewAccessible::role() const
{
    return QAccessible::Table;
}

int CLogItemViewAccessible::childCount() const
{
    return rowCount() * columnCount();
}

QAccessibleInterface* CLogItemViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Undoes childIndex(): child 5 is row 2, column 1, and 2 * 2 + 1 gives 5 again. With no rows
    // the check above has already returned, as childCount() is 0.
    return cellAt(index / columnCount(), index % columnCount());
}

int CLogItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QAccessibleTableCellInterface* cell =
        child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    // Objects that are not table cells, and cells of another table, have no number here.
    if (!cell || child->parent() != this)
        return -1;
    return childIndex(cell->rowIndex(), cell->columnIndex());
}

QAccessibleInterface* CLogItemViewAccessible::childAt(int x, int y) const
{
    CLogItemViewTable* view = table();
    // Qt passes screen coordinates, while rowAt() and bandLeft() work in the viewport's.
    const QPoint pos = view->viewport()->mapFromGlobal(QPoint(x, y));
    const int row = view->rowAt(pos);
    if (row < 0)
        return nullptr;
    return cellAt(row, pos.x() < view->bandLeft() ? 0 : 1);
}

QAccessibleInterface* CLogItemViewAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface* CLogItemViewAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface* CLogItemViewAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    // The child number doubles as the cache key. It is unique per cell because the column is 0 or
    // 1.
    const int key = childIndex(row, column);
    const auto known = m_cells.constFind(key);
    if (known != m_cells.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto* cell = new CLogItemCellAccessible(table(), row, column);
    // Registering hands the cell to Qt's registry; the id kept here is what finds it again and
    // what forgetCells() deletes it by.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int CLogItemViewAccessible::selectedCellCount() const
{
    // Either 2 or 0, since at most one row is marked.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> CLogItemViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

QString CLogItemViewAccessible::columnDescription(int column) const
{
    return column == 0 ? CLogItemViewTable::tr("Name") : CLogItemViewTable::tr("Value");
}

QString CLogItemViewAccessible::rowDescription(int) const
{
    return QString();
}

int CLogItemViewAccessible::selectedColumnCount() const
{
    // The mark covers whole rows, so no column counts as selected.
    return 0;
}

int CLogItemViewAccessible::selectedRowCount() const
{
    return table()->markedRow() >= 0 ? 1 : 0;
}

int CLogItemViewAccessible::columnCount() const
{
    return 2;
}

int CLogItemViewAccessible::rowCount() const
{
    return table()->rowCount();
}

QList<int> CLogItemViewAccessible::selectedColumns() const
{
    return {};
}

QList<int> CLogItemViewAccessible::selectedRows() const
{
    const int row = table()->markedRow();
    return row >= 0 ? QList<int>{row} : QList<int>();
}

bool CLogItemViewAccessible::isColumnSelected(int) const
{
    return false;
}

bool CLogItemViewAccessible::isRowSelected(int row) const
{
    // The first test matters because markedRow() gives -1 for no mark, which a row of -1 would
    // otherwise match.
    return row >= 0 && row == table()->markedRow();
}

bool CLogItemViewAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Replaces an earlier mark rather than adding to it.
    table()->setMarkedRow(row);
    return true;
}

bool CLogItemViewAccessible::selectColumn(int)
{
    return false;
}

bool CLogItemViewAccessible::unselectRow(int row)
{
    // Refusing other rows keeps a request for an unmarked row from clearing the mark elsewhere.
    if (!isRowSelected(row))
        return false;
    table()->setMarkedRow(-1);
    return true;
}

bool CLogItemViewAccessible::unselectColumn(int)
{
    return false;
}

// Reached through the table interface when setPage() announces a model reset.
void CLogItemViewAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // The page shown changed: the cells stand for other rows now.
    forgetCells();
}
