/*
 * Checks how a CLogProcessor runs its log sources in order, reports titles and progress, handles
 * aborts and writes the combined report. Two fake sources drive the retrieval tests: one reports
 * scripted steps and finishes, the other stops at a gate so that a test can act in the middle of a
 * run. retrieve() keeps handling events while a source works, so timers in the main thread can
 * call the processor again from inside it. An aborted source goes on in a thread that stays a
 * child of the processor until it ends, and its late result must not show. The export tests use a
 * fixture with known logs and look at what is left in temporary folders.
 */
#include "log/clogcontent.h"
#include "log/clogsource.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/export/creportformat.h"
#include "log/export/reportformats.h"
#include "log/logstatus.h"
#include "log/processor/clogprocessor.h"
#include "log/processor/clogretrievalthread.h"
#include "tests/support/log/creportfixture.h"
#include "tests/support/log/jsonreport.h"
#include "tests/support/progresssteps.h"

#include <QDir>
#include <QFile>
#include <QReadWriteLock>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** Reports the first \a reported of its \a steps steps and leaves a document naming the run. */
class CScriptedSource : public CLogSource
{
public:
    // A negative count means that every step is reported; 0 is a real value and reports none.
    CScriptedSource(const QString& title, int steps, int reported = -1)
        : CLogSource(title, false)
        , m_steps(steps)
        , m_reported(reported < 0 ? steps : reported)
    {
    }

    // Gives the planned steps even if fewer will be reported, since the processor builds its total
    // and its offsets from this number.
    int stepCount() override { return m_steps; }
    // The content is invalid from the first write until the last step, so a reader that sees the
    // valid flag sees a finished document.
    void retrieve() override
    {
        // The number goes into the document text, which lets a test tell the result of a second
        // run from a leftover of the first.
        const int run = ++runs;
        content()->setValid(false);
        content()->setDocument(new QString(title() + QStringLiteral(" run %1").arg(run)));
        for (int k = 1; k <= m_reported; ++k)
            setStep(k);
        content()->setValid(true);
    }
    // Only counts the call. retrieve() does not look at it, so an abort does not shorten a run.
    void abortRetrieval() override { ++aborts; }

    // Atomic because a run counts in the retrieval thread while the test reads the counters in its
    // own.
    std::atomic<int> runs{0};
    std::atomic<int> aborts{0};

private:
    int m_steps;
    int m_reported;
};

/** Holds a read lock while it waits for the test to open its gate, then reports its two steps
 *  and writes a late result. */
class CBlockingSource : public CLogSource
{
public:
    // The lock is only borrowed and must outlive the source, which is why the tests declare it
    // before the source.
    explicit CBlockingSource(QReadWriteLock* lock)
        : CLogSource(QStringLiteral("Slow log"), false)
        , m_lock(lock)
    {
    }

    int stepCount() override { return 2; }
    void retrieve() override
    {
        ++runs;
        // Held until retrieve() returns, so a test can tell from a write lock whether the source
        // still uses what it shares.
        QReadLocker locker(m_lock);
        // The old result is wiped before started is released. An abort made after that signal
        // therefore always meets a run that has already cleared the content it sees.
        content()->setValid(false);
        content()->clear();
        started.release();
        if (blocking)
            gate.acquire();
        // Reached only once the gate is open, so after an abort these steps and the document come
        // too late.
        setStep(1);
        content()->setDocument(new QString(QStringLiteral("late result")));
        setStep(2);
        content()->setValid(true);
        // Counted while the read lock is still held, because the locker is destroyed after this
        // line. The tests therefore wait for the thread or the processor to go before they try the
        // write lock.
        ++finished;
    }

    // Both semaphores start at 0: started gets one permit per run, and gate makes a run wait until
    // the test releases one.
    QSemaphore started;
    QSemaphore gate;
    // Read once in each run, after started is released. Changing it does not free a run that
    // already waits at the gate, but lets later runs pass.
    std::atomic<bool> blocking{true};
    std::atomic<int> runs{0};
    std::atomic<int> finished{0};

private:
    QReadWriteLock* m_lock;
};

