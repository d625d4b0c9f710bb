#include "ui/views/clogitemview.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "twin/ctwintoolbox.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"

#include <QVBoxLayout>

namespace {

constexpr int MinimumOffset = 100;
constexpr int HeaderHeight = 17;
constexpr int RowHeight = 25;
constexpr int IndentStep = 15;
// The handle sits this far right of where the name column ends.
constexpr int NameColumnGap = 25;

} // namespace

CLogItemView::CLogItemView(QWidget* parent)
    : CLogView(parent)
    , m_resizer(new CLogItemViewResizer(nullptr, MinimumOffset))
    , m_toolBox(new CTwinToolBox(nullptr))
{
    setObjectName(QStringLiteral("logItemContent"));

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(m_resizer, &CLogItemViewResizer::resized, this, &CLogItemView::setColOffset);
    layout->addWidget(m_resizer);

    m_toolBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_toolBox->setHeaderHeight(HeaderHeight);
    QPalette palette = m_toolBox->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    m_toolBox->setPalette(palette);
    layout->addWidget(m_toolBox);

    auto* filler = new QWidget;
    filler->setAutoFillBackground(true);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QPalette fillerPalette = filler->palette();
    fillerPalette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(200, 200, 200)));
    filler->setPalette(fillerPalette);
    layout->addWidget(filler);

    addWidget(page);
}

void CLogItemView::setColOffset(int nOffset)
{
    for (CLogItemViewTable* table : std::as_const(m_tables))
        table->setNameColumnWidth(qMax(0, nOffset - NameColumnGap));
}

void CLogItemView::initLayout()
{
    m_resizer->setOffset(static_cast<int>(width() * 0.33));
}

void CLogItemView::resizeEvent(QResizeEvent* event)
{
    CLogView::resizeEvent(event);
    setColOffset(m_resizer->offset());
}

void CLogItemView::rebuildContent()
{
    const int openPage = m_toolBox->currentIndex();

    // The tool box owns the tables: removing its pages deletes them.
    m_tables.clear();
    while (m_toolBox->count() > 0)
        m_toolBox->removeItem(0);

    const CLogItem* root = logContent() ? logContent()->rootItem() : nullptr;
    if (root) {
        const QList<CLogItem*> sections = root->children();
        for (const CLogItem* section : sections) {
            auto* table = new CLogItemViewTable(this);
            table->setRowHeight(RowHeight);
            // The table is styled while it is still a child of the view, so it would not pick
            // up the tool box's white on its own.
            table->setPalette(m_toolBox->palette());
            connect(table, &CLogItemViewTable::displayLogDetailRequested, this,
                    &CLogItemView::displayLogDetailRequested);
            // The page goes to its final place first and is filled while hidden: moving a
            // filled page restyles every label again, and labels placed on a shown page are
            // laid out one by one.
            m_toolBox->addItem(table, section->name());
            table->hide();
            addItemRows(table, section, 0);
            table->show();
            m_tables.append(table);
        }
    }

    initLayout();

    if (openPage >= 0 && openPage < m_toolBox->count())
        m_toolBox->setCurrentIndex(openPage);
}

void CLogItemView::addItemRows(CLogItemViewTable* table, const CLogItem* node, int indent)
{
    // Walks the tree with a stack of its own: a deep log must not exhaust the call stack.
    struct Level
    {
        QList<CLogItem*> children;
        qsizetype next;
        int indent;
    };
    QList<Level> stack;
    stack.append(Level{node->children(), 0, indent});
    while (!stack.isEmpty()) {
        Level& level = stack.last();
        if (level.next >= level.children.size()) {
            stack.removeLast();
            continue;
        }
        const CLogItem* child = level.children.at(level.next++);
        const int childIndent = level.indent;
        if (child->hasValue())
            table->addRow(child->name(), child->value(), childIndent);
        const QList<CLogItem*> grandChildren = child->children();
        if (!grandChildren.isEmpty()) {
            table->addRow(child->name(), QString(), childIndent);
            stack.append(Level{grandChildren, 0, childIndent + IndentStep});
        }
    }
}
