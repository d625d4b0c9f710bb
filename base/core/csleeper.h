#pragma once

#include <QObject>

/** Waits for a while without blocking the calling thread's events: queued signals, timers and
 *  repaints go on during the wait. The thread needs an event dispatcher. */
class CSleeper : public QObject
{
    Q_OBJECT

public:
    CSleeper() = default;

    /** Returns after \a msecs milliseconds, processing events meanwhile. */
    void wait(int msecs);

private Q_SLOTS:
    void timeOut();

private:
    bool m_waiting = false;
};

/** Waits \a msecs milliseconds on the calling thread while it keeps processing its events. */
void waitProcessingEvents(int msecs);
