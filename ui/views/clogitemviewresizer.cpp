/*
 * Draws a horizontal bar with a handle and turns dragging it into column width offsets. A left
 * press on the handle starts a drag, moves pass a limited position to setOffset(), and that method
 * updates the handle, repaints and tells listeners.
 */
#include "ui/views/clogitemviewresizer.h"

#include <QMouseEvent>
#include <QPainter>

CLogItemViewResizer::CLogItemViewResizer(QWidget* parent, int minOffset)
    : QWidget(parent)
    , m_minOffset(minOffset)
    , m_barPixmap(QStringLiteral(":/graphics/logitemview_resizebar.png"))
    , m_handlePixmap(QStringLiteral(":/graphics/logitemview_resizehandle.png"))
{
    // Set directly rather than through setOffset(), so construction emits no signal.
    m_handleRect = QRect(QPoint(m_offset, 0), m_handlePixmap.size());
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering.
    setMouseTracking(true);
}

QSize CLogItemViewResizer::sizeHint() const
{
    return QSize(m_handlePixmap.width(), m_barPixmap.height());
}

void CLogItemViewResizer::setOffset(int nOffset)
{
    m_offset = nOffset;
    // The rectangle is renewed before the signal, so a listener reading handleRect() gets the new
    // place.
    m_handleRect = QRect(QPoint(m_offset, 0), m_handlePixmap.size());
    update();
    emit resized(m_offset);
}

QRect CLogItemViewResizer::grabRect() const
{
    return m_handleRect.adjusted(-1, 0, 1, 0);
}

int CLogItemViewResizer::maxOffset() const
{
    // A bar 500 wide with a handle of 10 and a minimum of 50 allows offsets up to 440.
    return width() - m_handlePixmap.width() - m_minOffset;
}

void CLogItemViewResizer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && grabRect().contains(event->position().toPoint()))
        m_dragging = true;
}

void CLogItemViewResizer::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void CLogItemViewResizer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        // The minimum wins when the bar is too narrow for both margins.
        setOffset(qMax(qMin(pos.x(), maxOffset()), m_minOffset));
        return;
    }
    if (grabRect().contains(pos))
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void CLogItemViewResizer::leaveEvent(QEvent*)
{
    unsetCursor();
}

void CLogItemViewResizer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawPixmap(area, m_barPixmap);
    // The handle keeps its own left edge and width but is stretched to the height of the repainted
    // area, over the bar drawn before it.
    const QRect handle(m_handleRect.left(), area.top(), m_handleRect.width(), area.height());
    painter.drawPixmap(handle, m_handlePixmap);
}

void CLogItemViewResizer::resizeEvent(QResizeEvent*)
{
    // A shrinking bar pulls the handle back in; growing it again leaves the offset where it is.
    if (m_offset > maxOffset())
        setOffset(maxOffset());
}
