/*
 * Shows a popup list of actions that can be worked by mouse or keyboard and makes its caller wait
 * for the choice. popup() clears m_closed and processes events until a handler sets it again, with
 * the result left in m_selected. Mouse moves and the arrow keys share m_hovered, so either can
 * carry on from where the other stopped. m_current is the choice kept between openings and only
 * seeds m_hovered. The rectangles from layoutItems() run parallel to the actions and serve both
 * painting and hit tests.
 */
#include "twin/controls/ccomboboxmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// The item geometry CTwinStyle draws menu items with: the icon column, the text's margins and
// the column of a check mark.
constexpr int MenuIconColumn = 21;
constexpr int MenuTextIndent = 5;
constexpr int MenuCheckColumn = 14;

QStyleOptionMenuItem itemOption(const QWidget* list, const QAction* action)
{
    QStyleOptionMenuItem option;
    option.initFrom(list);
    option.font = list->font();
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    // layoutItems() reads the check type as well, to reserve room for the mark.
    if (action->isCheckable())
        option.checkType = QStyleOptionMenuItem::Exclusive;
    option.checked = action->isChecked();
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
    // The list does not own its actions, so no pointer to a removed one is kept as the current
    // choice.
    m_current = nullptr;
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

void CComboBoxMenu::setCurrentAction(QAction* action)
{
    // Null or an action that is not in the list clears the current choice.
    m_current = m_actions.contains(action) ? action : nullptr;
    update();
}

// Reports a choice through the same signal as popup(), without opening the list. m_current stays
// as it is until setCurrentAction() is called.
void CComboBoxMenu::activate(QAction* action)
{
    if (action && action->isEnabled() && m_actions.contains(action))
        Q_EMIT triggered(action);
}

// Steps over enabled entries only, backwards for negative steps. With A, disabled B and C, one
// step from A skips B and returns C. If the list ends early, the farthest enabled entry found is
// returned; if none is found, \a from itself, or null when it is disabled or not in the list.
QAction* CComboBoxMenu::enabledNeighbour(QAction* from, int steps) const
{
    const qsizetype count = m_actions.size();
    qsizetype at = m_actions.indexOf(from);
    // An unknown or null start stands just outside the list, so the first step forwards can land
    // on entry 0 and the first step backwards on the last one.
    if (at < 0)
        at = steps > 0 ? -1 : count;
    QAction* found = nullptr;
    const int direction = steps > 0 ? 1 : -1;
    for (qsizetype i = at + direction; i >= 0 && i < count && steps != 0; i += direction) {
        if (!m_actions.at(i)->isEnabled())
            continue;
        found = m_actions.at(i);
        steps -= direction;
    }
    return found ? found : (from && from->isEnabled() && m_actions.contains(from) ? from : nullptr);
}

QAction* CComboBoxMenu::popup(const QPoint& globalPos)
{
    m_closed = false;
    // The current choice is marked, so the keys start from it.
    m_hovered = m_current;
    m_selected = nullptr;
    // The whole list stays on the screen, its widest entry too.
    QPoint at = globalPos;
    // A position that lies on no screen is used unchanged.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // On a screen with columns 0 to 1919, a list 200 wide asked for at 1800 moves to 1720. One
        // wider than the screen starts at the left edge, as the inner qMax() keeps the upper bound
        // from falling below the lower.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - width())));
        // A list too tall for the room below moves up just far enough to end at the bottom of the
        // area, but not above its top.
        if (at.y() + height() > area.bottom() + 1)
            at.setY(qMax(area.top(), area.bottom() + 1 - height()));
    }
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);

    // The list may go away with its owner while the caller waits.
    QPointer<CComboBoxMenu> alive(this);
    while (alive && !m_closed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!alive)
        return nullptr;

    // m_closed is already true, so hideEvent() does not wipe the choice.
    hide();
    // The local copy means that no member is read after the signal, during which a slot may delete
    // the list.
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
        const QFontMetrics metrics(option.font);
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        // What the item needs drawn whole: the style's item size for its text and icon, and
        // never less than the text itself with the icon column and the margins.
        const QSize contents(metrics.horizontalAdvance(text), metrics.height());
        const QSize size = style()->sizeFromContents(QStyle::CT_MenuItem, &option, contents, this);
        // A check box takes the icon column of an entry without icon; beside an icon the mark
        // stands right of the text.
        const bool checkable = option.checkType != QStyleOptionMenuItem::NotCheckable;
        const bool hasIcon = !option.icon.isNull();
        const int iconColumn = hasIcon || checkable ? MenuIconColumn : MenuTextIndent;
        // For a text 80 wide this gives 90 for a plain entry, 106 with an icon or a check mark
        // alone, and 120 with both.
        const int needed = iconColumn + contents.width() + MenuTextIndent +
                           (hasIcon && checkable ? MenuCheckColumn : 0);
        m_itemRects[i] = QRect(x0, y, 0, size.height());
        width = qMax(width, qMax(size.width(), needed) + 2 * x0);
        y += size.height();
    }

    resize(width, y + vMargin + panel);
    // Widths can be set only now that the widest entry is known. All items get the same one, so a
    // click right of a short text still hits its entry.
    for (QRect& r : m_itemRects)
        r.setRight(r.left() + (width - 2 * x0) - 1);
}

void CComboBoxMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int key = event->key();
        // As many steps as there are entries always reach the end of the list, where
        // enabledNeighbour() stops at the last enabled entry it met.
        const int far = int(m_actions.size());
        const int steps = key == Qt::Key_Up                              ? -1
                          : key == Qt::Key_Down                          ? 1
                          : key == Qt::Key_PageUp || key == Qt::Key_Home ? -far
                                                                         : far;
        // Home and End start outside the list: with 4 entries, Home walks 4 steps back from behind
        // the last one and so finds the first enabled entry, whatever is hovered.
        const bool fromEnd = key == Qt::Key_Home || key == Qt::Key_End;
        if (QAction* next = enabledNeighbour(fromEnd ? nullptr : m_hovered, steps)) {
            m_hovered = next;
            update();
        }
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing hovered, or a disabled entry under the mouse, the key does nothing and the
        // list stays open.
        if (m_hovered && m_hovered->isEnabled()) {
            m_selected = m_hovered;
            m_closed = true;
        }
        break;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The choice is cleared before closing, because an earlier click on a disabled entry may
        // have left that entry in m_selected.
        m_selected = nullptr;
        m_closed = true;
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void CComboBoxMenu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (rect().contains(pos)) {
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
    // Over a gap or outside the list this is null, which removes the highlight.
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
        // Replaces the widget's own state from initFrom(), so the highlight depends on m_hovered
        // alone.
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
        // popup() sees m_closed after the current events are handled and then returns null.
        m_selected = nullptr;
        m_closed = true;
    }
}
