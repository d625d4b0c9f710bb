#include "ui/views/clogitemviewtable.h"

#include "twin/cresizablestringlabel.h"
#include "ui/controls/ctextdisplaybutton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Columns of the grid: margin, name, gap, grey band start, value, gap, button, margin.
constexpr int NameColumn = 1;
constexpr int BandColumn = 3;
constexpr int ValueColumn = 4;
constexpr int ButtonColumn = 6;
constexpr int MinimumRowHeight = 25;

} // namespace

CLogItemViewTable::CLogItemViewTable(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_background(new QLabel)
{
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_grid->setColumnMinimumWidth(0, 21);
    m_grid->setColumnMinimumWidth(NameColumn, qMax(0, width() / 2 - 21));
    m_grid->setColumnMinimumWidth(2, 5);
    m_grid->setColumnMinimumWidth(BandColumn, 21);
    m_grid->setColumnMinimumWidth(5, 5);
    m_grid->setColumnMinimumWidth(7, 5);
    m_grid->setColumnStretch(ValueColumn, 1);
    m_grid->setRowMinimumHeight(0, 10);
    m_grid->setRowStretch(1, 1);

    m_background->setAutoFillBackground(true);
    m_background->setBackgroundRole(QPalette::Window);
    QPalette palette = m_background->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(200, 200, 200)));
    m_background->setPalette(palette);
    m_grid->addWidget(m_background, 0, BandColumn, -1, -1);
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
    m_grid->setColumnMinimumWidth(NameColumn, qMax(0, width));
}

void CLogItemViewTable::addRow(const QString& name, const QString& value, int indent)
{
    const int rowCount = m_grid->rowCount();
    const int row = rowCount - 1;

    // Made as children of the table at once: moving each into it later costs a restyle.
    auto* nameLabel = new CResizableStringLabel(name + QLatin1Char(':'), this);
    nameLabel->setObjectName(QStringLiteral("logItemName"));
    nameLabel->setAlignment(Qt::AlignVCenter);
    nameLabel->setIndent(indent);
    m_grid->addWidget(nameLabel, row, NameColumn);

    // Only the first line of the value is shown; the rest is behind the button.
    const qsizetype lineEnd = value.indexOf(QLatin1Char('\n'));
    auto* valueLabel = new CResizableStringLabel(lineEnd < 0 ? value : value.left(lineEnd), this);
    valueLabel->setObjectName(QStringLiteral("logItemValue"));
    valueLabel->setAlignment(Qt::AlignVCenter);
    if (m_rowHeight >= 0) {
        nameLabel->setFixedHeight(m_rowHeight);
        valueLabel->setFixedHeight(m_rowHeight);
    }
    m_labels.append(nameLabel);
    m_labels.append(valueLabel);

    if (lineEnd < 0) {
        m_grid->addWidget(valueLabel, row, ValueColumn, 1, 4);
    } else {
        m_grid->addWidget(valueLabel, row, ValueColumn);
        auto* button = new CTextDisplayButton(value, this);
        m_grid->addWidget(button, row, ButtonColumn);
        connect(button, &CTextDisplayButton::displayTextRequested, this,
                &CLogItemViewTable::displayLogDetailRequested);
    }

    m_grid->setRowStretch(row, 0);
    m_grid->setRowMinimumHeight(rowCount, MinimumRowHeight);
    m_grid->setRowStretch(rowCount, 1);
}
