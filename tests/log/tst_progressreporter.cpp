/*
 * Checks how a log source turns its own step numbers into reported progress, and that its content
 * object outlasts repeated runs. A small source with three fixed steps lets a spy on the progress
 * signal compare exact values. Each test sets the offset before it sends steps, since the value
 * reported is the step plus the offset.
 */
#include "log/clogcontent.h"
#include "log/clogsource.h"
#include "tests/support/progresssteps.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class CStepSource : public CLogSource
{
public:
    CStepSource()
        : CLogSource(QStringLiteral("Test log"), false)
    {
    }
    int stepCount() override { return 3; }
    void retrieve() override
    {
        // Invalid while the document is replaced and the steps are reported, so a listener called
        // from a step does not take the content for finished.
        content()->setValid(false);
        content()->setDocument(new QString(QStringLiteral("done")));
        for (int k = 1; k <= stepCount(); ++k)
            setStep(k);
        content()->setValid(true);
    }
};

} // namespace

class TestProgressReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offsets_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");

        QTest::newRow("no offset") << 0 << 5 << 5;
        QTest::newRow("offset 12") << 12 << 5 << 17;
        QTest::newRow("not clamped") << 0 << 40 << 40;
        // Only the sum is reported, with no lower limit on the step: 12 + -1 gives 11.
        QTest::newRow("negative step") << 12 << -1 << 11;
    }

    void offsets()
    {
        QFETCH(int, offset);
        QFETCH(int, step);
        QFETCH(int, expected);

        CStepSource source;
        QCOMPARE(source.stepOffset(), 0);
        source.setStepOffset(offset);
        QSignalSpy spy(&source, &CProgressReporter::progressChanged);
        source.setStep(step);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), expected);
    }

    void runReportsEveryStepBehindItsOffset()
    {
        CStepSource source;
        source.setStepOffset(14);
        QSignalSpy spy(&source, &CProgressReporter::progressChanged);
        source.retrieve();
        // Offset 14 plus steps 1, 2 and 3.
        QCOMPARE(progressSteps(spy), (QList<int>{15, 16, 17}));
    }

    void setStepIsASlot()
    {
        // Progress of other objects drives it through a connection.
        CStepSource source;
        QSignalSpy spy(&source, &CProgressReporter::progressChanged);
        // The lookup by name fails if setStep is no longer known to the meta-object. A direct call
        // has finished on return, so the spy can be read at once.
        QVERIFY(QMetaObject::invokeMethod(&source, "setStep", Qt::DirectConnection, Q_ARG(int, 4)));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), 4);
    }

    void sourceOwnsOneContentForLife()
    {
        CStepSource source;
        CLogContent* content = source.content();
        QVERIFY(content);
        QCOMPARE(content->name(), QStringLiteral("Test log"));
        QVERIFY(content->isDocument());
        source.setLogStatus(3);
        QCOMPARE(content->statusTitle(), QStringLiteral("Updex log not present"));
        source.retrieve();
        // The second run shows that a refill keeps the same content object.
        source.retrieve();
        QCOMPARE(source.content(), content);
        QVERIFY(content->isValid());
        QCOMPARE(*content->document(), QStringLiteral("done"));
        QCOMPARE(source.title(), QStringLiteral("Test log"));
        source.abortRetrieval(); // the base does nothing
        QVERIFY(content->isValid());
    }
};

QTEST_GUILESS_MAIN(TestProgressReporter)
#include "tst_progressreporter.moc"
