/*
 * Shows one page of log rows in an item view that does its own row geometry, scrolling, marking
 * and painting. The page is the view's root index, and row numbers count within it; rowIndex()
 * turns them into model indexes and gives an invalid one for rows outside the page. Painting and
 * hit testing both ask the delegate with the option built by rowOption(), so the button is found
 * where it is drawn. Mouse, keyboard and assistive technology set the mark through the selection
 * model, whose change handlers then repaint and send accessibility events. Whatever changes the
 * page or the viewport size must run updateGeometries(), which sets the layout width and the
 * scroll range.
 */
#include "ui/views/clogitemviewtable.h"

#include "ui/controls/ctextdisplaybutton.h"
#include "ui/views/clogitemdelegate.h"
#include "ui/views/clogitemmodel.h"
#include "ui/views/clogitemviewaccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The grey of the band behind the values; the names stand on white.
const QColor BandColor(200, 200, 200);
// A wheel turn or an arrow of the scroll bar moves the rows by this much, as the scroll area
// that held the rows before did.
constexpr int ScrollStep = 20;

// The label stays hidden and belongs to its parent. It is handed to the delegate, and its object
// name lets a style sheet address it.
QLabel* lookLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->hide();
    return label;
}

} // namespace

// Members are initialised in the order of their declaration, so the layout and the three look
// widgets must stay declared before the delegate, which receives pointers to them.
CLogItemViewTable::CLogItemViewTable(QWidget* parent)
    : QAbstractItemView(parent)
    , m_nameLook(lookLabel("logItemName", this))
    , m_valueLook(lookLabel("logItemValue", this))
    , m_buttonLook(new CTextDisplayButton(QString(), this))
    , m_delegate(new CLogItemDelegate(&m_layout, m_nameLook, m_valueLook, m_buttonLook, this))
{
    // Done before the table is in use, so that the factory is in place when Qt first asks for its
    // accessible interface.
    CLogItemViewAccessible::install();
    m_buttonLook->hide();
    setItemDelegate(m_delegate);
    setFrameStyle(QFrame::NoFrame);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // Tab then moves on to the next widget instead of stepping through the rows.
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bar's value is used as a pixel offset throughout, so scrolling by item would
    // break the geometry.
    setVerticalScrollMode(ScrollPerPixel);
    // Tab reaches the rows; a click on one gives the focus too, so that Ctrl+C reaches the view.
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted: the white name column and the grey band.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CLogItemViewTable::~CLogItemViewTable() = default;

void CLogItemViewTable::setLogModel(CLogItemModel* model)
{
    // Both members are set before setModel(), because that call resets the view and so runs
    // setPage(-1), which reads them.
    m_model = model;
    m_page = -1;
    setModel(model);
    setRootIndex(QModelIndex());
}

void CLogItemViewTable::setPage(int page)
{
    // A page the model does not have counts as no page, so m_page is either -1 or valid at this
    // point.
    if (!m_model || page < -1 || page >= m_model->pageCount())
        page = -1;
    m_page = page;
    // A press in progress is forgotten, since its row number would now mean a row of the new page.
    m_pressedButtonRow = -1;
    m_buttonDown = false;
    setRootIndex(m_model && page >= 0 ? m_model->pageIndex(page) : QModelIndex());
    verticalScrollBar()->setValue(0);
    // Comes after the page is set, as the scroll range depends on the row count.
    updateGeometries();
    // The size hint follows the row count too, so the surrounding layout has to ask again.
    updateGeometry();
    viewport()->update();
    if (QAccessible::isActive()) {
        // Makes the accessible object drop its cells, which stand for rows of the former page.
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void CLogItemViewTable::reset()
{
    QAbstractItemView::reset();
    // The base class has cleared the root index, so the page number and scroll range must follow.
    setPage(-1);
}

void CLogItemViewTable::setNameColumnWidth(int width)
{
    if (width == m_layout.nameColumnWidth())
        return;
    m_layout.setNameColumnWidth(width);
    viewport()->update();
}

int CLogItemViewTable::rowCount() const
{
    // Zero without a model or a page. The range checks elsewhere build on this, so they need no
    // test of their own for those cases.
    return m_model && m_page >= 0 ? m_model->pageRowCount(m_page) : 0;
}

QModelIndex CLogItemViewTable::rowIndex(int row, int column) const
{
    // Reading data from an invalid index gives an empty variant, so the accessors below return an
    // empty text, false or 0 for a row that does not exist.
    if (row < 0 || row >= rowCount())
        return {};
    return m_model->index(row, column, m_model->pageIndex(m_page));
}

QString CLogItemViewTable::rowName(int row) const
{
    return rowIndex(row).data(Qt::AccessibleTextRole).toString();
}

QString CLogItemViewTable::rowValue(int row) const
{
    return rowIndex(row).data(CLogItemModel::FullValueRole).toString();
}

bool CLogItemViewTable::isSectionRow(int row) const
{
    return rowIndex(row).data(CLogItemModel::SectionRole).toBool();
}

int CLogItemViewTable::rowIndent(int row) const
{
    return rowIndex(row).data(CLogItemModel::IndentRole).toInt();
}

QString CLogItemViewTable::nameText(int row) const
{
    const QModelIndex index = rowIndex(row);
    // Without the check a missing row would give a lone colon.
    return index.isValid() ? index.data().toString() + QLatin1Char(':') : QString();
}

QString CLogItemViewTable::shownNameText(int row) const
{
    const QModelIndex index = rowIndex(row);
    // The delegate works out the shortened text from the same option as for painting, so this is
    // what the row shows at its present width.
    return index.isValid() ? m_delegate->parts(rowOption(row), index).nameText : QString();
}

QString CLogItemViewTable::valueText(int row) const
{
    return rowIndex(row, CLogItemModel::ValueColumn).data().toString();
}

QString CLogItemViewTable::shownValueText(int row) const
{
    const QModelIndex index = rowIndex(row);
    return index.isValid() ? m_delegate->parts(rowOption(row), index).valueText : QString();
}

bool CLogItemViewTable::hasButton(int row) const
{
    const QModelIndex index = rowIndex(row);
    return index.isValid() && m_delegate->parts(rowOption(row), index).button;
}

QRect CLogItemViewTable::buttonRect(int row) const
{
    const QModelIndex index = rowIndex(row);
    return index.isValid() ? m_delegate->parts(rowOption(row), index).buttonRect : QRect();
}

QRect CLogItemViewTable::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Turns content coordinates into viewport ones: a row at 400 with the view scrolled by 380
    // stands at 20. Rows out of sight get rectangles outside the viewport.
    return m_layout.rowRect(row).translated(0, -verticalOffset());
}

QRect CLogItemViewTable::rowNameRect(int row) const
{
    const QRect rect = rowRect(row);
    return rect.isNull() ? QRect() : m_layout.nameRect(rect);
}

QRect CLogItemViewTable::rowValueRect(int row) const
{
    const QModelIndex index = rowIndex(row);
    return index.isValid() ? m_delegate->parts(rowOption(row), index).value : QRect();
}

int CLogItemViewTable::rowAt(const QPoint& pos) const
{
    // A negative y is refused before the offset is added; in a scrolled view it would otherwise
    // hit a row above the visible part.
    if (pos.x() < 0 || pos.x() >= viewport()->width() || pos.y() < 0)
        return -1;
    const int row = CLogRowLayout::rowAt(pos.y() + verticalOffset());
    return row >= 0 && row < rowCount() ? row : -1;
}

void CLogItemViewTable::setMarkedRow(int row)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const QModelIndex index = rowIndex(row);
    if (!index.isValid()) {
        // Selection and current index are separate states in Qt, so both are cleared; NoUpdate
        // keeps the second step from selecting anything.
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int CLogItemViewTable::markedRow() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || m_page < 0)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    for (const QModelIndex& index : rows) {
        // The selection may still hold a row of another page, which does not count as marked here.
        if (index.parent() == rootIndex())
            return index.row();
    }
    return -1;
}

QRect CLogItemViewTable::markRect() const
{
    const QRect rect = rowRect(markedRow());
    // A mark scrolled out of sight gives an empty rectangle as well.
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

int CLogItemViewTable::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && current.parent() == rootIndex() && m_page >= 0 ? current.row()
                                                                               : -1;
}

void CLogItemViewTable::ensureRowVisible(int row, int margin)
{
    if (row < 0 || row >= rowCount())
        return;
    const int top = CLogRowLayout::rowTop(row);
    const int bottom = top + CLogRowLayout::RowHeight;
    const int height = viewport()->height();
    int offset = verticalOffset();
    // Take a row from 500 to 520, a margin of 20 and a view 200 high at offset 0: 540 exceeds 200,
    // so the offset becomes 340. The row's top less its margin, 480, is not above that, so 340
    // stands.
    if (bottom + margin > offset + height)
        offset = bottom + margin - height;
    // The row's top wins where the row and its margins do not fit.
    if (top - margin < offset)
        offset = top - margin;
    // The scroll bar limits the value to its range, so margins beyond the first or last row are
    // cut off.
    verticalScrollBar()->setValue(offset);
}

QSize CLogItemViewTable::sizeHint() const
{
    // Asks for room for the whole page; with the minimum of zero below, a layout may give less,
    // and the rows then scroll.
    return QSize(QAbstractItemView::sizeHint().width(), CLogRowLayout::contentHeight(rowCount()));
}

QSize CLogItemViewTable::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRect CLogItemViewTable::visualRect(const QModelIndex& index) const
{
    // Indexes of other pages have row numbers too, so the parent is compared before the number is
    // used.
    if (!index.isValid() || m_page < 0 || index.parent() != rootIndex())
        return {};
    return rowRect(index.row());
}

void CLogItemViewTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex() || m_page < 0)
        return;
    const int row = index.row();
    const int top = CLogRowLayout::rowTop(row);
    const int height = viewport()->height();
    switch (hint) {
    case EnsureVisible:
        ensureRowVisible(row, 0);
        break;
    case PositionAtTop:
        verticalScrollBar()->setValue(top);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(top + CLogRowLayout::RowHeight - height);
        break;
    case PositionAtCenter:
        // Half the free height goes above the row: with a view of 200 and a row of 20 at 500, the
        // offset is 500 - 90 = 410.
        verticalScrollBar()->setValue(top - (height - CLogRowLayout::RowHeight) / 2);
        break;
    }
}

