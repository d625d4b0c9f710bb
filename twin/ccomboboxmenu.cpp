/*
 * Shows a popup list of actions and makes its caller wait for the choice. popup() clears m_closed
 * and processes events until a handler sets it again; the mouse press and hide handlers hand their
 * result back through m_selected and m_closed. The item rectangles form a list parallel to the
 * actions, filled by layoutItems() and used for both painting and hit tests, so the two lists must
 * change together.
 */
#include "twin/ccomboboxmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

QStyleOptionMenuItem itemOption(const QWidget* list, const QAction* action)
{
    QStyleOptionMenuItem option;
    option.initFrom(list);
    option.font = list->font();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.text = action->text();
    option.icon = action->icon();
    return option;
}

} // namespace

CComboBoxMenu::CComboBoxMenu(QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_MouseTracking);
}

void CComboBoxMenu::addActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        m_actions.append(action);
        // An empty placeholder keeps the indices in step until layoutItems() fills it.
        m_itemRects.append(QRect());
    }
    layoutItems();
    update();
}

void CComboBoxMenu::clearActions()
{
    m_actions.clear();
    m_itemRects.clear();
    m_hovered = nullptr;
    layoutItems();
    update();
}

QAction* CComboBoxMenu::actionAt(const QPoint& pos) const
{
    for (int i = 0; i < m_itemRects.size(); ++i) {
        if (m_itemRects.at(i).contains(pos))
            return m_actions.at(i);
    }
    return nullptr;
}

QAction* CComboBoxMenu::popup(const QPoint& globalPos)
{
    m_closed = false;
    m_hovered = nullptr;
    m_selected = nullptr;
    move(globalPos);
    show();

    // The list may go away with its owner while the caller waits.
    QPointer<CComboBoxMenu> alive(this);
    // Each pass handles waiting events or sleeps until one comes. alive is tested first, because
    // an event may delete the list and m_closed with it.
    while (alive && !m_closed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!alive)
        return nullptr;

    // m_closed is already true here, so hideEvent() leaves m_selected alone.
    hide();
    QAction* selected = m_selected;
    if (selected)
        Q_EMIT triggered(selected);
    return selected;
}

void CComboBoxMenu::layoutItems()
{
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuVMargin, nullptr, this);
    const int panel = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    const int x0 = hMargin + panel;
    int y = vMargin + panel;
    int width = minimumWidth();

    for (int i = 0; i < m_actions.size(); ++i) {
        const QAction* action = m_actions.at(i);
        const QStyleOptionMenuItem option = itemOption(this, action);
        const QSize size =
            style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(-1, -1), this);
        // The common width is known only after the last item, so the rectangles get theirs in the
        // second loop.
        m_itemRects[i] = QRect(x0, y, 0, size.height());
        width = qMax(width,
                     size.width() + fontMetrics().horizontalAdvance(action->text()) + 2 * x0 - 15);
        y += size.height();
    }

    resize(width, y + vMargin + panel);
    // right() is the last column inside a rectangle: with a width of 100 and x0 of 3, an item
    // covers columns 3 to 96 and leaves 3 free on either side.
    for (QRect& r : m_itemRects)
        r.setRight(r.left() + (width - 2 * x0) - 1);
}

void CComboBoxMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (rect().contains(pos)) {
        // A disabled entry may stay in m_selected while the list is open, since each way of
        // closing sets it anew.
        m_selected = actionAt(pos);
        // A click on a gap or a disabled entry keeps the list open.
        if (!m_selected || !m_selected->isEnabled())
            return;
    } else {
        m_selected = nullptr;
    }
    m_closed = true;
}

void CComboBoxMenu::mouseMoveEvent(QMouseEvent* event)
{
    QAction* hovered = actionAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void CComboBoxMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionMenuItem area;
    area.initFrom(this);
    area.rect = rect();
    style()->drawControl(QStyle::CE_MenuEmptyArea, &area, &painter, this);

    for (int i = 0; i < m_actions.size(); ++i) {
        const QAction* action = m_actions.at(i);
        QStyleOptionMenuItem option = itemOption(this, action);
        option.rect = m_itemRects.at(i);
        option.menuRect = rect();
        // Drops the state initFrom() took from the list widget, so an item shows only its own
        // hover and enabled state.
        option.state = QStyle::State_None;
        if (action == m_hovered)
            option.state |= QStyle::State_Selected;
        if (action->isEnabled())
            option.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
}

void CComboBoxMenu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed from outside (a click elsewhere, the window losing focus): no choice.
    if (!m_closed) {
        m_selected = nullptr;
        m_closed = true;
    }
}
