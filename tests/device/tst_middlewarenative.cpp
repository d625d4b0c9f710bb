/*
 * Exercises the Platform functions for events, threads, library loading and text conversion. Named
 * events are kept in the folder given by DIAGNOVA_EVENT_DIR, which initTestCase points into a
 * temporary folder before the tests create one, so they do not meet events of other programs. The
 * two tests that need a second thread run waitForever on it and share a WaitJob with it. That job
 * lives on the test's stack, so the thread has to be waited for before the test function returns.
 */
#include "platform/native/nativeevent.h"
#include "platform/native/nativelibrary.h"
#include "platform/native/nativetext.h"
#include "platform/native/nativethread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// Carries the event into the waiting thread and its result back. The event is stored before the
// thread starts and only read after that; the other two fields are atomic because both threads use
// them meanwhile.
struct WaitJob
{
    Platform::NativeEvent event = 0;
    std::atomic<bool> started{false};
    // Starts at a value other than the expected 0, so a thread that stored nothing cannot pass for
    // a successful wait.
    std::atomic<int> result{-100};
};

void waitForever(void* argument)
{
    auto* job = static_cast<WaitJob*>(argument);
    // Set before the wait begins, so it proves only that the thread runs, not that it is already
    // waiting.
    job->started = true;
    job->result = Platform::waitForNativeEvents(&job->event, 1, Platform::InfiniteWait);
}

bool isSignalled(Platform::NativeEvent event)
{
    // A timeout of 0 polls without blocking. The result 0 is the index of the only event, so a
    // timeout and a failed wait both count as not signalled.
    return Platform::waitForNativeEvents(&event, 1, 0) == 0;
}

} // namespace

/** The native calls under the middleware binding: events, system-wide named events, threads,
 *  library names and text conversion. */
class tst_MiddlewareNative : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void unnamedEventIsManualReset();
    void namedEventIsSharedByName();
    void eventNamesStayInTheirFolder_data();
    void eventNamesStayInTheirFolder();
    void setWhileWaitingEndsTheWaitEvenIfResetAtOnce();
    void waitGivesLowestSignalledOrTimesOut();
    void threadsEndAndAreWaitedFor();
    void libraryNames();
    void textConversion();

private:
    QTemporaryDir m_dir;
    QString m_events;
};

void tst_MiddlewareNative::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only the path is chosen here; the folder itself is not created by the test.
    m_events = m_dir.filePath(QStringLiteral("events"));
    qputenv("DIAGNOVA_EVENT_DIR", QFile::encodeName(m_events));
}

void tst_MiddlewareNative::cleanupTestCase()
{
    qunsetenv("DIAGNOVA_EVENT_DIR");
}

void tst_MiddlewareNative::unnamedEventIsManualReset()
{
    const Platform::NativeEvent event = Platform::createNativeEvent();
    QVERIFY(event);
    QCOMPARE(Platform::waitForNativeEvents(&event, 1, 0), Platform::WaitTimedOut);
    QVERIFY(Platform::setNativeEvent(event));
    QVERIFY(isSignalled(event));
    QVERIFY(isSignalled(event)); // waiting does not reset it
    QVERIFY(Platform::resetNativeEvent(event));
    QVERIFY(!isSignalled(event));

    // A duplicate keeps the event alive after the first handle is closed.
    const Platform::NativeEvent copy = Platform::duplicateNativeEvent(event);
    Platform::closeNativeEvent(event);
    QVERIFY(Platform::setNativeEvent(copy));
    QVERIFY(isSignalled(copy));
    Platform::closeNativeEvent(copy);
}

