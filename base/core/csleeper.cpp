/*
 * Pumps the calling thread's events, sleeping between them, until a single-shot timer clears the
 * flag the loop tests.
 */
#include "base/core/csleeper.h"

#include <QCoreApplication>
#include <QTimer>

void CSleeper::wait(int msecs)
{
    m_waiting = true;
    QTimer::singleShot(msecs, this, &CSleeper::timeOut);
    while (m_waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CSleeper::timeOut()
{
    m_waiting = false;
}

void waitProcessingEvents(int msecs)
{
    CSleeper sleeper;
    sleeper.wait(msecs);
}
