/*
 * Answers questions about one table cell by asking the table each time, with only the table, row
 * and column stored here. Calls that read row data check isValid() first, since the table may be
 * destroyed or its rows may become fewer while the cell is still held. The cell is a leaf: it has
 * no children, and its parent is the table's own accessible interface.
 */
#include "ui/views/clogitemcellaccessible.h"

#include "ui/views/clogitemviewtable.h"

#include <QWidget>
#include <QWindow>

CLogItemCellAccessible::CLogItemCellAccessible(CLogItemViewTable* table, int row, int column)
    : m_table(table)
    , m_row(row)
    , m_column(column)
{
}

bool CLogItemCellAccessible::isValid() const
{
    // The guarded pointer turns null when the table is destroyed. With 5 rows, row 4 is the last
    // valid one.
    return m_table && m_row >= 0 && m_row < m_table->rowCount();
}

QObject* CLogItemCellAccessible::object() const
{
    // No QObject stands for a single cell, so window() and parent() are answered through the
    // table.
    return nullptr;
}

QWindow* CLogItemCellAccessible::window() const
{
    // Only the top-level widget is sure to have the window handle, hence window() first; the
    // handle is null until a native window exists.
    return m_table ? m_table->window()->windowHandle() : nullptr;
}

QAccessibleInterface* CLogItemCellAccessible::parent() const
{
    return m_table ? QAccessible::queryAccessibleInterface(m_table.data()) : nullptr;
}

QAccessibleInterface* CLogItemCellAccessible::child(int) const
{
    return nullptr;
}

int CLogItemCellAccessible::childCount() const
{
    return 0;
}

int CLogItemCellAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QAccessibleInterface* CLogItemCellAccessible::childAt(int, int) const
{
    return nullptr;
}

QString CLogItemCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return QString();
    switch (t) {
    case QAccessible::Name:
        // The value is read from the model's accessible text role, which may differ from the text
        // displayed.
        return m_column == 0 ? m_table->rowName(m_row)
                             : m_table->rowIndex(m_row, 1).data(Qt::AccessibleTextRole).toString();
    case QAccessible::Description:
        if (m_column == 0 && m_table->isSectionRow(m_row))
            return CLogItemViewTable::tr("Section");
        if (m_column == 1 && m_table->hasButton(m_row))
            return CLogItemViewTable::tr("Press Enter to view the whole value");
        return QString();
    default:
        return QString();
    }
}

// Text offered from outside is ignored: through this interface a cell can only be read.
void CLogItemCellAccessible::setText(QAccessible::Text, const QString&)
{
}

QRect CLogItemCellAccessible::rect() const
{
    if (!isValid())
        return QRect();
    // Mapping the corner turns viewport coordinates into the screen coordinates that accessibility
    // expects; the size carries over.
    const QRect local = m_column == 0 ? m_table->rowNameRect(m_row) : m_table->rowValueRect(m_row);
    return QRect(m_table->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role CLogItemCellAccessible::role() const
{
    return QAccessible::Cell;
}

QAccessible::State CLogItemCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Only the row is compared, so both cells of a row report the same. Focus follows the current
    // row and selection the marked row, so the two can differ.
    state.focused = m_table->hasFocus() && m_table->currentRow() == m_row;
    const QRect shown = m_table->rowRect(m_row);
    // A row scrolled out of view is offscreen, not invisible; one that shows in part counts as on
    // screen.
    state.offscreen = !shown.intersects(m_table->viewport()->rect());
    state.invisible = !m_table->isVisible();
    return state;
}

void* CLogItemCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool CLogItemCellAccessible::isSelected() const
{
    return isValid() && m_table->markedRow() == m_row;
}

QList<QAccessibleInterface*> CLogItemCellAccessible::columnHeaderCells() const
{
    return {};
}

QList<QAccessibleInterface*> CLogItemCellAccessible::rowHeaderCells() const
{
    return {};
}

int CLogItemCellAccessible::columnIndex() const
{
    return m_column;
}

int CLogItemCellAccessible::rowIndex() const
{
    return m_row;
}

int CLogItemCellAccessible::columnExtent() const
{
    return 1;
}

int CLogItemCellAccessible::rowExtent() const
{
    return 1;
}

QAccessibleInterface* CLogItemCellAccessible::table() const
{
    return parent();
}
