#include "ui/views/clogitemviewtable.h"

#include "twin/cresizablestringlabel.h"
#include "ui/controls/ctextdisplaybutton.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Columns of the grid: margin, name, gap, grey band start, value, gap, button, margin.
constexpr int NameColumn = 1;
constexpr int BandColumn = 3;
constexpr int ValueColumn = 4;
constexpr int ButtonColumn = 6;
constexpr int MinimumRowHeight = 25;
// Rows stand in blocks of this many, each a widget of its own: Qt's painting looks through a
// widget's siblings for every widget it repaints, which is quadratic when thousands of labels
// share one parent.
constexpr int RowsPerBlock = 64;

// The band behind a marked row: a light blue that keeps the black texts readable on the white
// and on the grey.
const QColor MarkColor(166, 202, 240);

/** The fixed columns of \a grid, the same in the table and in each of its blocks. */
void setColumns(QGridLayout* grid, int nameColumnWidth)
{
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnMinimumWidth(0, 21);
    grid->setColumnMinimumWidth(NameColumn, nameColumnWidth);
    grid->setColumnMinimumWidth(2, 5);
    grid->setColumnMinimumWidth(BandColumn, 21);
    grid->setColumnMinimumWidth(5, 5);
    grid->setColumnMinimumWidth(7, 5);
    grid->setColumnStretch(ValueColumn, 1);
}

} // namespace

CLogItemViewTable::CLogItemViewTable(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_background(new QLabel)
    , m_mark(new QWidget(this))
{
    // A click on a row gives the table the focus, so that Ctrl+C reaches the view.
    setFocusPolicy(Qt::ClickFocus);

    m_nameColumnWidth = qMax(0, width() / 2 - 21);
    setColumns(m_grid, m_nameColumnWidth);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_grid->setRowMinimumHeight(0, 10);
    m_grid->setRowStretch(1, 1);

    m_background->setAutoFillBackground(true);
    m_background->setBackgroundRole(QPalette::Window);
    QPalette palette = m_background->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(200, 200, 200)));
    m_background->setPalette(palette);
    m_grid->addWidget(m_background, 0, BandColumn, -1, -1);

    // Made before every label, so it stands above the grey band and below the texts.
    m_mark->setAutoFillBackground(true);
    QPalette markPalette = m_mark->palette();
    markPalette.setBrush(QPalette::All, QPalette::Window, QBrush(MarkColor));
    m_mark->setPalette(markPalette);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->hide();
    m_background->stackUnder(m_mark);
}

void CLogItemViewTable::setRowHeight(int height)
{
    m_rowHeight = height;
    if (height < 0)
        return;
    for (CResizableStringLabel* label : std::as_const(m_labels))
        label->setFixedHeight(height);
}

void CLogItemViewTable::setNameColumnWidth(int width)
{
    m_nameColumnWidth = qMax(0, width);
    m_grid->setColumnMinimumWidth(NameColumn, m_nameColumnWidth);
    for (QGridLayout* block : std::as_const(m_blocks))
        block->setColumnMinimumWidth(NameColumn, m_nameColumnWidth);
}

QGridLayout* CLogItemViewTable::blockForNextRow()
{
    if (!m_blocks.isEmpty() && m_rows.size() % RowsPerBlock != 0)
        return m_blocks.last();
    // A block spans the table's columns and has the same ones inside; it paints nothing of its
    // own, so the grey band and the mark show through it.
    auto* block = new QWidget(this);
    auto* grid = new QGridLayout(block);
    setColumns(grid, m_nameColumnWidth);
    const int rowCount = m_grid->rowCount();
    const int row = rowCount - 1;
    m_grid->addWidget(block, row, 0, 1, -1);
    m_grid->setRowStretch(row, 0);
    m_grid->setRowMinimumHeight(rowCount, MinimumRowHeight);
    m_grid->setRowStretch(rowCount, 1);
    m_blocks.append(grid);
    return grid;
}

void CLogItemViewTable::addRow(const QString& name, const QString& value, int indent)
{
    appendRow(name, value, indent, false);
}

void CLogItemViewTable::addSectionRow(const QString& name, int indent)
{
    appendRow(name, QString(), indent, true);
}

