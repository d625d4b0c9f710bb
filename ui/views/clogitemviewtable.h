#pragma once

#include <QList>
#include <QWidget>

class CResizableStringLabel;
class QGridLayout;
class QLabel;

/** One page of a log item view: rows of a name and its value, the values on a grey band. A
 *  value of several lines shows its first line and a button that asks for the whole text. */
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

    /** The name column's smallest width. */
    void setNameColumnWidth(int width);

    QGridLayout* gridLayout() const { return m_grid; }
    /** Every name and value label, in the order they were made. */
    QList<CResizableStringLabel*> labels() const { return m_labels; }

Q_SIGNALS:
    void displayLogDetailRequested(const QString& sText);

private:
    QGridLayout* m_grid;
    QLabel* m_background;
    QList<CResizableStringLabel*> m_labels;
    int m_rowHeight = -1;
};
