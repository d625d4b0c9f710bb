#pragma once

#include <QObject>

/** Work that counts itself in whole steps and announces each step reached, shifted by an
 *  offset so that several reporters can make up one overall progress. */
class CProgressReporter : public QObject
{
    Q_OBJECT

public:
    CProgressReporter();

    /** Number of steps one run reports; fixed for the duration of a run. */
    virtual int stepCount() = 0;

    /** Added to every step reported; set before a run starts. */
    void setStepOffset(int offset) { m_stepOffset = offset; }
    int stepOffset() const { return m_stepOffset; }

Q_SIGNALS:
    void progressChanged(int nProgress);

public Q_SLOTS:
    /** Reports step \a nStep (not clamped) as offset + nStep. */
    void setStep(int nStep);

private:
    int m_stepOffset = 0;
};
