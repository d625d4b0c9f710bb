#pragma once

#include <QList>
#include <QWidget>

class CResizableStringLabel;
class CTextDisplayButton;
class QGridLayout;
class QLabel;

/** One page of a log item view: rows of a name and its value, the values on a grey band. A
 *  value of several lines shows its first line and a button that asks for the whole text.
 *  One row at a time may be marked (found, or clicked); it stands on a coloured band. */
class CLogItemViewTable : public QWidget
{
    Q_OBJECT

public:
    explicit CLogItemViewTable(QWidget* parent);

    /** Fixes the height of every label, those made so far and those to come; -1: not fixed. */
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

    /** Appends a row: \a name and a colon, indented by \a indent pixels, and \a value. */
    void addRow(const QString& name, const QString& value, int indent);
    /** Appends the row of a section: its name and a colon, without a value. */
    void addSectionRow(const QString& name, int indent);

    /** The name column's smallest width. */
    void setNameColumnWidth(int width);

    /** The table's columns; the rows stand in blocks that share them. */
    QGridLayout* gridLayout() const { return m_grid; }
    /** Every name and value label, in the order they were made. */
    QList<CResizableStringLabel*> labels() const { return m_labels; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    /** The name of row \a row, without the colon. */
    QString rowName(int row) const;
    /** The whole value of row \a row, all its lines; empty for a section. */
    QString rowValue(int row) const;
    bool isSectionRow(int row) const;
    /** The name label of row \a row, or null. */
    CResizableStringLabel* rowNameLabel(int row) const;
    /** Where the name label of row \a row stands, in table coordinates; empty for no row. */
    QRect rowNameRect(int row) const;
    /** The row at \a pos (table coordinates), -1 when none is there. */
    int rowAt(const QPoint& pos) const;

    /** Marks row \a row (-1: none); the mark stands behind the row's labels. */
    void setMarkedRow(int row);
    int markedRow() const { return m_markedRow; }
    /** The band behind the marked row. */
    QWidget* markWidget() const { return m_mark; }

Q_SIGNALS:
    void displayLogDetailRequested(const QString& sText);
    /** The user pressed a mouse button over row \a nRow. */
    void rowPressed(int nRow);
    /** The user asked for the context menu of row \a nRow at \a GlobalPos. */
    void rowMenuRequested(int nRow, const QPoint& GlobalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        CResizableStringLabel* name;
        CResizableStringLabel* value;
        CTextDisplayButton* button;
        bool section;
    };

    void appendRow(const QString& name, const QString& value, int indent, bool section);
    /** The grid of the block that takes the next row, a new block when the last is full. */
    QGridLayout* blockForNextRow();
    /** Puts the mark over the marked row's place. */
    void placeMark();

    QGridLayout* m_grid;
    QList<QGridLayout*> m_blocks;
    int m_nameColumnWidth = 0;
    QLabel* m_background;
    QWidget* m_mark;
    QList<CResizableStringLabel*> m_labels;
    QList<Row> m_rows;
    int m_rowHeight = -1;
    int m_markedRow = -1;
};