void tst_MiddlewareNative::namedEventIsSharedByName()
{
    const std::u16string name = u"Global\\tst-shared-event";
    // Opening a name that nobody has created must fail and must not create it.
    QCOMPARE(Platform::openNamedNativeEvent(name), Platform::NativeEvent(0));
    const Platform::NativeEvent first = Platform::createNamedNativeEvent(name);
    const Platform::NativeEvent second = Platform::openNamedNativeEvent(name);
    QVERIFY(first && second);
    QVERIFY(!isSignalled(second));
    QVERIFY(Platform::setNativeEvent(first));
    QVERIFY(isSignalled(second));
    QVERIFY(isSignalled(second)); // manual reset: still set
    // The set went through the first handle and the reset goes through the second, so the state is
    // shared in both directions.
    QVERIFY(Platform::resetNativeEvent(second));
    QVERIFY(!isSignalled(first));
    Platform::closeNativeEvent(first);
    Platform::closeNativeEvent(second);
}

void tst_MiddlewareNative::eventNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    // Tells whether a handle is expected. Names with folder parts are still usable, but must not
    // lead out of the event folder; names with nothing after the namespace are refused.
    QTest::addColumn<bool>("usable");
    QTest::newRow("parent folders") << QStringLiteral("Global\\..\\..\\escaped") << true;
    QTest::newRow("slashes") << QStringLiteral("../../escaped") << true;
    QTest::newRow("dot name") << QStringLiteral("..") << true;
    QTest::newRow("local namespace") << QStringLiteral("Local\\x") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("namespace only") << QStringLiteral("Global\\") << false;
    QTest::newRow("too long") << QString(300, QLatin1Char('x')) << false;
}

void tst_MiddlewareNative::eventNamesStayInTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // Lists the folder above the event folder, where a name that climbs one level would leave a
    // new entry.
    const QStringList before =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Platform::NativeEvent event = Platform::createNamedNativeEvent(name.toStdU16String());
    QCOMPARE(event != 0, usable);
    // Also reached with a handle of 0, in the rows whose name is refused.
    Platform::closeNativeEvent(event);
    QStringList after = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The event folder may first appear between the two listings, so it is taken out of both.
    after.removeAll(QStringLiteral("events"));
    QStringList expected = before;
    expected.removeAll(QStringLiteral("events"));
    QCOMPARE(after, expected);
    for (const QString& file : QDir(m_events).entryList(QDir::Files)) {
        QVERIFY2(file.startsWith(QLatin1String("event-")) && !file.contains(QLatin1Char('/')),
                 qPrintable(file));
    }
}

void tst_MiddlewareNative::setWhileWaitingEndsTheWaitEvenIfResetAtOnce()
{
    // Several watchers wait on one named event; the first to wake resets it. The others must
    // still see that it was set.
    const std::u16string name = u"Global\\tst-pulse";
    WaitJob job;
    job.event = Platform::createNamedNativeEvent(name);
    QVERIFY(job.event);
    const Platform::NativeThread thread = Platform::startNativeThread(waitForever, &job);
    QVERIFY(thread);
    QTRY_VERIFY(job.started.load());
    QTest::qWait(50); // let it reach its wait

    // A second handle to the same name plays the part of another watcher.
    const Platform::NativeEvent other = Platform::openNamedNativeEvent(name);
    QVERIFY(Platform::setNativeEvent(other));
    // With the reset following at once, the thread may find the event unset when it wakes. Its
    // result must be 0 all the same, so the wait has to notice the set itself and not just the
    // present state.
    QVERIFY(Platform::resetNativeEvent(other));

    // The result is read only after the thread has ended, and the event it waits on is closed
    // later still.
    QVERIFY(Platform::waitNativeThread(thread, 5000));
    QCOMPARE(job.result.load(), 0);
    Platform::closeNativeThread(thread);
    // Seen once; the next wait waits for the next set.
    QCOMPARE(Platform::waitForNativeEvents(&job.event, 1, 0), Platform::WaitTimedOut);
    Platform::closeNativeEvent(other);
    Platform::closeNativeEvent(job.event);
}