QModelIndex CLogItemViewTable::indexAt(const QPoint& point) const
{
    // Gives the name column's index wherever in the row the point lies, in keeping with the
    // current index set by setMarkedRow().
    return rowIndex(rowAt(point));
}

void CLogItemViewTable::keyboardSearch(const QString& search)
{
    // With no page the root is the model's top level, and a search would run over its items
    // instead of rows.
    if (m_page >= 0)
        QAbstractItemView::keyboardSearch(search);
}

int CLogItemViewTable::rowsPerPage() const
{
    // At least one, so that Page Up and Page Down still move in a viewport lower than a row.
    return qMax(1, viewport()->height() / CLogRowLayout::RowHeight);
}

QModelIndex CLogItemViewTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    if (count == 0)
        return {};
    const int row = currentRow();
    int next = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        // With no current row, a first key press goes to the first row whatever its direction.
        next = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        next = row < 0 ? 0 : row + 1;
        break;
    case MovePageUp:
        next = row < 0 ? 0 : row - rowsPerPage();
        break;
    case MovePageDown:
        next = row < 0 ? 0 : row + rowsPerPage();
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Steps past either end stop there: from row 8 of 10 with 5 rows to a page, Page Down reaches
    // 13 and is held at 9. Left and Right keep the current row.
    return rowIndex(qBound(0, next, count - 1));
}