/** Runs \a action on the main thread once the blocking source has started. */
void whenStarted(CBlockingSource& source, QObject* context, std::function<void()> action)
{
    // The main thread is inside retrieve() by then and can only act through events, so a timer
    // polls for the start.
    auto* timer = new QTimer(context);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, context, [timer, &source, action] {
        // Must not block: waiting here would stop the event loop that retrieve() runs on.
        if (!source.started.tryAcquire())
            return;
        // Stopped before the action, because the action may call retrieve() and handle events
        // there, in which this timer could fire again. It is deleted later since its own signal is
        // still being delivered.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

/** Lets every run of \a source through, so that a failed test does not hang in the end. */
void releaseForGood(CBlockingSource& source)
{
    // The flag comes first, so runs that start from now on skip the gate. The permits then free a
    // run that is already waiting; 16 is more than any test here needs.
    source.blocking = false;
    source.gate.release(16);
}

// Returns a null string if there is no document, so a comparison with the expected text fails
// instead of crashing.
QString documentOf(CLogSource& source)
{
    const QString* document = source.content()->document();
    return document ? *document : QString();
}

} // namespace

class TestLogProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressStaysWithinTheTotalAndEndsOnIt_data()
    {
        // n is the step count the PC log announces; the other columns say how many steps each
        // source really reports.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("mobileReported");
        QTest::addColumn<int>("pcReported");
        QTest::addColumn<int>("updexReported");

        QTest::newRow("every step") << 17 << 12 << 17 << 2;
        QTest::newRow("PC log stops early") << 17 << 12 << 3 << 2;
        // Even without a step from the mobile log, the first PC step must be 13, because the
        // offset counts announced steps.
        QTest::newRow("mobile log reports nothing") << 5 << 0 << 5 << 2;
        QTest::newRow("updater stops after one") << 1 << 12 << 1 << 1;
        QTest::newRow("no PC items") << 0 << 12 << 0 << 2;
    }

    // In the row "PC log stops early" n is 17. The mobile log gives 1 to 12, the PC log 13 to 15,
    // and the updater starts behind 12 + 17 = 29 with 30 and 31. The total 31 then follows once
    // more, so the numbers may jump ahead but never go back.
    void progressStaysWithinTheTotalAndEndsOnIt()
    {
        QFETCH(int, n);
        QFETCH(int, mobileReported);
        QFETCH(int, pcReported);
        QFETCH(int, updexReported);

        CScriptedSource mobile(QStringLiteral("Mobile device log"), 12, mobileReported);
        CScriptedSource pc(QStringLiteral("PC log"), n, pcReported);
        CScriptedSource updex(QStringLiteral("Updex log"), 2, updexReported);
        CLogProcessor processor;
        processor.addSource(&mobile);
        processor.addSource(&pc);
        processor.addSource(&updex);
        // The 14 is made up of the 12 mobile and 2 updater steps.
        QCOMPARE(processor.stepCount(), 14 + n);

        QSignalSpy spy(&processor, &CProgressReporter::progressChanged);
        processor.retrieve();

        // Each source's steps behind the steps of those before it, then the total once more.
        QList<int> expected;
        for (int k = 1; k <= mobileReported; ++k)
            expected << k;
        for (int k = 1; k <= pcReported; ++k)
            expected << 12 + k;
        for (int k = 1; k <= updexReported; ++k)
            expected << 12 + n + k;
        // Sent even if the last step was already the total, so a progress display ends full
        // whatever the sources left out.
        expected << 14 + n;
        QCOMPARE(progressSteps(spy), expected);
        // After a run the offset is back at 0 and no retrieval thread is left among the children.
        QCOMPARE(processor.stepOffset(), 0);
        QVERIFY(!processor.findChild<CLogRetrievalThread*>());
    }

    void titlesComeInSourceOrderBeforeEachSource()
    {
        CScriptedSource first(QStringLiteral("Mobile device log"), 2);
        CScriptedSource nameless(QString(), 1);
        CScriptedSource last(QStringLiteral("Updex log"), 1);
        CLogProcessor processor;
        processor.addSource(&first);
        processor.addSource(&nameless);
        processor.addSource(&last);

        // Both signals write into one list, because two separate spies could not show whether a
        // title came before the steps of its source.
        QStringList journal;
        connect(&processor, &CLogProcessor::actionTitleChanged, this,
                [&journal](const QString& title) { journal << title; });
        connect(&processor, &CProgressReporter::progressChanged, this,
                [&journal](int step) { journal << QString::number(step); });
        processor.retrieve();

        // The steps 2 + 1 + 1 give 4: the first source reports 1 and 2, the nameless one 3, the
        // last one 4, and the total 4 follows. Without a name the title keeps its space before the
        // dots.
        QCOMPARE(journal,
                 (QStringList{"Retrieving Mobile device log...", "1", "2", "Retrieving ...", "3",
                              "Retrieving Updex log...", "4", "4"}));
        QCOMPARE(documentOf(first), QStringLiteral("Mobile device log run 1"));
        QVERIFY(first.content()->isValid());
        QVERIFY(last.content()->isValid());
    }

    // The scripted source never sets a status itself, so the title found at the end must come from
    // the processor.
    void everyRetrievalPresetsTheAbortedStatus()
    {
        CScriptedSource source(QStringLiteral("Updex log"), 2);
        CLogProcessor processor;
        processor.addSource(&source);
        processor.retrieve();
        processor.retrieve();
        QCOMPARE(source.runs.load(), 2);
        QCOMPARE(documentOf(source), QStringLiteral("Updex log run 2"));
        QVERIFY(source.content()->isValid());
        // A finished source keeps the status set before the run; only its payload is shown.
        QCOMPARE(source.content()->statusTitle(), QStringLiteral("Log retrieval aborted"));
    }

    void retrieveDuringARetrievalReturnsAtOnce()
    {
        QReadWriteLock lock;
        CScriptedSource first(QStringLiteral("First"), 1);
        CBlockingSource slow(&lock);
        CScriptedSource last(QStringLiteral("Last"), 1);
        CLogProcessor processor;
        processor.addSource(&first);
        processor.addSource(&slow);
        processor.addSource(&last);
        QSignalSpy titles(&processor, &CLogProcessor::actionTitleChanged);

        bool innerReturned = false;
        // -1 means that the action never ran, which differs from 0, the count of finished runs
        // expected at that moment.
        int finishedWhenInnerReturned = -1;
        // The action runs inside the outer retrieve() below, while the second source waits at its
        // gate.
        whenStarted(slow, this, [&] {
            processor.retrieve();
            innerReturned = true;
            finishedWhenInnerReturned = slow.finished;
            // The gate opens only after the inner call has returned. If that call waited for the
            // running source, neither could go on and the test would hang.
            slow.gate.release();
        });
        processor.retrieve();

        QVERIFY(innerReturned);
        QCOMPARE(finishedWhenInnerReturned, 0); // it did not wait for the running source
        QCOMPARE(first.runs.load(), 1);
        QCOMPARE(slow.runs.load(), 1);
        QCOMPARE(last.runs.load(), 1);
        // One title per source, all from the outer call; the inner one announced nothing.
        QCOMPARE(titles.size(), 3);
        QCOMPARE(documentOf(slow), QStringLiteral("late result"));
        QVERIFY(slow.content()->isValid());
    }

    void abortWhileIdleDoesNothing()
    {
        CScriptedSource source(QStringLiteral("PC log"), 3);
        CLogProcessor processor;
        processor.addSource(&source);
        processor.retrieve();

        // Created after the retrieval, so the spies count only what the abort itself sends.
        QSignalSpy progress(&processor, &CProgressReporter::progressChanged);
        QSignalSpy titles(&processor, &CLogProcessor::actionTitleChanged);
        processor.abortRetrieval();
        // Delivers anything the abort may have queued, so that a late signal would still be
        // counted.
        QCoreApplication::processEvents();

        // The abort is not passed on to the sources when nothing is running.
        QCOMPARE(source.aborts.load(), 0);
        QVERIFY(source.content()->isValid());
        QCOMPARE(documentOf(source), QStringLiteral("PC log run 1"));
        QCOMPARE(progress.size(), 0);
        QCOMPARE(titles.size(), 0);
    }

    void abortWithoutAnEarlierLogSaysAborted()
    {
        QReadWriteLock lock;
        CBlockingSource slow(&lock);
        CLogProcessor processor;
        processor.addSource(&slow);
        whenStarted(slow, this, [&] { processor.abortRetrieval(); });
        processor.retrieve();
        // There was no earlier log to go back to, so the content is invalid, and the status set
        // before the run is what remains to be shown.
        QVERIFY(!slow.content()->isValid());
        QVERIFY(!slow.content()->isEmpty());
        QCOMPARE(slow.content()->statusTitle(), QStringLiteral("Log retrieval aborted"));
        slow.gate.release();
        // The abort leaves the thread running as a child of the processor, which is how the test
        // gets hold of it. The time limit on the wait keeps a stuck thread from hanging the test
        // forever.
        auto* abandoned = processor.findChild<CLogRetrievalThread*>();
        QVERIFY(abandoned);
        QVERIFY(abandoned->wait(60000));
        QCoreApplication::processEvents();
        // By now the source has written its document and set the valid flag, yet the content seen
        // here has not changed.
        QVERIFY(!slow.content()->isValid());
    }

    void abortLeavesTheSlowSourceBehind()
    {
        QReadWriteLock lock;
        CScriptedSource first(QStringLiteral("First"), 1);
        CBlockingSource slow(&lock);
        CScriptedSource last(QStringLiteral("Last"), 1);
        // Payloads of an earlier retrieval.
        slow.content()->setDocument(new QString(QStringLiteral("slow before")));
        // Both logs are valid before the run, so the checks below can tell a kept log from one
        // that was wiped or replaced.
        slow.content()->setValid(true);
        last.content()->setDocument(new QString(QStringLiteral("last before")));
        last.content()->setValid(true);

        CLogProcessor processor;
        processor.addSource(&first);
        processor.addSource(&slow);
        processor.addSource(&last);
        QSignalSpy progress(&processor, &CProgressReporter::progressChanged);

        bool abortReturned = false;
        // Called from an event inside retrieve(); this abort is what lets the outer call return
        // while the gate is still closed.
        whenStarted(slow, this, [&] {
            processor.abortRetrieval();
            abortReturned = true;
        });
        processor.retrieve();

        // Back while the slow source still waits for its gate.
        QVERIFY(abortReturned);
        QCOMPARE(slow.finished.load(), 0);
        QCOMPARE(last.runs.load(), 0);
        // The steps announced are 1 + 2 + 1 = 4, and an aborted run ends on that total too,
        // although only the first source completed its steps.
        QCOMPARE(progressSteps(progress).constLast(), 4);
        // The abort reaches every source, also the one that has finished and the one that was
        // never started.
        QCOMPARE(first.aborts.load(), 1);
        QCOMPARE(last.aborts.load(), 1);

        QVERIFY(first.content()->isValid());
        // A source that finished before the abort keeps its new result; only the source cut off
        // and those after it show their earlier logs.
        QCOMPARE(documentOf(first), QStringLiteral("First run 1"));
        // The log cut off keeps what it showed before the run: cancelling loses no good log.
        QVERIFY(slow.content()->isValid());
        QCOMPARE(documentOf(slow), QStringLiteral("slow before"));
        // The status says aborted although the old log is valid, so the two have to be read
        // together: a valid log is shown, not its status.
        QCOMPARE(slow.content()->statusTitle(), QStringLiteral("Log retrieval aborted"));
        QVERIFY(last.content()->isValid());
        QCOMPARE(documentOf(last), QStringLiteral("last before"));

        // The source still holds its lock while it works, and gives it up when it ends.
        QVERIFY(!lock.tryLockForWrite());
        // Drops the progress of the aborted run, so that anything counted from here on comes from
        // the abandoned source.
        progress.clear();
        slow.gate.release();
        auto* abandoned = processor.findChild<CLogRetrievalThread*>();
        QVERIFY(abandoned);
        // The thread ends only after retrieve() has returned, so the read lock has been released
        // when this wait succeeds.
        QVERIFY(abandoned->wait(60000));
        QCOMPARE(slow.finished.load(), 1);
        QVERIFY(lock.tryLockForWrite());
        lock.unlock();

        // Its late result and progress never show.
        QCoreApplication::processEvents();
        QCOMPARE(progress.size(), 0);
        QVERIFY(slow.content()->isValid());
        QCOMPARE(documentOf(slow), QStringLiteral("slow before"));

        // Once the abandoned run is gone the next retrieval runs every source again.
        QTRY_VERIFY(!processor.findChild<CLogRetrievalThread*>());
        // No one will open the gate during the next run, since the main thread is busy inside
        // retrieve().
        slow.blocking = false;
        processor.retrieve();
        QCOMPARE(first.runs.load(), 2);
        QCOMPARE(slow.runs.load(), 2);
        // Still 1, because the aborted retrieval never got as far as this source; the others ran
        // in both.
        QCOMPARE(last.runs.load(), 1);
        // The same text that was held back above now shows, because this run was not abandoned.
        QCOMPARE(documentOf(slow), QStringLiteral("late result"));
        QVERIFY(slow.content()->isValid());
    }

    void refreshRightAfterAnAbortRunsEverySourceOnce_data()
    {
        // The refresh comes either after the aborted retrieve() has returned, or nested in it,
        // from the same event that aborted.
        QTest::addColumn<bool>("fromTheAbort");
        QTest::newRow("after the aborted call returned") << false;
        QTest::newRow("from the event that aborted") << true;
    }

    void refreshRightAfterAnAbortRunsEverySourceOnce()
    {
        QFETCH(bool, fromTheAbort);

        QReadWriteLock lock;
        CScriptedSource first(QStringLiteral("First"), 1);
        CBlockingSource slow(&lock);
        CScriptedSource last(QStringLiteral("Last"), 1);
        CLogProcessor processor;
        processor.addSource(&first);
        processor.addSource(&slow);
        processor.addSource(&last);
        // Declared after the processor and so run before its destructor, which waits for the
        // source. If a check fails early, the gate is opened first and the destructor can finish.
        const auto openGate = qScopeGuard([&] { releaseForGood(slow); });
        QSignalSpy progress(&processor, &CProgressReporter::progressChanged);
        QSignalSpy titles(&processor, &CLogProcessor::actionTitleChanged);

        // The abandoned source lets go only after a while; until then nothing new may start.
        int firstRunsAtRelease = -1;
        // Lets the second run pass the gate at once, while the first one stays there for 50 ms
        // more. The timer fires while the new retrieve() waits, so the locals it uses by reference
        // still exist.
        auto releaseLater = [&] {
            slow.blocking = false;
            QTimer::singleShot(50, this, [&] {
                // Records whether the refresh has already started a source while the abandoned run
                // was still at the gate.
                firstRunsAtRelease = first.runs;
                // Forgets the signals of the aborted run just before the new one can begin, which
                // is why exact lists can be compared below.
                progress.clear();
                titles.clear();
                slow.gate.release();
            });
        };
        whenStarted(slow, this, [&] {
            processor.abortRetrieval();
            if (fromTheAbort) {
                releaseLater();
                // Runs inside the outer retrieve(), which has been aborted but has not returned
                // yet.
                processor.retrieve();
            }
        });
        processor.retrieve();
        if (!fromTheAbort) {
            QCOMPARE(slow.finished.load(), 0);
            releaseLater();
            processor.retrieve();
        }

        // The 1 is the run before the abort. 2 would mean that the refresh started while the old
        // source was still working, and -1 that the timer never fired.
        QCOMPARE(firstRunsAtRelease, 1);
        QCOMPARE(first.runs.load(), 2);
        QCOMPARE(slow.runs.load(), 2);
        QCOMPARE(slow.finished.load(), 2);
        // Only the refresh reached this source, while the two before it ran twice.
        QCOMPARE(last.runs.load(), 1);
        // Only the new run's steps, each once, then the total (the aborted call adds its own
        // total after a run made from its events).
        QList<int> expected{1, 2, 3, 4, 4};
        if (fromTheAbort)
            expected << 4;
        QCOMPARE(progressSteps(progress), expected);
        // One title per source from the new run, as those sent earlier were cleared.
        QCOMPARE(titles.size(), 3);
        QCOMPARE(documentOf(slow), QStringLiteral("late result"));
        QVERIFY(slow.content()->isValid());
        QCOMPARE(documentOf(last), QStringLiteral("Last run 1"));
        QTRY_VERIFY(!processor.findChild<CLogRetrievalThread*>());
        QVERIFY(lock.tryLockForWrite());
        lock.unlock();
    }

    void abortDuringTheWaitEndsIt_data()
    {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("aborted") << false;
        QTest::newRow("asked again at once") << true;
    }

    void abortDuringTheWaitEndsIt()
    {
        QFETCH(bool, askedAgain);

        QReadWriteLock lock;
        CScriptedSource other(QStringLiteral("Other"), 1);
        CBlockingSource slow(&lock);
        // Held by pointer so that the test can destroy it at a chosen point and look at the lock
        // afterwards.
        auto processor = std::make_unique<CLogProcessor>();
        processor->addSource(&other);
        processor->addSource(&slow);
        const auto openGate = qScopeGuard([&] { releaseForGood(slow); });
        // Aborts the first run and leaves a source at the gate; the second retrieve() below then
        // has something to wait for.
        whenStarted(slow, this, [&] { processor->abortRetrieval(); });
        processor->retrieve();
        // Set once the first run is already waiting, so it stays at the gate while a second run
        // would pass.
        slow.blocking = false;

        QSignalSpy progress(processor.get(), &CProgressReporter::progressChanged);
        bool innerReturned = false;
        // Fires while the retrieve() below waits for the abandoned source, so this abort hits the
        // wait and not a running retrieval.
        QTimer::singleShot(20, this, [&] {
            processor->abortRetrieval();
            if (!askedAgain)
                return;
            // Takes back the abort. The call must return by itself, because the gate is opened
            // only by the timer started after it.
            processor->retrieve();
            innerReturned = true;
            QTimer::singleShot(20, this, [&] { slow.gate.release(); });
        });
        processor->retrieve();

        if (askedAgain) {
            // The wait went on and ran every source.
            QVERIFY(innerReturned);
            QCOMPARE(other.runs.load(), 2);
            QCOMPARE(slow.runs.load(), 2);
            // Other gives 1, the slow source 2 and 3, then the total 3 follows; the abort during
            // the wait left no trace in the progress.
            QCOMPARE(progressSteps(progress), (QList<int>{1, 2, 3, 3}));
        } else {
            // Back without running anything, while the abandoned source still works.
            QCOMPARE(other.runs.load(), 1);
            QCOMPARE(slow.runs.load(), 1);
            QCOMPARE(slow.finished.load(), 0);
            // Even a call that ran no source ends on the total, which is 1 + 2 = 3.
            QCOMPARE(progressSteps(progress), QList<int>{3});
            // Needed before the processor is destroyed: its destructor waits for the source, which
            // would otherwise stay at the gate.
            slow.gate.release();
        }

        // Destroying the processor waits for the source to let go of the shared objects.
        processor.reset();
        // The abandoned run counts as finished in both cases; the second one exists only if the
        // retrieval was asked for again.
        QCOMPARE(slow.finished.load(), askedAgain ? 2 : 1);
        QVERIFY(lock.tryLockForWrite());
        lock.unlock();
    }

    // The processor's retrieval thread relies on this: a source writes through content(), and an
    // abandoned run must not reach the content on display.
    void standInIsSeenOnlyByItsThread()
    {
        CScriptedSource source(QStringLiteral("Log"), 1);
        CLogContent* real = source.content();
        CLogContent standIn(false, source.title());
        CLogContent* seenThere = nullptr;
        CLogContent* seenAfter = nullptr;
        // The thread records what it sees, and the test compares only after wait(), so the plain
        // pointers need no lock.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            source.setThreadContent(&standIn);
            seenThere = source.content();
            source.setLogStatus(UpdexLogMissing);
            source.setThreadContent(nullptr);
            seenAfter = source.content();
        }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QCOMPARE(seenThere, &standIn);
        QCOMPARE(seenAfter, real);
        QCOMPARE(source.content(), real);
        QCOMPARE(standIn.statusTitle(), QStringLiteral("Updex log not present"));
        QVERIFY(real->statusTitle().isEmpty());
    }

    void exportWritesTheReport()
    {
        // Declared first, so the logs outlive the exporter and the processor that refer to them.
        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        // Sources added before and after the exporter both reach it, in order.
        processor.addSource(&fixture.mobileLog);
        processor.setExporter(&exporter);
        processor.addSource(&fixture.pcLog);
        processor.addSource(&fixture.updexLog);
        processor.setExportFileName(QStringLiteral("diagnova_log_pc_123.txt"));
        QCOMPARE(processor.exportFileName(), QStringLiteral("diagnova_log_pc_123.txt"));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("diagnova_log_pc_123.txt"));
        {
            // An earlier, longer file goes entirely.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // If the export wrote over the start of this file without cutting it, the rest of the
            // 100000 bytes would remain and the comparison would fail.
            old.write(QByteArray(100000, 'x'));
        }
        QVERIFY(processor.exportToDirectory(QDir(folder.path())));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report contains the time of writing, so both sides get the same fixed time stamp
        // before they are compared.
        QCOMPARE(withFixedTimeStamp(file.readAll()),
                 withFixedTimeStamp(CReportFixture::expectedReport()));
    }

    void reportInAFormatGoesUnderTheNameGiven_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("json");

        QTest::newRow("text") << "text"
                              << "chosen.txt" << false;
        QTest::newRow("json") << "json"
                              << "diagnova_log_pc_123.json" << true;
        // The format comes from the argument and not from the ending of the name: this file must
        // hold JSON although it ends in .txt.
        QTest::newRow("json under any name") << "json"
                                             << "report.txt" << true;
    }

    void reportInAFormatGoesUnderTheNameGiven()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QFETCH(bool, json);

        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        processor.addSource(&fixture.mobileLog);
        processor.addSource(&fixture.pcLog);
        processor.addSource(&fixture.updexLog);
        processor.setExporter(&exporter);
        // Differs from the names in the rows "text" and "json under any name", so a report written
        // under this name instead of the given one would be noticed.
        processor.setExportFileName(QStringLiteral("diagnova_log_pc_123.txt"));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const CReportFormat* chosen = ReportFormats::find(format);
        // find() returns a pointer that is dereferenced below, so an unknown format name has to
        // end the test here.
        QVERIFY(chosen);
        QVERIFY(processor.exportReport(QDir(folder.path()), fileName, *chosen));
        QFile file(folder.filePath(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (json)
            QCOMPARE(JsonReport::withFixedTimeAndVersion(file.readAll()),
                     JsonReport::expectedReport());
        else
            QCOMPARE(withFixedTimeStamp(file.readAll()),
                     withFixedTimeStamp(CReportFixture::expectedReport()));
        // The export file name, which the drag export uses, is still the text report's.
        QCOMPARE(processor.exportFileName(), QStringLiteral("diagnova_log_pc_123.txt"));
        // Hidden files are listed too, so a temporary file left beside the report would fail the
        // test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    }

    void reportUnderAnUnsafeNameCreatesNothing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no name") << "";
        QTest::newRow("name climbs out") << "../report.json";
        QTest::newRow("name with a folder") << "inner/report.json";
    }

    void reportUnderAnUnsafeNameCreatesNothing()
    {
        QFETCH(QString, fileName);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The inner folder exists, so "inner/report.json" could be written if the name were
        // accepted. A missing folder cannot be the reason for the failure.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("folder/inner")));
        CReportFixture fixture;
        CLogExporter exporter;
        CLogProcessor processor;
        processor.addSource(&fixture.pcLog);
        processor.setExporter(&exporter);
        const QDir folder(root.filePath(QStringLiteral("folder")));
        QVERIFY(!processor.exportReport(folder, fileName,
                                        *ReportFormats::find(QStringLiteral("json"))));
        // "../report.json" would land in this outer folder, which still belongs to the test, so a
        // file that got out is found here.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("folder")});
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("inner")});
        QVERIFY(QDir(folder.filePath(QStringLiteral("inner"))).isEmpty());
    }

    void failedExportCreatesNothing_data()
    {
        // The folder is relative to the temporary one, and an empty cell stands for the temporary
        // folder itself.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("missing folder") << "missing"
                                        << "report.txt";
        QTest::newRow("folder below a file") << "plain.txt/sub"
                                             << "report.txt";
        QTest::newRow("no name yet") << ""
                                     << "";
        QTest::newRow("name climbs out") << "inner"
                                         << "../report.txt";
        QTest::newRow("name with a folder") << ""
                                            << "inner/report.txt";
        // On Unix a backslash is an ordinary character in a file name, so the system would accept
        // this one; the export has to refuse it itself.
        QTest::newRow("name with a backslash") << ""
                                               << "inner\\report.txt";
        QTest::newRow("parent as name") << "inner"
                                        << "..";
        // The hex escape ends at the bracket, which is no hex digit, so the name holds one ESC
        // character followed by "[2J.txt".
        QTest::newRow("escape in the name") << ""
                                            << "report\x1b[2J.txt";
        QTest::newRow("line feed in the name") << ""
                                               << "report\n.txt";
    }

    void failedExportCreatesNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Gives the rows "inner" and "inner/report.txt" an existing folder, so that only the name
        // stands in the way.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("inner")));
        QFile plain(root.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Taken after the set-up; the same list must come back after the failed export, so neither
        // a report nor a missing folder may have been created.
        const QStringList before =
            QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        processor.addSource(&fixture.pcLog);
        processor.setExporter(&exporter);
        processor.setExportFileName(fileName);

        QVERIFY(!processor.exportToDirectory(QDir(root.filePath(folder))));
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // The list above does not look into subfolders, so a file written into inner needs this
        // check.
        QVERIFY(QDir(root.filePath(QStringLiteral("inner"))).isEmpty());
    }

    void exportIntoReadOnlyFolderFails()
    {
        // Permission bits do not stop root, so the export would succeed and the test would fail
        // for no good reason.
        if (::geteuid() == 0)
            QSKIP("running as root: a read-only folder is still writable");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Reading and entering stay allowed; only creating entries is forbidden.
        QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        processor.setExporter(&exporter);
        processor.addSource(&fixture.pcLog);
        processor.setExportFileName(QStringLiteral("report.txt"));
        // The result is kept and checked later, because a failing check leaves the function at
        // once and the folder would stay read-only for its own clean-up.
        const bool exported = processor.exportToDirectory(QDir(root.path()));
        QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
        QVERIFY(!exported);
        QVERIFY(QDir(root.path()).isEmpty());
    }

    void fullDiskKeepsTheOldReport()
    {
        // The disk fills up after 512 bytes: the new report cannot be complete.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("report.txt"));
        const QByteArray old = "the report of yesterday\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        CReportFixture fixture;
        // The test makes sense only if the report exceeds the limit set below; a shorter one would
        // be written in full.
        QVERIFY(CReportFixture::expectedReport().size() > 512);
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        processor.setExporter(&exporter);
        processor.addSource(&fixture.mobileLog);
        processor.addSource(&fixture.pcLog);
        processor.addSource(&fixture.updexLog);
        processor.setExportFileName(QStringLiteral("report.txt"));

        // The file-size limit holds for a whole process: the export runs in a child.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // In the child, SIGXFSZ has to be ignored: by default it kills a process that writes past
        // the limit, whereas ignored it turns the write into an ordinary error.
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered, and the hard one goes back as it was read.
            limit.rlim_cur = 512;
            // The exit codes tell the cases apart: 0 means that the export failed as expected, 1
            // that it claimed success, 2 that the limit could not be set. _exit() skips the
            // destructors, so the child does not remove the temporary folder that the parent still
            // uses.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
            ::_exit(processor.exportToDirectory(QDir(folder.path())) ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Rules out a child killed by a signal, for which the exit status below would have no
        // meaning.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // The failed attempt must not leave a partial file behind either, hidden or not.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("report.txt")});

        // With room again the same export replaces it.
        QVERIFY(processor.exportToDirectory(QDir(folder.path())));
        // Opened anew by name, because the old handle could still refer to the replaced file.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(withFixedTimeStamp(file.readAll()),
                 withFixedTimeStamp(CReportFixture::expectedReport()));
    }

    void whateverStandsAtTheNameIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file elsewhere") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("FIFO") << "fifo";
    }

    void whateverStandsAtTheNameIsReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        QVERIFY(folder.isValid() && elsewhere.isValid());
        const QString path = folder.filePath(QStringLiteral("report.txt"));
        // Lies in a second folder, so that a write through the link shows up outside the export
        // folder.
        const QString target = elsewhere.filePath(QStringLiteral("target.txt"));
        const QByteArray targetText = "not the report\n";
        // Only the row "link" creates the target. For "dangling" the link points at a name that
        // does not exist.
        if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(targetText);
        }
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, path));

        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        CLogProcessor processor;
        processor.setExporter(&exporter);
        processor.addSource(&fixture.mobileLog);
        processor.addSource(&fixture.pcLog);
        processor.addSource(&fixture.updexLog);
        processor.setExportFileName(QStringLiteral("report.txt"));
        // A FIFO opened for writing would block here until someone reads it.
        QVERIFY(processor.exportToDirectory(QDir(folder.path())));

        const QFileInfo written(path);
        // Checked by itself because isFile() follows links and would also accept a link to a
        // regular file.
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(withFixedTimeStamp(file.readAll()),
                 withFixedTimeStamp(CReportFixture::expectedReport()));
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("report.txt")});
        // The export must replace the link itself. If it wrote through the link, the target would
        // now hold the report.
        if (kind == QLatin1String("link")) {
            QFile untouched(target);
            QVERIFY(untouched.open(QIODevice::ReadOnly));
            QCOMPARE(untouched.readAll(), targetText);
        } else {
            // A write through the dangling link would have created this file. In the FIFO row
            // nothing refers to it.
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    void exportWithoutExporterFails()
    {
        CLogProcessor withoutExporter;
        QString text;
        QTextStream stream(&text);
        // Both ways of writing must report failure and leave the stream untouched, so a caller
        // never gets half a report.
        QVERIFY(!withoutExporter.writeExport(stream));
        QVERIFY(!withoutExporter.writeReport(stream, ReportFormats::standard()));
        QVERIFY(text.isEmpty());
    }
};

// The QCoreApplication made here, without a display, gives the main thread the event handling that
// the timers and the waits inside retrieve() depend on.
QTEST_GUILESS_MAIN(TestLogProcessor)
#include "tst_logprocessor.moc"
