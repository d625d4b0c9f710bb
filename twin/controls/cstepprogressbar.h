#pragma once

#include <QProgressBar>

/** The wizard's step bar: a progress bar divided into its steps by white ticks. */
class CStepProgressBar : public QProgressBar
{
public:
    explicit CStepProgressBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