int CLogItemViewTable::horizontalOffset() const
{
    // The rows are laid out to the viewport's width, so there is nothing to scroll sideways.
    return 0;
}

int CLogItemViewTable::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool CLogItemViewTable::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void CLogItemViewTable::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // Only the height of the rectangle matters, so the rows are looked up at the left edge.
    const int first = rowAt(QPoint(0, rect.top()));
    const int last = rowAt(QPoint(0, rect.bottom()));
    if (first < 0 && last < 0)
        return;
    // When one end lies outside the rows, the end that hit a row stands in for it, which selects
    // that single row.
    const int top = first < 0 ? last : first;
    const int bottom = last < 0 ? first : last;
    selectionModel()->select(QItemSelection(rowIndex(qMin(top, bottom), 0),
                                            rowIndex(qMax(top, bottom), CLogItemModel::ValueColumn)),
                             command | QItemSelectionModel::Rows);
}

QRegion CLogItemViewTable::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect sight = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex())
            continue;
        // The rows of a range are contiguous, so its first and last rectangles span it all. It is
        // then cut to the visible part.
        const QRect span = rowRect(range.top()).united(rowRect(range.bottom()));
        region += span.intersected(sight);
    }
    return region;
}

void CLogItemViewTable::updateGeometries()
{
    // The width goes first, as the row rectangles used from here on derive from it.
    m_layout.setWidth(viewport()->width());
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(ScrollStep);
    bar->setPageStep(qMax(height, 1));
    // The range is what does not fit: content 1000 high in a viewport of 300 scrolls from 0 to
    // 700, and content that fits gives 0 to 0.
    bar->setRange(0, qMax(0, CLogRowLayout::contentHeight(rowCount()) - height));
    QAbstractItemView::updateGeometries();
}

void CLogItemViewTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The old row loses its focus frame, the new one gets it.
    viewport()->update(rowRect(previous.parent() == rootIndex() ? previous.row() : -1));
    viewport()->update(rowRect(currentRow()));
    if (QAccessible::isActive() && hasFocus() && currentRow() >= 0) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The event names the row's name cell, numbered as the accessible object numbers its
        // children.
        event.setChild(CLogItemViewAccessible::childIndex(currentRow(), 0));
        QAccessible::updateAccessibility(&event);
    }
}

void CLogItemViewTable::selectionChanged(const QItemSelection& selected,
                                         const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    const int row = markedRow();
    // Clearing the mark sends no event, as there is no cell to name.
    if (QAccessible::isActive() && row >= 0) {
        QAccessibleEvent event(this, QAccessible::Selection);
        event.setChild(CLogItemViewAccessible::childIndex(row, 0));
        QAccessible::updateAccessibility(&event);
    }
}

QStyleOptionViewItem CLogItemViewTable::rowOption(int row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rowRect(row);
    // The base class fills the state for the view as a whole. These flags are cleared and then set
    // again for this row alone, or all rows would look focused whenever the view is.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Sunken);
    const QModelIndex index = rowIndex(row);
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    // This compares with the index in the name column, so the current index has to be in that
    // column for the frame to show.
    if (m_keyboardCues && hasFocus() && currentIndex() == index)
        option.state |= QStyle::State_HasFocus;
    if (row == m_pressedButtonRow && m_buttonDown)
        option.state |= CLogItemDelegate::ButtonPressed;
    return option;
}

void CLogItemViewTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    // The names stand on white, the values on the grey band, down to the bottom.
    const int band = m_layout.bandLeft();
    // The area is split at the band: for an area from 50 to 149 and a band at 80, white gets 30
    // pixels from 50 and grey gets 70 from 80. A band left of the area leaves no white.
    painter.fillRect(QRect(area.left(), area.top(), qMax(0, band - area.left()), area.height()),
                     Qt::white);
    painter.fillRect(QRect(qMax(area.left(), band), area.top(),
                           area.right() + 1 - qMax(area.left(), band), area.height()),
                     BandColor);

    const int count = rowCount();
    if (count == 0)
        return;
    const int offset = verticalOffset();
    // Limits the work to rows touching the repainted area, partly visible ones included. The last
    // is capped because the area may reach below the final row.
    const int first = qMax(0, CLogRowLayout::rowAt(area.top() + offset));
    const int last = qMin(count - 1, CLogRowLayout::rowAt(area.bottom() + offset));
    for (int row = first; row <= last; ++row)
        m_delegate->paint(&painter, rowOption(row), rowIndex(row));
}

