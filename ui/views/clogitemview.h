#pragma once

#include "ui/views/clogview.h"

#include <QList>

class CLogItem;
class CLogItemViewResizer;
class CLogItemViewTable;
class CTwinToolBox;
class QAction;

/** Shows an item-tree content (the phone and PC logs): each top-level section is a page of a
 *  tool box, a table of names and values; a bar above lets the user drag the width of the
 *  name column. One row at a time is marked (found, or clicked); its context menu and Ctrl+C
 *  copy it. Main thread only; the tables belong to the tool box. */
class CLogItemView : public CLogView
{
    Q_OBJECT

public:
    explicit CLogItemView(QWidget* parent);

    /** Adds the rows of \a node's children to \a table, sections indented 15 more per level. */
    void addItemRows(CLogItemViewTable* table, const CLogItem* node, int indent);

    CLogItemViewResizer* resizer() const { return m_resizer; }
    CTwinToolBox* toolBox() const { return m_toolBox; }
    QList<CLogItemViewTable*> tables() const { return m_tables; }

    /** The entries of a search are the rows of all pages, page after page. */
    qsizetype findEntryCount() const override;
    qsizetype findEntry(const QString& text, qsizetype from, bool forward) const override;
    /** Opens the row's page, marks the row and scrolls it into view. */
    void showFoundEntry(qsizetype index, const QString& text) override;
    /** The marked row loses its mark. */
    void clearFoundEntry() override;

    /** Marks row \a row of \a table (null: none); the mark of any other row goes. */
    void markRow(CLogItemViewTable* table, int row);
    /** The table of the marked row, null when no row is marked. */
    CLogItemViewTable* markedTable() const { return m_markedTable; }
    int markedRow() const { return m_markedRow; }

    QAction* copyValueAction() const { return m_copyValueAction; }
    QAction* copyNameAndValueAction() const { return m_copyNameAndValueAction; }
    QAction* copyLogAction() const { return m_copyLogAction; }

public Q_SLOTS:
    /** The name column of every table becomes at least \a nOffset - 25 wide. */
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
    /** The context menu of row \a row of \a table, run at \a globalPos. */
    void showRowMenu(CLogItemViewTable* table, int row, const QPoint& globalPos);
    /** Scrolls the marked row into its page's view. */
    void scrollToMarkedRow();

    CLogItemViewResizer* m_resizer;
    CTwinToolBox* m_toolBox;
    QList<CLogItemViewTable*> m_tables;
    CLogItemViewTable* m_markedTable = nullptr;
    int m_markedRow = -1;
    QAction* m_copyValueAction;
    QAction* m_copyNameAndValueAction;
    QAction* m_copyLogAction;
};
