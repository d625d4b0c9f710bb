#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

/** One border strip of a skinned window: painted with a colour or a tiled pixmap, and, when
 *  resizable, a handle that resizes the window from its side or, near its ends, from a
 *  corner. */
class CWindowBorder : public QWidget
{
    Q_OBJECT

public:
    /** Edge bits; a corner is the OR of two. */
    enum Edge
    {
        EdgeLeft = 1,
        EdgeRight = 2,
        EdgeTop = 4,
        EdgeBottom = 8
    };

    /** A strip of \a window on \a side; the last \a cornerSize pixels at each end of the strip
     *  resize diagonally. */
    CWindowBorder(QWidget* window, int side, bool resizable, int cornerSize);

    void setResizable(bool r);
    bool isResizable() const { return m_resizable; }
    void setColor(const QColor& c);
    void setPixmap(const QPixmap& p);
    int side() const { return m_side; }
    /** The edges the pointer was last found over (for the next drag). */
    int edges() const { return m_edges; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* frameWindow() const { return parentWidget(); }
    int edgesAt(const QPoint& pos) const;
    void resizeWindow(const QPoint& globalPos);

    bool m_hasPixmap = false;
    QColor m_color = Qt::black;
    QPixmap m_pixmap;
    int m_side;
    bool m_resizable;
    int m_cornerSize;
    int m_pressX = 0;
    int m_pressY = 0;
    QRect m_pressGeometry;
    int m_edges = 0;
};
