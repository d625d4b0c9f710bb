/*
 * Declares a cell that serves two Qt accessibility interfaces from one object: the general one for
 * text, place and state, and the table cell one for position and selection. Qt reaches the second
 * through interface_cast(), so both describe the same stored row and column.
 */
#pragma once

#include <QAccessible>
#include <QPointer>

class CLogItemViewTable;

/** One cell of a page of log rows for assistive technology: a row's name (column 0) or its
 *  value (column 1). Made and kept by CLogItemViewAccessible; main thread only. */
class CLogItemCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CLogItemCellAccessible(CLogItemViewTable* table, int row, int column);

    /* The row count is read anew at each call, so the answer can change during the cell's life. */
    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

private:
    /* Does not own the table and turns null when the table is destroyed. */
    QPointer<CLogItemViewTable> m_table;
    /* Fixed at construction: when rows change, the cell stands for whichever row has this number
       now. */
    int m_row;
    int m_column;
};
