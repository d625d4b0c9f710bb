#pragma once

#include <QStackedWidget>

/** The stack that holds the three log views: whatever its pages ask for, it reports a small
 *  size, so that the largest log page never forces the main window to grow. */
class CSizeBugStackedWidget : public QStackedWidget
{
public:
    explicit CSizeBugStackedWidget(QWidget* parent);

    /** 100 x 100. */
    QSize sizeHint() const override;
    /** 0 x 0. */
    QSize minimumSizeHint() const override;
};
