#pragma once

#include "ui/views/clogview.h"

#include <QList>

class CLogItem;
class CLogItemViewResizer;
class CLogItemViewTable;
class CTwinToolBox;

/** Shows an item-tree content (the phone and PC logs): each top-level section is a page of a
 *  tool box, a table of names and values; a bar above lets the user drag the width of the
 *  name column. Main thread only; the tables belong to the tool box. */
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

public Q_SLOTS:
    /** The name column of every table becomes at least \a nOffset - 25 wide. */
    void setColOffset(int nOffset);
    /** Puts the handle at a third of the view's width. */
    void initLayout();

Q_SIGNALS:
    void displayLogDetailRequested(const QString& sText);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void rebuildContent() override;

private:
    CLogItemViewResizer* m_resizer;
    CTwinToolBox* m_toolBox;
    QList<CLogItemViewTable*> m_tables;
};
