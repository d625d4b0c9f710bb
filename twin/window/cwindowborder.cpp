/*
 * Paints one edge strip and resizes the parent window when the strip is dragged. Hovering
 * determines the edges under the pointer and the matching cursor, and a left press records the
 * pointer and the window geometry. Each further move computes the new geometry from that record,
 * using the edges found by the last hover.
 */
#include "twin/window/cwindowborder.h"

#include <QMouseEvent>
#include <QPainter>

CWindowBorder::CWindowBorder(QWidget* window, int side, bool resizable, int cornerSize)
    : QWidget(window)
    , m_side(side)
    , m_resizable(resizable)
    , m_cornerSize(cornerSize)
{
    // Tracking delivers moves without a pressed button, which the cursor changes and m_edges
    // depend on.
    setAttribute(Qt::WA_MouseTracking, resizable);
    // Fixes the strip's thickness at its size hint and lets its length follow the window.
    switch (side) {
    case EdgeLeft:
    case EdgeRight:
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        break;
    case EdgeTop:
    case EdgeBottom:
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        break;
    default:
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        break;
    }
}

void CWindowBorder::setResizable(bool r)
{
    m_resizable = r;
    setAttribute(Qt::WA_MouseTracking, r);
}

void CWindowBorder::setColor(const QColor& c)
{
    m_color = c;
    m_hasPixmap = false;
    update();
}

void CWindowBorder::setPixmap(const QPixmap& p)
{
    m_pixmap = p;
    m_hasPixmap = true;
    // The size hint now comes from the pixmap, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize CWindowBorder::sizeHint() const
{
    return m_hasPixmap ? m_pixmap.size() : QSize(1, 1);
}

void CWindowBorder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Global coordinates are needed because the strip itself can move while the window is being
    // resized.
    const QPoint global = event->globalPosition().toPoint();
    m_pressX = global.x();
    m_pressY = global.y();
    m_pressGeometry = frameWindow()->geometry();
}

void CWindowBorder::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_resizable || frameWindow()->isMaximized()) {
        // Clears a resize cursor left from before the window was maximized or the strip made
        // fixed.
        unsetCursor();
        return;
    }
    // The edges are not looked up again during a drag, so one begun at a corner stays diagonal
    // wherever the pointer goes.
    if (event->buttons() & Qt::LeftButton) {
        resizeWindow(event->globalPosition().toPoint());
        return;
    }

    m_edges = edgesAt(event->position().toPoint());
    switch (m_edges) {
    case EdgeLeft:
    case EdgeRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case EdgeTop:
    case EdgeBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case EdgeLeft | EdgeTop:
    case EdgeRight | EdgeBottom:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case EdgeRight | EdgeTop:
    case EdgeLeft | EdgeBottom:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        break;
    }
}

// Starts from the strip's own side and adds a neighbouring edge near either end. On a left strip
// 300 pixels high with a corner size of 8, y = 3 gives EdgeLeft | EdgeTop, y = 150 gives EdgeLeft
// alone and y = 296 gives EdgeLeft | EdgeBottom.
int CWindowBorder::edgesAt(const QPoint& pos) const
{
    int edges = m_side;
    if (m_side == EdgeLeft || m_side == EdgeRight) {
        if (pos.y() < m_cornerSize)
            edges |= EdgeTop;
        else if (pos.y() > height() - m_cornerSize)
            edges |= EdgeBottom;
    } else if (m_side == EdgeTop || m_side == EdgeBottom) {
        if (pos.x() < m_cornerSize)
            edges |= EdgeLeft;
        else if (pos.x() > width() - m_cornerSize)
            edges |= EdgeRight;
    }
    return edges;
}

void CWindowBorder::resizeWindow(const QPoint& globalPos)
{
    // A drag that did not start with a press on this strip has nothing to resize from.
    if (!m_pressGeometry.isValid())
        return;
    QWidget* w = frameWindow();
    const int dx = globalPos.x() - m_pressX;
    const int dy = globalPos.y() - m_pressY;
    const int width = m_pressGeometry.width() + ((m_edges & EdgeLeft) ? -dx : dx);
    const int height = m_pressGeometry.height() + ((m_edges & EdgeTop) ? -dy : dy);
    // The maximum is applied last, so it wins if it conflicts with a minimum.
    const QSize size = QSize(width, height)
                           .expandedTo(w->minimumSize())
                           .expandedTo(w->minimumSizeHint())
                           .boundedTo(w->maximumSize());

    // The edge opposite the dragged one stays where it was.
    QRect geometry = m_pressGeometry;
    // QRect's right() is left() + width() - 1, hence the ones here. For a window spanning x 100 to
    // 499, dragging the left edge 30 pixels outwards gives width 430 and left 499 - 430 + 1 = 70.
    // As the limited size is used, the window stops at its minimum instead of being pushed along.
    if (m_edges & EdgeLeft)
        geometry.setLeft(geometry.right() - size.width() + 1);
    if (m_edges & EdgeTop)
        geometry.setTop(geometry.bottom() - size.height() + 1);
    if (m_edges & EdgeRight)
        geometry.setRight(geometry.left() + size.width() - 1);
    if (m_edges & EdgeBottom)
        geometry.setBottom(geometry.top() + size.height() - 1);
    w->setGeometry(geometry);
}

void CWindowBorder::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_hasPixmap)
        painter.drawTiledPixmap(event->rect(), m_pixmap, QPoint(0, 0));
    else
        painter.fillRect(event->rect(), QBrush(m_color, Qt::SolidPattern));
}
