/*
 * Draws a combo box button from three-piece pixmaps and opens its list on a left press. The press
 * handler waits inside the list's popup() while events keep running, so repaints, resizes and even
 * the button's deletion can happen before that call returns. The pressed and hover flags pick the
 * pixmap set in paintEvent(). fitPopup() ties the list's minimum width to the button's, both when
 * the list is set and after a resize.
 */
#include "twin/ccomboboxbutton.h"

#include "twin/ccomboboxmenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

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
    setFixedHeight(m_up.mid.height());
}

CComboBoxButton::Pieces CComboBoxButton::loadPieces(const QString& left, const QString& mid,
                                                    const QString& right)
{
    return Pieces{QPixmap(left), QPixmap(mid), QPixmap(right)};
}

void CComboBoxButton::setText(const QString& text)
{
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
    // Passes over QPushButton's own hint, so that hint does not keep a layout from narrowing the
    // button; a long text is shortened when painted.
    return QWidget::minimumSizeHint();
}

void CComboBoxButton::mousePressEvent(QMouseEvent* event)
{
    // The base handler is left out on purpose: the button never emits clicked().
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (m_popup) {
        update();
        QPointer<CComboBoxButton> alive(this);
        // bottomLeft() is the last row inside the button, so the offset leaves one free row below
        // it.
        m_popup->popup(mapToGlobal(rect().bottomLeft()) + QPoint(-1, 2));
        // A slot run during the wait may have deleted the button, and then no member may be
        // touched.
        if (!alive)
            return;
        m_pressed = false;
    }
    update();
}

void CComboBoxButton::mouseReleaseEvent(QMouseEvent* event)
{
    // With a list, the press handler clears the flag itself once the list closes.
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
    const QRect mid(QPoint(leftWidth, w.top()), QPoint(w.right() - rightWidth, w.bottom()));
    // With side pieces 10 and 20 wide, a button 30 wide gives a middle from column 10 to 9, which
    // is invalid and skipped.
    if (mid.isValid())
        painter.drawTiledPixmap(mid, pieces.mid, QPointF(0, 0));
    painter.drawPixmap(
        QRect(QPoint(w.right() - rightWidth, w.top()), QPoint(w.right() - 1, w.bottom())),
        pieces.right, pieces.right.rect());

    QRect content(QPoint(leftWidth, w.top()), QPoint(w.right() - rightWidth - 2, w.bottom()));
    if (m_icon) {
        m_icon->paint(
            &painter,
            QRect(content.left(), content.top() + (content.height() - 16) / 2 - 1, 16, 16),
            Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        content.setLeft(content.left() + 21);
    }
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                     elideText(m_text, fontMetrics(), content.width()));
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
    // The list starts one pixel left of the button, so a button 100 wide gets a list covering at
    // least columns -1 to 101.
    m_popup->setMinimumWidth(width() + 3);
    m_popup->layoutItems();
}
