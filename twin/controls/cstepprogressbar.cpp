/*
 * Lets the base class paint the bar first, then draws the ticks over it.
 */
#include "twin/controls/cstepprogressbar.h"

#include <QPainter>

CStepProgressBar::CStepProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
}

void CStepProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    const int steps = maximum() - minimum();
    if (steps < 2)
        return;
    // Rounded to whole pixels: width 100 with 4 steps gives 25, so ticks at 23, 48 and 73.
    const int step = int(double(width()) / steps + 0.5);
    const int y = int((height() - 4) * 0.5 + 0.5);
    QPainter painter(this);
    painter.setPen(Qt::white);
    for (int k = 1; k < steps; ++k)
        painter.drawLine(k * step - 2, y, k * step - 2, y + 4);
}
