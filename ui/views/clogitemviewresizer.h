#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

/** The bar above a log item view whose handle the user drags to set the width of the name
 *  column. The handle stays at least the minimum offset away from both ends while dragged. */
class CLogItemViewResizer : public QWidget
{
    Q_OBJECT

public:
    CLogItemViewResizer(QWidget* parent, int minOffset);

    int offset() const { return m_offset; }
    int minOffset() const { return m_minOffset; }
    QRect handleRect() const { return m_handleRect; }
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

public Q_SLOTS:
    /** Moves the handle's left edge to \a nOffset (not limited) and emits resized(). */
    void setOffset(int nOffset);

Q_SIGNALS:
    void resized(int nOffset);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /** The handle widened by one pixel on each side: where it can be grabbed. */
    QRect grabRect() const;
    /** The largest offset that keeps the handle and the right margin inside the bar. */
    int maxOffset() const;

    int m_offset = 100;
    QRect m_handleRect;
    int m_minOffset;
    QPixmap m_barPixmap;
    QPixmap m_handlePixmap;
    bool m_dragging = false;
};