void CLogItemViewTable::appendRow(const QString& name, const QString& value, int indent,
                                  bool section)
{
    QGridLayout* grid = blockForNextRow();
    QWidget* block = grid->parentWidget();
    const int row = static_cast<int>(m_rows.size() % RowsPerBlock);

    // Made as children of their block at once: moving each into it later costs a restyle.
    auto* nameLabel = new CResizableStringLabel(name + QLatin1Char(':'), block);
    nameLabel->setObjectName(QStringLiteral("logItemName"));
    nameLabel->setAlignment(Qt::AlignVCenter);
    nameLabel->setIndent(indent);
    grid->addWidget(nameLabel, row, NameColumn);

    // Only the first line of the value is shown; the rest is behind the button.
    const qsizetype lineEnd = value.indexOf(QLatin1Char('\n'));
    auto* valueLabel = new CResizableStringLabel(lineEnd < 0 ? value : value.left(lineEnd), block);
    valueLabel->setObjectName(QStringLiteral("logItemValue"));
    valueLabel->setAlignment(Qt::AlignVCenter);
    if (m_rowHeight >= 0) {
        nameLabel->setFixedHeight(m_rowHeight);
        valueLabel->setFixedHeight(m_rowHeight);
    }
    m_labels.append(nameLabel);
    m_labels.append(valueLabel);

    CTextDisplayButton* button = nullptr;
    if (lineEnd < 0) {
        grid->addWidget(valueLabel, row, ValueColumn, 1, 4);
    } else {
        grid->addWidget(valueLabel, row, ValueColumn);
        button = new CTextDisplayButton(value, block);
        grid->addWidget(button, row, ButtonColumn);
        connect(button, &CTextDisplayButton::displayTextRequested, this,
                &CLogItemViewTable::displayLogDetailRequested);
    }

    m_rows.append(Row{nameLabel, valueLabel, button, section});
}

QString CLogItemViewTable::rowName(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    QString name = m_rows.at(row).name->fullText();
    name.chop(1); // the colon
    return name;
}

QString CLogItemViewTable::rowValue(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    // A value of several lines is whole only in its button; the label shows the first line.
    const Row& r = m_rows.at(row);
    return r.button ? r.button->fullText() : r.value->fullText();
}

bool CLogItemViewTable::isSectionRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).section;
}

CResizableStringLabel* CLogItemViewTable::rowNameLabel(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).name : nullptr;
}

QRect CLogItemViewTable::rowNameRect(int row) const
{
    const CResizableStringLabel* label = rowNameLabel(row);
    if (!label)
        return {};
    return label->geometry().translated(label->parentWidget()->pos());
}

int CLogItemViewTable::rowAt(const QPoint& pos) const
{
    // The rows stand one below the other: the first whose bottom lies below the point.
    const auto bottom = [](const Row& r) {
        return r.name->geometry().bottom() + r.name->parentWidget()->y();
    };
    const auto below = std::partition_point(m_rows.cbegin(), m_rows.cend(),
                                            [&](const Row& r) { return bottom(r) < pos.y(); });
    if (below == m_rows.cend() || bottom(*below) - below->name->height() + 1 > pos.y())
        return -1;
    return static_cast<int>(below - m_rows.cbegin());
}

void CLogItemViewTable::setMarkedRow(int row)
{
    if (row < -1 || row >= m_rows.size())
        row = -1;
    if (CResizableStringLabel* old = rowNameLabel(m_markedRow)) {
        old->removeEventFilter(this);
        old->parentWidget()->removeEventFilter(this);
    }
    m_markedRow = row;
    // The mark follows its row when the layouts move the row or its block.
    if (CResizableStringLabel* label = rowNameLabel(m_markedRow)) {
        label->installEventFilter(this);
        label->parentWidget()->installEventFilter(this);
    }
    placeMark();
}

void CLogItemViewTable::placeMark()
{
    const CResizableStringLabel* label = rowNameLabel(m_markedRow);
    if (!label) {
        m_mark->hide();
        return;
    }
    m_mark->setGeometry(0, rowNameRect(m_markedRow).y(), width(), label->height());
    m_mark->show();
}

void CLogItemViewTable::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        Q_EMIT rowPressed(row);
    QWidget::mousePressEvent(event);
}

void CLogItemViewTable::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu is the marked row's, under its name.
    if (event->reason() == QContextMenuEvent::Keyboard && m_markedRow >= 0) {
        const CResizableStringLabel* label = rowNameLabel(m_markedRow);
        Q_EMIT rowMenuRequested(m_markedRow,
                                label->mapToGlobal(QPoint(label->indent(), label->height())));
        return;
    }
    const int row = rowAt(event->pos());
    if (row < 0) {
        event->ignore();
        return;
    }
    Q_EMIT rowMenuRequested(row, event->globalPos());
}

void CLogItemViewTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMark();
}

bool CLogItemViewTable::eventFilter(QObject* watched, QEvent* event)
{
    const CResizableStringLabel* label = rowNameLabel(m_markedRow);
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && label &&
        (watched == label || watched == label->parentWidget()))
        placeMark();
    return QWidget::eventFilter(watched, event);
}
