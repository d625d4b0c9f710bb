/*
 * Checks that waitProcessingEvents() holds its caller for the given milliseconds while events of
 * the calling thread are still delivered. Queued signals and a timer show this on the main thread,
 * and the last case waits on a worker thread.
 */
#include "base/core/csleeper.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

class TestCSleeper : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void ping();

private Q_SLOTS:
    void queuedSignalsRunDuringWait()
    {
        int received = 0;
        connect(
            this, &TestCSleeper::ping, this, [&] { ++received; }, Qt::QueuedConnection);
        Q_EMIT ping();
        Q_EMIT ping();
        QCOMPARE(received, 0);

        QElapsedTimer clock;
        clock.start();
        waitProcessingEvents(300);
        // Five milliseconds of slack let a wait that ends slightly early still pass.
        QVERIFY(clock.elapsed() >= 295);
        QCOMPARE(received, 2);
    }

    void timersFireDuringWait()
    {
        bool fired = false;
        QTimer::singleShot(50, this, [&] { fired = true; });
        waitProcessingEvents(200);
        QVERIFY(fired);
    }

    void waitsOnAWorkerThread()
    {
        // The updater log source waits on the retrieval thread; a QThread has a dispatcher.
        std::atomic<bool> done = false;
        QThread* thread = QThread::create([&] {
            waitProcessingEvents(100);
            done = true;
        });
        thread->start();
        // The thread must have finished before it is deleted below.
        QVERIFY(thread->wait(5000));
        QVERIFY(done);
        delete thread;
    }
};

QTEST_GUILESS_MAIN(TestCSleeper)
#include "tst_csleeper.moc"