void tst_MiddlewareNative::waitGivesLowestSignalledOrTimesOut()
{
    // One unnamed and two named events, so that a single wait has to cover both kinds.
    const Platform::NativeEvent events[] = {Platform::createNativeEvent(),
                                            Platform::createNamedNativeEvent(u"tst-a"),
                                            Platform::createNamedNativeEvent(u"tst-b")};
    QCOMPARE(Platform::waitForNativeEvents(events, 3, 30), Platform::WaitTimedOut);
    QVERIFY(Platform::setNativeEvent(events[2]));
    // Only index 2 is set, so even an endless wait returns, with 2.
    QCOMPARE(Platform::waitForNativeEvents(events, 3, Platform::InfiniteWait), 2);
    QVERIFY(Platform::setNativeEvent(events[1]));
    QVERIFY(Platform::setNativeEvent(events[0]));
    // All three are set by now; index 0 wins although it was set last.
    QCOMPARE(Platform::waitForNativeEvents(events, 3, 0), 0);
    // Waiting for no events is an error, not a timeout.
    QCOMPARE(Platform::waitForNativeEvents(nullptr, 0, 0), Platform::WaitFailed);
    for (const auto event : events) {
        Platform::resetNativeEvent(event);
        Platform::closeNativeEvent(event);
    }
}

void tst_MiddlewareNative::threadsEndAndAreWaitedFor()
{
    WaitJob job;
    job.event = Platform::createNativeEvent();
    const Platform::NativeThread thread = Platform::startNativeThread(waitForever, &job);
    QVERIFY(thread);
    // The event is still unset, so the thread is not finished and the 30 ms run out.
    QVERIFY(!Platform::waitNativeThread(thread, 30));
    QVERIFY(Platform::setNativeEvent(job.event));
    QVERIFY(Platform::waitNativeThread(thread, Platform::InfiniteWait));
    QVERIFY(Platform::waitNativeThread(thread, 0)); // ended stays ended
    QCOMPARE(job.result.load(), 0);
    Platform::closeNativeThread(thread);
    Platform::closeNativeEvent(job.event);
    // Without a function to run there is no thread, and the handle is 0.
    QCOMPARE(Platform::startNativeThread(nullptr, nullptr), Platform::NativeThread(0));
}

void tst_MiddlewareNative::libraryNames()
{
    // The plain name gets a prefix and a suffix: ZezaDEZ becomes libZezaDEZ.so.
    QCOMPARE(QString::fromStdU16String(Platform::nativeLibraryFileName(u"ZezaDEZ")),
             QStringLiteral("libZezaDEZ.so"));
    QCOMPARE(Platform::loadNativeLibrary(u"/nonexistent/libnothing.so"),
             Platform::NativeLibrary(0));
    // An empty name gives no handle, just like a missing file.
    QCOMPARE(Platform::loadNativeLibrary(std::u16string()), Platform::NativeLibrary(0));
    QCOMPARE(Platform::resolveNativeSymbol(0, "x"), nullptr);
}

// In the broken input, \xC3 opens a two-byte sequence but "(" cannot continue it, so one
// replacement character stands before the kept "(". The cut-off \xF0\x9F at the end gives two, one
// for each byte.
void tst_MiddlewareNative::textConversion()
{
    // The emoji lies outside the 16-bit range: a surrogate pair in UTF-16 and four bytes in UTF-8.
    // The umlaut and the Greek letter take two bytes each.
    const QString text = QStringLiteral("Grüße \U0001F600 Ω");
    const std::string utf8 = Platform::toUtf8(text.toStdU16String());
    QCOMPARE(QByteArray::fromStdString(utf8), text.toUtf8());
    QCOMPARE(QString::fromStdU16String(Platform::fromUtf8(utf8)), text);
    // Broken input becomes replacement characters, never a crash or lost neighbours.
    QCOMPARE(QString::fromStdU16String(Platform::fromUtf8("a\xC3(b\xF0\x9F")),
             QStringLiteral("a\uFFFD(b\uFFFD\uFFFD"));
    QCOMPARE(QString::fromStdU16String(Platform::fromWide(nullptr)), QString());
}

QTEST_GUILESS_MAIN(tst_MiddlewareNative)
#include "tst_middlewarenative.moc"
