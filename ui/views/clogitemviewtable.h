#pragma once

#include "ui/views/clogrowlayout.h"

#include <QAbstractItemView>

class CLogItemDelegate;
class CLogItemModel;
class QLabel;
class QPushButton;

/** The rows of one page of a log item view: names and their values, the values on a grey
 *  band, a "..." button behind a value that does not show whole. Only the rows in sight are
 *  painted (by CLogItemDelegate), so a page of a million rows costs what a screenful does.
 *
 *  One row at a time is marked (found, clicked, or reached by the keyboard): the selected row
 *  of the selection model, on a light blue band. Up, Down, Page Up, Page Down, Home and End
 *  move the mark; Enter (or the button) asks for a long value to be shown; the Menu key opens
 *  the marked row's context menu. Once the keyboard is used here, the current row wears a
 *  focus frame while the rows have the focus.
 *  The rows are exposed to assistive technology as a table of names and values.
 *
 *  Rows are numbered within the page shown; rectangles are in the viewport's coordinates.
 *  Main thread only; the model is not owned. */
class CLogItemViewTable : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit CLogItemViewTable(QWidget* parent);
    ~CLogItemViewTable() override;

    /** The rows come from \a model (not owned); no page is shown until setPage(). */
    void setLogModel(CLogItemModel* model);
    CLogItemModel* logModel() const { return m_model; }
    /** Shows the rows of page \a page (-1: none) from the top. */
    void setPage(int page);
    int page() const { return m_page; }

    /** The name column's width. */
    void setNameColumnWidth(int width);
    int nameColumnWidth() const { return m_layout.nameColumnWidth(); }
    /** Where the grey band of the values begins. */
    int bandLeft() const { return m_layout.bandLeft(); }

    int rowCount() const;
    /** The name of row \a row, without the colon. */
    QString rowName(int row) const;
    /** The whole value of row \a row, all its lines; empty for a section. */
    QString rowValue(int row) const;
    bool isSectionRow(int row) const;
    int rowIndent(int row) const;
    /** The texts row \a row shows, before and after shortening to their cells: the name with
     *  its colon, the value's first line. */
    QString nameText(int row) const;
    QString shownNameText(int row) const;
    QString valueText(int row) const;
    QString shownValueText(int row) const;
    /** Whether row \a row has the "..." button, and where it is (empty when none). */
    bool hasButton(int row) const;
    QRect buttonRect(int row) const;

    /** Where row \a row, its name's cell and its value's cell stand; empty for no row. */
    QRect rowRect(int row) const;
    QRect rowNameRect(int row) const;
    QRect rowValueRect(int row) const;
    /** The row at \a pos, -1 when none is there. */
    int rowAt(const QPoint& pos) const;
    /** The model index of column \a column of row \a row. */
    QModelIndex rowIndex(int row, int column = 0) const;

    /** Marks row \a row (-1: none) and makes it the current one. */
    void setMarkedRow(int row);
    /** The marked row of the page shown; -1 when none of its rows is marked. */
    int markedRow() const;
    /** Where the mark stands; empty when no row of the page shown is marked. */
    QRect markRect() const;
    /** The current row (the keyboard's), -1 when none. */
    int currentRow() const;
    /** Scrolls row \a row into sight with \a margin pixels above and below where room allows. */
    void ensureRowVisible(int row, int margin);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void keyboardSearch(const QString& search) override;
    /** The model was made anew: no page is shown until setPage(). */
    void reset() override;

Q_SIGNALS:
    void displayLogDetailRequested(const QString& sText);
    /** The user pressed a mouse button over row \a nRow. */
    void rowPressed(int nRow);
    /** The user asked for the context menu of row \a nRow at \a GlobalPos. */
    void rowMenuRequested(int nRow, const QPoint& GlobalPos);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /** The option the delegate paints row \a row with. */
    QStyleOptionViewItem rowOption(int row) const;
    /** Emits the request to show row \a row's value whole, when it has the button. */
    void requestDetail(int row);
    /** The rows that can stand in the viewport at once. */
    int rowsPerPage() const;

    CLogItemModel* m_model = nullptr;
    int m_page = -1;
    CLogRowLayout m_layout;
    QLabel* m_nameLook;
    QLabel* m_valueLook;
    QPushButton* m_buttonLook;
    CLogItemDelegate* m_delegate;
    // The row whose button the left button went down on, -1 when none, and whether the
    // pointer is still over it.
    int m_pressedButtonRow = -1;
    bool m_buttonDown = false;
    // The focus frame shows once the keyboard is in use here, as Windows shows its focus cues;
    // a mouse click alone leaves the look as it was.
    bool m_keyboardCues = false;
};
