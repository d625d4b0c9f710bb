/*
 * Answers both size queries with constants, so the pages' own hints play no part.
 */
#include "ui/views/csizebugstackedwidget.h"

CSizeBugStackedWidget::CSizeBugStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
{
}

QSize CSizeBugStackedWidget::sizeHint() const
{
    return QSize(100, 100);
}

QSize CSizeBugStackedWidget::minimumSizeHint() const
{
    return QSize(0, 0);
}
