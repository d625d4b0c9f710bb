#include "ui/views/clogitemview.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "twin/cresizablestringlabel.h"
#include "twin/ctwintoolbox.h"
#include "twin/ctwintoolboxheader.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/logcopytext.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int MinimumOffset = 100;
constexpr int HeaderHeight = 17;
constexpr int RowHeight = 25;
constexpr int IndentStep = 15;
// The handle sits this far right of where the name column ends.
constexpr int NameColumnGap = 25;
// Room kept above and below a row scrolled into view.
constexpr int ScrollMargin = 50;

bool rowHolds(const CLogItemViewTable* table, int row, const QString& text)
{
    return table->rowName(row).contains(text, Qt::CaseInsensitive) ||
           table->rowValue(row).contains(text, Qt::CaseInsensitive);
}

} // namespace

CLogItemView::CLogItemView(QWidget* parent)
    : CLogView(parent)
    , m_resizer(new CLogItemViewResizer(nullptr, MinimumOffset))
    , m_toolBox(new CTwinToolBox(nullptr))
    , m_copyValueAction(new QAction(tr("Copy value"), this))
    , m_copyNameAndValueAction(new QAction(tr("Copy name and value"), this))
    , m_copyLogAction(new QAction(tr("Copy whole log as text"), this))
{
    setObjectName(QStringLiteral("logItemContent"));
    setFocusPolicy(Qt::ClickFocus);
    connect(m_copyValueAction, &QAction::triggered, this, &CLogItemView::copyValue);
    connect(m_copyNameAndValueAction, &QAction::triggered, this, &CLogItemView::copyNameAndValue);
    connect(m_copyLogAction, &QAction::triggered, this, &CLogItemView::copyWholeLog);
    // Ctrl+C works wherever the focus is inside this view.
    m_copyNameAndValueAction->setShortcut(QKeySequence::Copy);
    m_copyNameAndValueAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_copyNameAndValueAction);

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
    m_markedTable = nullptr;
    m_markedRow = -1;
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
            connect(table, &CLogItemViewTable::rowPressed, this,
                    [this, table](int row) { markRow(table, row); });
            connect(table, &CLogItemViewTable::rowMenuRequested, this,
                    [this, table](int row, const QPoint& globalPos) {
                        showRowMenu(table, row, globalPos);
                    });
            // The page goes to its final place first and is filled closed: moving a filled
            // page restyles every label again, labels placed on an open page are laid out one
            // by one, and a closed page is laid out only when it is opened.
            m_toolBox->addItem(table, section->name());
            if (m_toolBox->count() == 1)
                m_toolBox->setCurrentIndex(-1);
            addItemRows(table, section, 0);
            m_tables.append(table);
        }
    }

    initLayout();

    // The page that was open stays open; otherwise the first one opens, as the tool box
    // opens the first page added.
    if (openPage >= 0 && openPage < m_toolBox->count())
        m_toolBox->setCurrentIndex(openPage);
    else if (m_toolBox->count() > 0)
        m_toolBox->setCurrentIndex(0);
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
            table->addSectionRow(child->name(), childIndent);
            stack.append(Level{grandChildren, 0, childIndent + IndentStep});
        }
    }
}

qsizetype CLogItemView::findEntryCount() const
{
    if (currentIndex() != ContentPage)
        return 0;
    qsizetype count = 0;
    for (const CLogItemViewTable* table : m_tables)
        count += table->rowCount();
    return count;
}

qsizetype CLogItemView::findEntry(const QString& text, qsizetype from, bool forward) const
{
    if (currentIndex() != ContentPage || from < 0)
        return -1;
    // Entries count on from the first row of the first page.
    qsizetype first = 0;
    qsizetype tableIndex = 0;
    while (tableIndex < m_tables.size() && from >= first + m_tables.at(tableIndex)->rowCount())
        first += m_tables.at(tableIndex++)->rowCount();
    if (tableIndex >= m_tables.size())
        return -1;
    int row = static_cast<int>(from - first);
    if (forward) {
        for (; tableIndex < m_tables.size(); ++tableIndex) {
            const CLogItemViewTable* table = m_tables.at(tableIndex);
            for (; row < table->rowCount(); ++row)
                if (rowHolds(table, row, text))
                    return first + row;
            first += table->rowCount();
            row = 0;
        }
        return -1;
    }
    for (;;) {
        const CLogItemViewTable* table = m_tables.at(tableIndex);
        for (; row >= 0; --row)
            if (rowHolds(table, row, text))
                return first + row;
        if (--tableIndex < 0)
            return -1;
        first -= m_tables.at(tableIndex)->rowCount();
        row = m_tables.at(tableIndex)->rowCount() - 1;
    }
}

void CLogItemView::showFoundEntry(qsizetype index, const QString&)
{
    qsizetype first = 0;
    for (qsizetype page = 0; page < m_tables.size(); ++page) {
        CLogItemViewTable* table = m_tables.at(page);
        if (index < first + table->rowCount()) {
            if (m_toolBox->currentIndex() != page)
                m_toolBox->setCurrentIndex(static_cast<int>(page));
            markRow(table, static_cast<int>(index - first));
            scrollToMarkedRow();
            return;
        }
        first += table->rowCount();
    }
}

void CLogItemView::clearFoundEntry()
{
    markRow(nullptr, -1);
}

void CLogItemView::markRow(CLogItemViewTable* table, int row)
{
    if (m_markedTable && m_markedTable != table)
        m_markedTable->setMarkedRow(-1);
    m_markedTable = row >= 0 ? table : nullptr;
    m_markedRow = m_markedTable ? row : -1;
    if (table)
        table->setMarkedRow(m_markedRow);
}

void CLogItemView::scrollToMarkedRow()
{
    const int page = static_cast<int>(m_tables.indexOf(m_markedTable));
    CTwinToolBoxHeader* header = m_toolBox->header(page);
    if (!header || !header->scrollArea())
        return;
    // A page just opened has no geometry yet: let the layouts place it first, and once more
    // after the window has shown it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPointer<QScrollArea> area = header->scrollArea();
    QPointer<CResizableStringLabel> label = m_markedTable->rowNameLabel(m_markedRow);
    auto ensure = [area, label] {
        if (area && label)
            area->ensureWidgetVisible(label, 0, ScrollMargin);
    };
    ensure();
    QTimer::singleShot(0, this, ensure);
}

void CLogItemView::copyValue()
{
    if (m_markedTable)
        QGuiApplication::clipboard()->setText(m_markedTable->rowValue(m_markedRow));
}

void CLogItemView::copyNameAndValue()
{
    if (m_markedTable)
        QGuiApplication::clipboard()->setText(LogCopyText::nameAndValue(
            m_markedTable->rowName(m_markedRow), m_markedTable->rowValue(m_markedRow),
            m_markedTable->isSectionRow(m_markedRow)));
}

void CLogItemView::copyWholeLog()
{
    if (logContent())
        QGuiApplication::clipboard()->setText(LogCopyText::wholeLog(*logContent()));
}

void CLogItemView::showRowMenu(CLogItemViewTable* table, int row, const QPoint& globalPos)
{
    markRow(table, row);
    // A section has no value of its own.
    m_copyValueAction->setEnabled(!table->isSectionRow(row));
    QMenu menu(this);
    menu.addAction(m_copyValueAction);
    menu.addAction(m_copyNameAndValueAction);
    menu.addSeparator();
    menu.addAction(m_copyLogAction);
    menu.exec(globalPos);
    m_copyValueAction->setEnabled(true);
}
