#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CLogItemViewTable;

/** What assistive technology sees of a page of log rows: a table of two columns, the names
 *  and the values, one row per row of the page; the marked row is the selected one and, with
 *  the keyboard focus, the focused one. Cells are made as they are asked for and kept until
 *  the page shown changes. Main thread only; made by the accessibility factory that install()
 *  puts in place, owned by Qt's accessibility registry. */
class CLogItemViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CLogItemViewAccessible(CLogItemViewTable* table);
    ~CLogItemViewAccessible() override;

    /** Makes Qt ask this class for every log row table; once per program. */
    static void install();
    /** The child number of the cell at \a row and \a column. */
    static int childIndex(int row, int column) { return row * 2 + column; }

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    CLogItemViewTable* table() const;
    void forgetCells();

    mutable QHash<int, QAccessible::Id> m_cells;
};
