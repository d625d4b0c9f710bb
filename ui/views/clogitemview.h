#pragma once

#include "ui/views/clogview.h"

class CLogItemModel;
class CLogItemViewResizer;
class CLogItemViewTable;
class CTwinToolBox;
class QAction;
class QModelIndex;

/** Shows an item-tree content (the phone and PC logs): each top-level section is a page of a
 *  tool box; the open page shows its rows, names and values, in one table that paints only
 *  the rows in sight; a bar above lets the user drag the width of the name column. One row at
 *  a time is marked (found, clicked, or moved to with the keyboard); its context menu and
 *  Ctrl+C copy it. Main thread only; the model and the table belong to the view. */
class CLogItemView : public CLogView
{
    Q_OBJECT

public:
    explicit CLogItemView(QWidget* parent);

    CLogItemViewResizer* resizer() const { return m_resizer; }
    CTwinToolBox* toolBox() const { return m_toolBox; }
    /** The rows of the open page. */
    CLogItemViewTable* table() const { return m_table; }
    CLogItemModel* model() const { return m_model; }

    /** The entries of a search are the rows of all pages, page after page. */
    qsizetype findEntryCount() const override;
    qsizetype findEntry(const QString& text, qsizetype from, bool forward) const override;
    /** Opens the row's page, marks the row and scrolls it into view. */
    void showFoundEntry(qsizetype index, const QString& text) override;
    /** The marked row loses its mark. */
    void clearFoundEntry() override;

    /** Opens page \a page and marks its row \a row (page -1: no row is marked). */
    void markRow(int page, int row);
    /** The page of the marked row, -1 when no row is marked. */
    int markedPage() const;
    /** The marked row within its page, -1 when none. */
    int markedRow() const;

    QAction* copyValueAction() const { return m_copyValueAction; }
    QAction* copyNameAndValueAction() const { return m_copyNameAndValueAction; }
    QAction* copyLogAction() const { return m_copyLogAction; }

public Q_SLOTS:
    /** The name column becomes \a nOffset - 25 wide (at least 0). */
    void setColOffset(int nOffset);
    /** Puts the handle at a third of the view's width. */
    void initLayout();
    /** Puts the marked row's whole value on the clipboard. */
    void copyValue();
    /** Puts the marked row on the clipboard as the report writes it (Ctrl+C). */
    void copyNameAndValue();
    /** Puts the whole log on the clipboard as the report writes it. */
    void copyWholeLog();

Q_SIGNALS:
    void displayLogDetailRequested(const QString& sText);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void rebuildContent() override;

private:
    /** The marked row's index in the model (column 0), invalid when none. */
    QModelIndex markedIndex() const;
    /** The context menu of row \a row of the open page, run at \a globalPos. */
    void showRowMenu(int row, const QPoint& globalPos);

    CLogItemViewResizer* m_resizer;
    CTwinToolBox* m_toolBox;
    CLogItemModel* m_model;
    CLogItemViewTable* m_table;
    QAction* m_copyValueAction;
    QAction* m_copyNameAndValueAction;
    QAction* m_copyLogAction;
};
