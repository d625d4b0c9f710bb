/*
 * Checks the text that log sources turn into when a CLogExporter writes them through a handler to
 * a QTextStream. Many tests fill a source's content, attach handler and source to an exporter and
 * compare the exact output; others call the handler directly to pin down indentation and large
 * texts. The handler keeps the section depth between calls, so the order of beginLog, beginSection
 * and writeItem decides how far a line is indented. Further tests cover full devices, a missing
 * handler, very deep trees and tag removal. Each test builds its own handler and exporter, so no
 * depth carries over.
 */
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/cdefaultlogexporthandler.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/export/striptags.h"
#include "log/logstatus.h"
#include "tests/support/log/creportfixture.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

namespace {

QByteArray report(CLogExporter& exporter, bool* ok = nullptr)
{
    QByteArray bytes;
    QTextStream stream(&bytes);
    const bool written = exporter.write(stream);
    // Text still held in the stream's buffer would be absent from the returned bytes without this
    // flush.
    stream.flush();
    if (ok)
        *ok = written;
    return bytes;
}

/** Everything after the header and the banner of the only log in a report. */
QByteArray logBody(const QByteArray& report)
{
    // The body starts after the last row of 80 asterisks that is followed by an empty line;
    // searching from the end passes over any such row in the header. Without a match the result is
    // empty, which equals no expected body, since each of those holds at least two line feeds.
    const QByteArray bannerEnd = QByteArray(80, '*') + "\n\n";
    const qsizetype start = report.lastIndexOf(bannerEnd);
    return start < 0 ? QByteArray() : report.mid(start + bannerEnd.size());
}

/** Counts what the exporter asks for and remembers the deepest open section. */
class CCountingHandler : public CDefaultLogExportHandler
{
public:
    void beginSection(QTextStream&, const QString&) override
    {
        ++begun;
        // The section being opened counts too, so the first one gives a depth of 1. Sections
        // opened one after another at the same level leave the maximum alone, because endSection
        // lowers the count in between.
        deepest = qMax(deepest, ++open);
    }
    void endSection(QTextStream&, const QString&) override
    {
        ++ended;
        --open;
    }
    void writeItem(QTextStream&, const QString&, const QString&) override { ++items; }

    int begun = 0;
    int ended = 0;
    int open = 0;
    int deepest = 0;
    int items = 0;
};

} // namespace

class TestPlainTextExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportMatchesTheCommittedSample()
    {
        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&fixture.mobileLog);
        exporter.addSource(&fixture.pcLog);
        exporter.addSource(&fixture.updexLog);

        bool ok = false;
        const QByteArray actual = report(exporter, &ok);
        QVERIFY(ok);
        const QByteArray expected = CReportFixture::expectedReport();
        // An empty sample fails here by itself instead of showing up as a confusing difference in
        // the comparison below.
        QVERIFY(!expected.isEmpty());
        const QByteArray fixedActual = withFixedTimeStamp(actual);
        // An empty result stops the test and prints the first 80 bytes of the report, where the
        // header with its time should be.
        QVERIFY2(!fixedActual.isEmpty(), actual.left(80).constData());
        QCOMPARE(fixedActual, withFixedTimeStamp(expected));

        // A second report is complete and the same apart from the time.
        QCOMPARE(withFixedTimeStamp(report(exporter)), fixedActual);
    }

    void timeStampIsLocalTimeWithoutZone()
    {
        CFixedLogSource source(QStringLiteral("Empty"), true);
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&source);

        // The stamp has whole seconds only, so it can lie up to a second before the moment it was
        // taken: a report written at 12:00:05.900 says 12:00:05. Moving the lower bound back by
        // 1000 ms keeps the comparison true.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        const QString text = QString::fromUtf8(report(exporter));
        const QDateTime after = QDateTime::currentDateTime();
        // The end of line directly after the seconds makes the match fail if a fraction, a "Z" or
        // an offset such as "+02:00" follows. The multiline option lets both anchors match at any
        // line of the report.
        const QRegularExpressionMatch match =
            QRegularExpression(
                QStringLiteral("^  exported (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)$"),
                QRegularExpression::MultilineOption)
                .match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text.left(80)));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), Qt::ISODate);
        QCOMPARE(stamp.timeSpec(), Qt::LocalTime);
        QVERIFY(stamp >= before);
        QVERIFY(stamp <= after);
    }

    void logBlocks_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QByteArray>("body");

        // What follows the banner of a single log, up to the end of the report.
        QTest::newRow("never filled") << 0 << QByteArray("* Error: \n* \n\n\n");
        QTest::newRow("status with markup")
            << 1
            << QByteArray("* Error: Updex log not present\n"
                          "* Updex has not been run on this computer.\n\n\n");
        // A valid content without items has no error lines; only the two line feeds that close a
        // log remain.
        QTest::newRow("valid tree without root") << 2 << QByteArray("\n\n");
        // The second line is indented by 7 columns: 2 for the section and 5 for "Key: ".
        QTest::newRow("multi-line value in a section")
            << 3 << QByteArray("S:\n  Key: a\n       b\n\n\n");
        QTest::newRow("empty sections are not written") << 4 << QByteArray("T:\n  X: 1\n\n\n");
        QTest::newRow("item with children") << 5 << QByteArray("S:\n  X: 1\n  X:\n    Y: 2\n\n\n");
        QTest::newRow("stale payload of an invalid content")
            << 6
            << QByteArray("* Error: Log retrieval aborted\n"
                          "* Try to refresh the information.\n\n\n");
        // Of the four line feeds at the end, the first belongs to the document, the second is
        // added after any document and the last two close the log. The tags and the leading spaces
        // stay.
        QTest::newRow("document unchanged") << 7 << QByteArray("a\n  b <i>c</i>\n\n\n\n");
    }

    void logBlocks()
    {
        QFETCH(int, fixture);
        QFETCH(QByteArray, body);

        // Row 7 is the one that sets a document instead of adding items, and its source is built
        // with false for that.
        CFixedLogSource source(QStringLiteral("Log"), fixture != 7);
        CLogContent* content = source.content();
        switch (fixture) {
        case 1:
            content->setStatus(UpdexLogMissing);
            break;
        case 2:
            content->setValid(true);
            break;
        case 3:
            content->addItem({QStringLiteral("S")},
                             new CLogItem(QStringLiteral("Key"), QStringLiteral("a\nb")));
            content->setValid(true);
            break;
        case 4:
            // Neither "Empty" nor "Inner" has a value or children, so both must vanish. "T" stays
            // because "X" gives it something to show.
            content->addItem({}, new CLogItem(QStringLiteral("Empty")));
            content->addItem({QStringLiteral("T")}, new CLogItem(QStringLiteral("Inner")));
            content->addItem({QStringLiteral("T")},
                             new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
            content->setValid(true);
            break;
        case 5:
            content->addItem({QStringLiteral("S")},
                             new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
            // The path leads through the "X" added just before, which then has both a value and a
            // child. It is expected twice in the output: first as the line "X: 1", then as a
            // section holding "Y".
            content->addItem({QStringLiteral("S"), QStringLiteral("X")},
                             new CLogItem(QStringLiteral("Y"), QStringLiteral("2")));
            content->setValid(true);
            break;
        case 6:
            // The item goes in before the status is set, and the expected body holds the status
            // alone, so items left from an earlier filling must not be written.
            content->addItem({}, new CLogItem(QStringLiteral("Old"), QStringLiteral("1")));
            content->setStatus(RetrievalAborted);
            break;
        case 7:
            content->setDocument(new QString(QStringLiteral("a\n  b <i>c</i>\n")));
            content->setValid(true);
            break;
        default:
            break;
        }

        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&source);
        QCOMPARE(logBody(report(exporter)), body);
    }

    void continuationLinesAlignUnderTheValue_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");

        QTest::newRow("top level") << 0 << "Key"
                                   << "a\nb"
                                   << "Key: a\n     b\n";
        QTest::newRow("one section") << 1 << "Key"
                                     << "a\nb"
                                     << "  Key: a\n       b\n";
        // The indent is 10 columns, 4 for two sections and 6 for "Name: ". The empty middle line
        // gets it as well, so it consists of spaces only.
        QTest::newRow("two sections, three lines") << 2 << "Name"
                                                   << "x\n\ny"
                                                   << "    Name: x\n          \n          y\n";
        // A line feed at the end of the value opens one more line, which holds just the 3 columns
        // under "K: ".
        QTest::newRow("trailing line feed") << 0 << "K"
                                            << "v\n"
                                            << "K: v\n   \n";
        QTest::newRow("single line") << 3 << "K"
                                     << "v"
                                     << "      K: v\n";
    }

    void continuationLinesAlignUnderTheValue()
    {
        QFETCH(int, depth);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, written);

        CPlainTextLogExportHandler handler;
        QString text;
        QTextStream stream(&text);
        handler.beginLog(stream, QStringLiteral("Log"));
        for (int level = 0; level < depth; ++level)
            handler.beginSection(stream, QStringLiteral("S"));
        // The log banner and section headings must reach the string before it is cleared; if they
        // stayed buffered, they would turn up in front of the item and break the comparison.
        stream.flush();
        text.clear();
        handler.writeItem(stream, name, value);
        stream.flush();
        QCOMPARE(text, written);
        // Each open section adds two spaces, and writing an item must leave the depth as it was.
        QCOMPARE(handler.indentation(), QString(2 * depth, QLatin1Char(' ')));
    }

    void largeTextsGoOutUnchanged_data()
    {
        // Pieces of the text go out one by one: the bytes must not show where they were cut.
        QTest::addColumn<QString>("value");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        // With boundary - 1 letters in front, the pair straddles the boundary: for 16384 its first
        // half is at index 16383 and its second at 16384. A cut exactly there would separate the
        // halves, and neither can be encoded as UTF-8 alone.
        for (const qsizetype boundary : {16 * 1024, 64 * 1024, 1024 * 1024})
            QTest::addRow("surrogate pair at %lld", static_cast<long long>(boundary))
                << QString(boundary - 1, QLatin1Char('a')) + pair + QStringLiteral("tail");
        QTest::newRow("many pieces of pairs") << pair.repeated(200000);
        QTest::newRow("long lines")
            << QString(QString(100000, QLatin1Char('x')) + '\n').repeated(3);
    }

    void largeTextsGoOutUnchanged()
    {
        QFETCH(QString, value);
        CPlainTextLogExportHandler handler;
        QByteArray bytes;
        QTextStream stream(&bytes);
        // Both calls share one stream, so the expected bytes are the document, the line feed added
        // after it, and then the item. No section is open, so continuation lines are indented by
        // the 3 columns of "K: " alone.
        handler.writeDocument(stream, value);
        handler.writeItem(stream, QStringLiteral("K"), value);
        stream.flush();
        QString item = value;
        item.replace(QLatin1Char('\n'), QStringLiteral("\n   "));
        QCOMPARE(bytes, (value + QStringLiteral("\nK: ") + item + QStringLiteral("\n")).toUtf8());
    }

    void manyLineFeedsInOneValue()
    {
        // 20 MiB of line feeds: every one becomes a line feed and a continuation indent.
        const qsizetype lineFeeds = 20 * 1024 * 1024;
        CPlainTextLogExportHandler handler;
        QByteArray bytes;
        QTextStream stream(&bytes);
        handler.beginSection(stream, QStringLiteral("S"));
        handler.writeItem(stream, QStringLiteral("Name"), QString(lineFeeds, QLatin1Char('\n')));
        stream.flush();
        const QByteArray continuation = "\n" + QByteArray(2 + 6, ' ');
        // The parts are "S:\n" with 3 bytes, the section indent with 2, "Name: " with 6, then 9
        // bytes for each line feed of the value and 1 closing line feed. That makes 20971520 * 9 +
        // 12 = 188743692 bytes.
        QCOMPARE(bytes.size(), 3 + 2 + 6 + lineFeeds * continuation.size() + 1);
        QVERIFY(bytes.startsWith("S:\n  Name: \n        \n"));
        QVERIFY(bytes.endsWith(QByteArray(continuation + "\n")));
        QCOMPARE(bytes.count('\n'), 1 + lineFeeds + 1);
    }

    void deepTreeIsWrittenWithoutRecursion()
    {
        // Far deeper than the call stack could take one call per level.
        const int depth = 1000000;
        CFixedLogSource source(QStringLiteral("Deep"), true);
        CLogItem* node = new CLogItem(QStringLiteral("s0"));
        source.content()->addItem({}, node);
        for (int level = 1; level < depth; ++level) {
            // Each pass gives the current node a value item and then a child section, so the
            // writer has to return to the right place after both kinds. Appending to the node at
            // hand also avoids a path that grows with the depth.
            node->appendChild(new CLogItem(QStringLiteral("i"), QStringLiteral("v")));
            CLogItem* child = new CLogItem(QStringLiteral("s%1").arg(level));
            node->appendChild(child);
            node = child;
        }
        node->appendChild(new CLogItem(QStringLiteral("last"), QStringLiteral("v")));
        source.content()->setValid(true);

        CCountingHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&source);
        QString text;
        QTextStream stream(&text);
        QVERIFY(exporter.write(stream));
        QCOMPARE(handler.begun, depth);
        QCOMPARE(handler.ended, depth);
        QCOMPARE(handler.deepest, depth);
        // The loop adds depth - 1 items and "last" adds one more, so the count equals the depth
        // again.
        QCOMPARE(handler.items, depth);
    }

    void everyLogStartsAtDepthZero()
    {
        CPlainTextLogExportHandler handler;
        QString text;
        QTextStream stream(&text);
        handler.beginLog(stream, QStringLiteral("First"));
        handler.beginSection(stream, QStringLiteral("Left open"));
        QCOMPARE(handler.indentation(), QStringLiteral("  "));
        // The section above is left open on purpose: beginLog has to reset the depth itself and
        // not rely on matching endSection calls.
        handler.beginLog(stream, QStringLiteral("Second"));
        QCOMPARE(handler.indentation(), QString());
    }

    void failingStreamReportsFailure()
    {
        // On Linux this device opens normally but refuses every write as if the disk were full.
        // Systems without it skip the test.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full to write to");

        CReportFixture fixture;
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&fixture.pcLog);
        QTextStream stream(&full);
        // The report is far smaller than the stream's buffer: only flushing reveals the error.
        QVERIFY(!exporter.write(stream));
        QCOMPARE(stream.status(), QTextStream::WriteFailed);
    }

    void failingStreamReportsFailureOfALargeDocument()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full to write to");
        CFixedLogSource source(QStringLiteral("Updex log"), false);
        // Three Mi characters far exceed the stream's buffer, so the device fails while the
        // document is still going out. The failure must survive until write returns.
        source.content()->setDocument(new QString(3 * 1024 * 1024, QLatin1Char('d')));
        source.content()->setValid(true);
        CPlainTextLogExportHandler handler;
        CLogExporter exporter;
        exporter.setHandler(&handler);
        exporter.addSource(&source);
        QTextStream stream(&full);
        QVERIFY(!exporter.write(stream));
        QCOMPARE(stream.status(), QTextStream::WriteFailed);
    }

    void noHandlerWritesNothing()
    {
        CReportFixture fixture;
        CLogExporter exporter;
        exporter.addSource(&fixture.pcLog);
        // Starting with true proves that the false checked below was set by the exporter's result.
        bool ok = true;
        QVERIFY(report(exporter, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void stripTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");

        QTest::newRow("plain") << "abc"
                               << "abc";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("tags removed") << "a<b>c</b>d"
                                      << "acd";
        // A "<" without a closing bracket drops everything up to the end of the text, whereas a
        // ">" outside a tag is ordinary text and stays.
        QTest::newRow("unclosed tag") << "a<b"
                                      << "a";
        QTest::newRow("lone closing bracket") << "x>y"
                                              << "x>y";
        QTest::newRow("only tags") << "<a><b>"
                                   << "";
        QTest::newRow("line breaks run together") << "One.<br /><br />Two."
                                                  << "One.Two.";
        // Tags do not nest: the second "<" is swallowed as part of the open tag, and the first ">"
        // closes it, leaving "a" and "d".
        QTest::newRow("bracket inside a tag ends it") << "a<b<c>d"
                                                      << "ad";
        QTest::newRow("closing before opening") << "a>b<c>d"
                                                << "a>bd";
    }

    void stripTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        // The leading "::" is needed because the test function of the same name hides the free
        // function inside this class.
        QCOMPARE(::stripTags(text), stripped);
    }
};

// The generated main runs the tests without a GUI application. The moc output is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlainTextExport)
#include "tst_plaintextexport.moc"
