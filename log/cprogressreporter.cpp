/*
 * Emits each step shifted: with offset 10, step 3 announces 13.
 */
#include "log/cprogressreporter.h"

CProgressReporter::CProgressReporter()
    : QObject(nullptr)
{
}

void CProgressReporter::setStep(int nStep)
{
    Q_EMIT progressChanged(m_stepOffset + nStep);
}
