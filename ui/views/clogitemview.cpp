/*
 * Joins the tool box, the shared table, the column handle and the model into one view of a log.
 * New content goes through rebuildContent(), which refills the model and then the tool box; the
 * tool box's current page decides which rows the table shows. The marked row is not stored here:
 * it is the table's selection, which the copy actions and the search both use. A page must
 * therefore be open before one of its rows can be marked.
 */
#include "ui/views/clogitemview.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "twin/controls/ctwintoolbox.h"
#include "ui/views/clogitemmodel.h"
#include "ui/views/clogitemviewresizer.h"
#include "ui/views/clogitemviewtable.h"
#include "ui/views/logcopytext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int MinimumOffset = 100;
constexpr int HeaderHeight = 17;
// The handle sits this far right of where the name column ends.
constexpr int NameColumnGap = 25;
// Room kept above and below a row scrolled into view.
constexpr int ScrollMargin = 50;

} // namespace

CLogItemView::CLogItemView(QWidget* parent)
    : CLogView(parent)
    , m_resizer(new CLogItemViewResizer(nullptr, MinimumOffset))
    , m_toolBox(new CTwinToolBox(nullptr))
    , m_model(new CLogItemModel(this))
    , m_table(new CLogItemViewTable(nullptr))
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
    // A shortcut with this context works through the widget that holds the action, so the action
    // has to be added to the view and not just to the context menu.
    addAction(m_copyNameAndValueAction);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(m_resizer, &CLogItemViewResizer::resized, this, &CLogItemView::setColOffset);
    layout->addWidget(m_resizer);

    // The tool box grows no taller than its size hint; the grey filler below takes the height that
    // is left.
    m_toolBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_toolBox->setHeaderHeight(HeaderHeight);
    QPalette palette = m_toolBox->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white));
    m_toolBox->setPalette(palette);
    layout->addWidget(m_toolBox);

    // Every page shows its rows in the one table, under the open header.
    m_table->setLogModel(m_model);
    m_toolBox->setSharedPage(m_table);
    // This connection keeps table and tool box together: whoever changes the page, by a click or
    // from code, the table follows without a further call.
    connect(m_toolBox, &CTwinToolBox::currentChanged, m_table, &CLogItemViewTable::setPage);
    connect(m_table, &CLogItemViewTable::displayLogDetailRequested, this,
            &CLogItemView::displayLogDetailRequested);
    connect(m_table, &CLogItemViewTable::rowMenuRequested, this, &CLogItemView::showRowMenu);
    setFocusProxy(m_table);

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
    // An offset of 100 gives a column of 75 pixels; below 25 the result would be negative and is
    // held at 0.
    m_table->setNameColumnWidth(qMax(0, nOffset - NameColumnGap));
}

void CLogItemView::initLayout()
{
    // The product is cut to whole pixels: a width of 640 asks for an offset of 211.
    m_resizer->setOffset(static_cast<int>(width() * 0.33));
}

void CLogItemView::resizeEvent(QResizeEvent* event)
{
    CLogView::resizeEvent(event);
    setColOffset(m_resizer->offset());
}

void CLogItemView::rebuildContent()
{
    // Read before clear(), which takes the pages away and the current index with them.
    const int openPage = m_toolBox->currentIndex();

    m_toolBox->clear();
    const CLogItem* root = logContent() ? logContent()->rootItem() : nullptr;
    m_model->setRoot(root);
    // The pages are added without a widget, since the shared table serves them all. The model must
    // have its new root by now, as both the count and the titles come from it.
    for (int page = 0; page < m_model->pageCount(); ++page)
        m_toolBox->addItem(nullptr, m_model->pageTitle(page));

    initLayout();

    // The page that was open stays open; otherwise the first one opens, as the tool box
    // opens the first page added.
    if (openPage >= 0 && openPage < m_toolBox->count())
        m_toolBox->setCurrentIndex(openPage);
    else if (m_toolBox->count() > 0)
        m_toolBox->setCurrentIndex(0);
}

qsizetype CLogItemView::findEntryCount() const
{
    // With another page of the view in front there is nothing to search here, so the count is 0
    // and findEntry() gives -1.
    return currentIndex() == ContentPage ? m_model->entryCount() : 0;
}

qsizetype CLogItemView::findEntry(const QString& text, qsizetype from, bool forward) const
{
    if (currentIndex() != ContentPage)
        return -1;
    return m_model->findEntry(text, from, forward);
}

void CLogItemView::showFoundEntry(qsizetype index, const QString&)
{
    int page = -1;
    int row = -1;
    if (!m_model->entryPosition(index, &page, &row))
        return;
    // Marking comes first because it opens the page. The table scrolls by row numbers of the open
    // page, so scrolling earlier could move to a row of the wrong one.
    markRow(page, row);
    m_toolBox->ensureVisible(page);
    m_table->ensureRowVisible(row, ScrollMargin);
}

void CLogItemView::clearFoundEntry()
{
    markRow(-1, -1);
}

void CLogItemView::markRow(int page, int row)
{
    if (page < 0 || page >= m_model->pageCount()) {
        m_table->setMarkedRow(-1);
        return;
    }
    // The page is switched before the row is marked, since the row number counts within the open
    // page.
    if (m_toolBox->currentIndex() != page)
        m_toolBox->setCurrentIndex(page);
    m_table->setMarkedRow(row);
}

QModelIndex CLogItemView::markedIndex() const
{
    const QItemSelectionModel* selection = m_table->selectionModel();
    // selectedRows() gives indexes of column 0, so the copy methods can read the name from the
    // result directly.
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

int CLogItemView::markedPage() const
{
    return m_model->pageOf(markedIndex());
}

int CLogItemView::markedRow() const
{
    const QModelIndex index = markedIndex();
    return index.isValid() ? index.row() : -1;
}

void CLogItemView::copyValue()
{
    // Without a marked row the clipboard keeps what it holds.
    const QModelIndex index = markedIndex();
    if (index.isValid())
        QGuiApplication::clipboard()->setText(index.data(CLogItemModel::FullValueRole).toString());
}

void CLogItemView::copyNameAndValue()
{
    const QModelIndex index = markedIndex();
    if (index.isValid())
        QGuiApplication::clipboard()->setText(
            LogCopyText::nameAndValue(index.data(Qt::AccessibleTextRole).toString(),
                                      index.data(CLogItemModel::FullValueRole).toString(),
                                      index.data(CLogItemModel::SectionRole).toBool()));
}

void CLogItemView::copyWholeLog()
{
    if (logContent())
        QGuiApplication::clipboard()->setText(LogCopyText::wholeLog(*logContent()));
}

void CLogItemView::showRowMenu(int row, const QPoint& globalPos)
{
    // The copy actions take no row of their own but read the mark, so the clicked row must be
    // marked before the menu runs.
    m_table->setMarkedRow(row);
    // A section has no value of its own.
    m_copyValueAction->setEnabled(!m_table->isSectionRow(row));
    QMenu menu(this);
    menu.addAction(m_copyValueAction);
    menu.addAction(m_copyNameAndValueAction);
    menu.addSeparator();
    menu.addAction(m_copyLogAction);
    menu.exec(globalPos);
    // exec() returns once the menu is closed. The action belongs to the view and is handed out by
    // copyValueAction(), so it must not stay disabled because the last menu was a section's.
    m_copyValueAction->setEnabled(true);
}
