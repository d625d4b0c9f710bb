/*
 * Draws a combo box button from three-piece pixmaps and lets mouse and keyboard choose from its
 * list. A left press and the opening keys meet in openPopup(), which waits inside the list's
 * popup() while events keep running. Up and Down leave the list closed and go through its
 * enabledNeighbour() and activate() instead, so the choice is reported by the list's signal either
 * way. paintEvent() turns the pressed, hover and focus states into a picture, and fitPopup() keeps
 * the list's minimum width tied to the button's.
 */
#include "twin/controls/ccomboboxbutton.h"

#include "twin/controls/ccomboboxmenu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>

CComboBoxButton::CComboBoxButton(QWidget* parent)
    : QPushButton(parent)
    , m_text(QString(), QStringLiteral("..."))
    , m_up(loadPieces(QStringLiteral(":/graphics/combo_left_up.png"),
                      QStringLiteral(":/graphics/combo_mid_up.png"),
                      QStringLiteral(":/graphics/combo_right_up.png")))
    , m_down(loadPieces(QStringLiteral(":/graphics/combo_left_down.png"),
                        QStringLiteral(":/graphics/combo_mid_down.png"),
                        QStringLiteral(":/graphics/combo_right_down.png")))
    , m_over(loadPieces(QStringLiteral(":/graphics/combo_left_over.png"),
                        QStringLiteral(":/graphics/combo_mid_over.png"),
                        QStringLiteral(":/graphics/combo_right_over.png")))
{
    // Only the height is fixed; the middle piece is tiled to fill whatever width a layout gives.
    setFixedHeight(m_up.mid.height());
}

CComboBoxButton::Pieces CComboBoxButton::loadPieces(const QString& left, const QString& mid,
                                                    const QString& right)
{
    return Pieces{QPixmap(left), QPixmap(mid), QPixmap(right)};
}

void CComboBoxButton::setText(const QString& text)
{
    // The full text is kept and shortened anew on each paint, so a wider button shows more of it
    // again.
    m_text.first = text;
    update();
}

void CComboBoxButton::setIcon(const QIcon* icon)
{
    m_icon = icon;
    update();
}

void CComboBoxButton::setPopup(CComboBoxMenu* popup)
{
    m_popup = popup;
    fitPopup();
}

QSize CComboBoxButton::minimumSizeHint() const
{
    return QWidget::minimumSizeHint();
}

void CComboBoxButton::mousePressEvent(QMouseEvent* event)
{
    // The base handler is left out on purpose: the button never emits clicked().
    if (event->button() != Qt::LeftButton)
        return;
    openPopup();
}

// Without a list this only sets the pressed flag, which the mouse release or keyPressEvent()
// clears again.
void CComboBoxButton::openPopup()
{
    m_pressed = true;
    if (m_popup) {
        // Asked for before the wait, so the pressed look is painted by the events the list
        // processes while open.
        update();
        QPointer<CComboBoxButton> alive(this);
        m_popup->popup(mapToGlobal(rect().bottomLeft()) + QPoint(-1, 2));
        if (!alive)
            return;
        m_pressed = false;
    }
    update();
}

void CComboBoxButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_F4 || (alt && key == Qt::Key_Down)) {
        // Repeats of a held key are swallowed; otherwise a held Return would choose an entry in
        // the list and then open it again at once.
        if (!event->isAutoRepeat())
            openPopup();
        if (!m_popup) {
            m_pressed = false;
            update();
        }
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_popup) {
        // The base would move the focus; a combo box steps through its entries instead.
        const int steps = key == Qt::Key_Up ? -1 : 1;
        // At the end of the list this returns the current entry itself, and the test below keeps
        // it from being triggered a second time.
        QAction* next = m_popup->enabledNeighbour(m_popup->currentAction(), steps);
        if (next && next != m_popup->currentAction())
            m_popup->activate(next);
        return;
    }
    // Not the button's own keys (Space above): Tab, Escape and the rest go on to the window.
    event->ignore();
}

void CComboBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_popup) {
        m_pressed = false;
        update();
    }
}

void CComboBoxButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    m_hover = true;
    update();
}

void CComboBoxButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hover = false;
    update();
}

void CComboBoxButton::paintEvent(QPaintEvent*)
{
    const Pieces& pieces = m_pressed ? m_down : (m_hover ? m_over : m_up);
    const QRect w = rect();
    const int leftWidth = pieces.left.width();
    const int rightWidth = pieces.right.width();

    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, w.top()), QPoint(leftWidth - 1, w.bottom())), pieces.left,
                       pieces.left.rect());
    // The middle shares its last column with the right piece, which is drawn later and covers it.
    const QRect mid(QPoint(leftWidth, w.top()), QPoint(w.right() - rightWidth, w.bottom()));
    if (mid.isValid())
        painter.drawTiledPixmap(mid, pieces.mid, QPointF(0, 0));
    painter.drawPixmap(
        QRect(QPoint(w.right() - rightWidth, w.top()), QPoint(w.right() - 1, w.bottom())),
        pieces.right, pieces.right.rect());

    // For a button 100 wide with side pieces of 4 and 20, the content covers columns 4 to 77 and
    // the right piece starts at 79.
    QRect content(QPoint(leftWidth, w.top()), QPoint(w.right() - rightWidth - 2, w.bottom()));
    if (m_icon) {
        m_icon->paint(
            &painter,
            QRect(content.left(), content.top() + (content.height() - 16) / 2 - 1, 16, 16),
            Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        // 16 pixels for the icon and a gap of 5.
        content.setLeft(content.left() + 21);
    }
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                     elideText(m_text, fontMetrics(), content.width()));

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Ends just before the right piece: with a button 100 wide and a right piece of 20, the
        // last column is 78.
        focus.rect = rect().adjusted(2, 2, -rightWidth - 1, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CComboBoxButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fitPopup();
}

void CComboBoxButton::fitPopup()
{
    if (!m_popup)
        return;
    // Layout starts from the minimum width, so it has to be set first.
    m_popup->setMinimumWidth(width() + 3);
    m_popup->layoutItems();
}