void CLogItemViewTable::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A new size changes the layout width and how much is left to scroll.
    updateGeometries();
}

void CLogItemViewTable::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (m_keyboardCues) {
        m_keyboardCues = false;
        // Repaints the current row before the mark moves, so that its focus frame goes even if the
        // click hits no row.
        viewport()->update(rowRect(currentRow()));
    }
    if (row < 0) {
        event->ignore();
        return;
    }
    // Any mouse button marks the row, and this precedes the signal, so receivers already find it
    // marked.
    setMarkedRow(row);
    Q_EMIT rowPressed(row);
    if (event->button() == Qt::LeftButton && hasButton(row) && buttonRect(row).contains(pos)) {
        // Remembers the row for the move and release handlers; the detail is requested on release,
        // not here.
        m_pressedButtonRow = row;
        m_buttonDown = true;
        viewport()->update(rowRect(row));
    }
}

void CLogItemViewTable::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedButtonRow < 0)
        return;
    // The button follows the pointer as a push button does: it rises when the pointer leaves it
    // and sinks again on return. Repainting happens only on a change.
    const bool over = buttonRect(m_pressedButtonRow).contains(event->position().toPoint());
    if (over != m_buttonDown) {
        m_buttonDown = over;
        viewport()->update(rowRect(m_pressedButtonRow));
    }
}

void CLogItemViewTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressedButtonRow < 0)
        return;
    const int row = m_pressedButtonRow;
    const bool over = buttonRect(row).contains(event->position().toPoint());
    // The press is cleared before the request goes out, so whatever handles the signal finds no
    // button still held down.
    m_pressedButtonRow = -1;
    m_buttonDown = false;
    viewport()->update(rowRect(row));
    // Releasing away from the button cancels the press.
    if (over)
        requestDetail(row);
}

void CLogItemViewTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void CLogItemViewTable::keyPressEvent(QKeyEvent* event)
{
    if (!m_keyboardCues) {
        m_keyboardCues = true;
        viewport()->update(rowRect(currentRow()));
    }
    // Copying is the view's own command (the report's form), not the item view's.
    if (event->matches(QKeySequence::Copy)) {
        // An ignored key event travels on to the parent widget.
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int row = markedRow();
        // Enter is consumed only where there is a value to show; otherwise the parent gets it.
        if (row >= 0 && hasButton(row)) {
            requestDetail(row);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // The base class turns the navigation keys into moveCursor() calls and selects the row
    // returned.
    QAbstractItemView::keyPressEvent(event);
}

void CLogItemViewTable::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu is the marked row's, under its name.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int row = markedRow();
        if (row < 0) {
            event->ignore();
            return;
        }
        // Scrolls first, because the rectangle taken next depends on the scroll offset and the
        // menu should open beside a visible row.
        ensureRowVisible(row, 0);
        const QRect name = rowNameRect(row);
        Q_EMIT rowMenuRequested(
            row, viewport()->mapToGlobal(QPoint(name.left() + rowIndent(row), name.bottom())));
        return;
    }
    const int row = rowAt(event->pos());
    if (row < 0) {
        event->ignore();
        return;
    }
    Q_EMIT rowMenuRequested(row, event->globalPos());
}

void CLogItemViewTable::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Reached by the keyboard with nothing marked here: the first row in sight is marked, so
    // that the focus shows and the arrows start from where the user looks.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason) {
        m_keyboardCues = true;
        if (markedRow() < 0 && rowCount() > 0)
            setMarkedRow(qBound(0, CLogRowLayout::rowAt(verticalOffset()), rowCount() - 1));
    }
    // Needed even when the mark has not moved, as gaining the focus alone can make the frame
    // appear.
    viewport()->update(rowRect(currentRow()));
}

void CLogItemViewTable::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    // rowOption() asks for the focus, so this repaint removes the frame.
    viewport()->update(rowRect(currentRow()));
}

void CLogItemViewTable::requestDetail(int row)
{
    // Callers need not check for the button themselves. The signal carries the whole value with
    // all its lines, not the shortened text on show.
    if (hasButton(row))
        Q_EMIT displayLogDetailRequested(rowValue(row));
}
