/*
 * Checks the JSON report from several sides: against a committed sample, against its schema, and
 * by turning the JSON back into the text report and comparing the two. Logs are built in memory,
 * added by pointer to an exporter and written through a handler into a byte array or, for long
 * texts, a file. The filling function, the fixture count, the document predicate and the rows of
 * expected JSON share one set of case numbers and must change together. Time and version vary
 * between runs and builds, so whole reports are compared after those have been fixed.
 */
#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/export/cjsonlogexporthandler.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/logstatus.h"
#include "tests/support/log/creportfixture.h"
#include "tests/support/log/jsonreport.h"
#include "tests/support/testdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include <memory>

namespace {

// Hands back whatever reached the byte array, even when the exporter reports failure; callers that
// need the outcome pass ok, the others leave it null.
QByteArray report(CLogExporter& exporter, CLogExportHandler& handler, bool* ok = nullptr)
{
    QByteArray bytes;
    QTextStream stream(&bytes);
    const bool written = exporter.write(stream, handler);
    // The stream buffers its text and is destroyed only after the result has been formed, so
    // without the flush the end of the report could be lacking.
    stream.flush();
    if (ok)
        *ok = written;
    return bytes;
}

QByteArray jsonReport(CLogExporter& exporter, bool* ok = nullptr)
{
    CJsonLogExportHandler handler;
    return report(exporter, handler, ok);
}

// Broken JSON gives a warning with its offset and an empty object. An empty object answers lookups
// with undefined values, so callers can chain value() calls without testing first.
QJsonObject parsed(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull())
        qWarning().noquote() << error.errorString() << "at" << error.offset;
    return document.object();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A log as each case of logBlocks() fills it. */
void fill(CLogContent* content, int fixture)
{
    // Case 0 ends in the default and leaves the content as constructed, which is the row "never
    // filled". The numbers are the ones logBlocks_data() passes in.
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
        // Two items with neither value nor children: Empty at the top and Inner beside X. Neither
        // appears in the expected JSON, which holds T with X alone.
        content->addItem({}, new CLogItem(QStringLiteral("Empty")));
        content->addItem({QStringLiteral("T")}, new CLogItem(QStringLiteral("Inner")));
        content->addItem({QStringLiteral("T")},
                         new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        content->setValid(true);
        break;
    case 5:
        // X first gets a value and then, by the path of the second call, a child. A JSON entry
        // holds either a value or items, so two entries named X are expected: the value 1, then
        // the section with Y.
        content->addItem({QStringLiteral("S")},
                         new CLogItem(QStringLiteral("X"), QStringLiteral("1")));
        content->addItem({QStringLiteral("S"), QStringLiteral("X")},
                         new CLogItem(QStringLiteral("Y"), QStringLiteral("2")));
        content->setValid(true);
        break;
    case 6:
        // The content is not marked valid, so the item added before the status must not reach the
        // report; the status with its code does.
        content->addItem({}, new CLogItem(QStringLiteral("Old"), QStringLiteral("1")));
        content->setStatus(RetrievalAborted);
        break;
    case 7:
        content->setDocument(new QString(QStringLiteral("a\n  b <i>c</i>\n")));
        content->setValid(true);
        break;
    case 8:
        // Same filling as case 2. The difference comes from isDocumentFixture(), which makes the
        // source hold a document, so an empty document text is expected in place of an empty items
        // array.
        content->setValid(true);
        break;
    case 9:
        // Section A has one child, and that child is empty. A itself is still written, with an
        // empty items array, while the child is left out.
        content->addItem({QStringLiteral("A")}, new CLogItem(QStringLiteral("Only empty")));
        content->setValid(true);
        break;
    case 10:
        content->setDocument(new QString(QStringLiteral("gone")));
        content->setStatus(DeviceNotConnected);
        break;
    default:
        break;
    }
}

// Cases run from 0 to 10. The schema test loops up to this count, so a case added to fill()
// without raising it would not be checked against the schema.
constexpr int fixtureCount = 11;

// Decides the second constructor argument of CFixedLogSource: true for a tree of items, false for
// a document. It has to agree with fill(): cases 7 and 10 set a document, and case 8 sets none but
// is reported as one.
bool isDocumentFixture(int fixture)
{
    return fixture == 7 || fixture == 8 || fixture == 10;
}

} // namespace

/** The JSON report: the same logs, items and statuses as the text report, in the structure its
 *  schema fixes. */
class TestJsonExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportMatchesTheCommittedSample()
    {
        CReportFixture fixture;
        CLogExporter exporter;
        exporter.addSource(&fixture.mobileLog);
        exporter.addSource(&fixture.pcLog);
        exporter.addSource(&fixture.updexLog);

        bool ok = false;
        const QByteArray actual = jsonReport(exporter, &ok);
        QVERIFY(ok);
        const QByteArray expected = JsonReport::expectedReport();
        QVERIFY(!expected.isEmpty());
        // The time and the version are replaced before the bytes are compared. Everything else,
        // blanks and line breaks included, has to match exactly.
        QCOMPARE(JsonReport::withFixedTimeAndVersion(actual), expected);
        // The comparison above has masked the version, so the real one is checked here by itself.
        QCOMPARE(parsed(actual).value(QLatin1String("version")).toString(),
                 QStringLiteral(DIAGNOVA_VERSION));

        // A second report through the same handler is complete and the same.
        CJsonLogExportHandler handler;
        const QByteArray first = report(exporter, handler);
        QCOMPARE(JsonReport::withFixedTimeAndVersion(report(exporter, handler)),
                 JsonReport::withFixedTimeAndVersion(first));
    }

    // Turns the JSON back into the layout of the text report and compares it with the sample of
    // the text report, so an entry lost, moved or altered shows up as a difference.
    void sampleHoldsWhatTheTextReportHolds()
    {
        CReportFixture fixture;
        CLogExporter exporter;
        exporter.addSource(&fixture.mobileLog);
        exporter.addSource(&fixture.pcLog);
        exporter.addSource(&fixture.updexLog);

        QString error;
        const QByteArray asText = JsonReport::asTextReport(jsonReport(exporter), &error);
        QVERIFY2(!asText.isEmpty(), qPrintable(error));
        QCOMPARE(asText, withFixedTimeStamp(CReportFixture::expectedReport()));
    }

    void everyKindOfLogConformsToTheSchema()
    {
        // One report with a log of every case below and the sample's three.
        CReportFixture sample;
        // The exporter gets plain pointers, so the sources have to outlive the export. Each sits
        // in its own allocation, since a growing vector would move sources held by value and leave
        // those pointers dangling.
        std::vector<std::unique_ptr<CFixedLogSource>> sources;
        CLogExporter exporter;
        exporter.addSource(&sample.mobileLog);
        exporter.addSource(&sample.pcLog);
        exporter.addSource(&sample.updexLog);
        for (int fixture = 0; fixture < fixtureCount; ++fixture) {
            sources.push_back(std::make_unique<CFixedLogSource>(
                QStringLiteral("Log %1").arg(fixture), !isDocumentFixture(fixture)));
            fill(sources.back()->content(), fixture);
            exporter.addSource(sources.back().get());
        }
        const JsonReport::SchemaCheck check = JsonReport::checkAgainstSchema(jsonReport(exporter));
        // The set-up installs the validator, so its absence fails rather than skips.
        QVERIFY2(check.available, "python3 with its jsonschema module (Debian: "
                                  "python3-jsonschema) is missing");
        QVERIFY2(check.errors.isEmpty(), qPrintable(check.errors));

        CLogExporter none;
        const JsonReport::SchemaCheck empty = JsonReport::checkAgainstSchema(jsonReport(none));
        QVERIFY2(empty.errors.isEmpty(), qPrintable(empty.errors));
    }

    // Every row is one textual replacement, so its first text must match the committed sample to
    // the blank and the line break; schemaRefusesWhatIsNoReport() fails a row whose text is not
    // found.
    void schemaRefusesWhatIsNoReport_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        // Each a change of the committed sample that a reader could not rely on.
        QTest::newRow("no logs") << ",\n  \"logs\": ["
                                 << ",\n  \"lugs\": [";
        QTest::newRow("another version") << "\"formatVersion\": 1"
                                         << "\"formatVersion\": 2";
        QTest::newRow("a time without its offset") << "\"exported\": \"(exported)\""
                                                   << "\"exported\": \"2007-05-14T09:30:12\"";
        QTest::newRow("an invalid log without status") << "\"status\": {\"code\": 1"
                                                       << "\"state\": {\"code\": 1";
        // A valid log and a status exclude each other: the row before takes the status from an
        // invalid log by renaming it, this one adds a status to a valid log.
        QTest::newRow("a valid log with a status")
            << "\"valid\": true,\n      \"empty\": false,\n      \"items\": ["
            << "\"valid\": true,\n      \"empty\": false,\n      \"status\": {\"code\": 0, "
               "\"title\": \"\", \"description\": \"\"},\n      \"items\": [";
        // An entry holds either a value or items. This row gives it both, the next one neither,
        // and both have to be refused.
        QTest::newRow("an item with entries")
            << "{\"name\": \"Windows version\", \"value\": "
            << "{\"name\": \"Windows version\", \"items\": [], \"value\": ";
        QTest::newRow("an entry without value or entries")
            << "{\"name\": \"Windows version\", \"value\": \"Microsoft Windows XP Professional "
               "(Build 2600)\"}"
            << "{\"name\": \"Windows version\"}";
        QTest::newRow("a number for a value") << "\"value\": \"Service Pack 2\""
                                              << "\"value\": 2";
        QTest::newRow("an unknown kind") << "\"kind\": \"document\""
                                         << "\"kind\": \"text\"";
    }

    void schemaRefusesWhatIsNoReport()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);

        QString sample = QString::fromUtf8(JsonReport::expectedReport());
        // The placeholder is no valid time, so the sample gets a real one first; otherwise the
        // unchanged sample would be refused as well.
        sample.replace(QStringLiteral("\"(exported)\""),
                       QStringLiteral("\"2007-05-14T09:30:12+02:00\""));
        // The sample passes before the change, so a refusal afterwards can only come from the
        // change.
        QVERIFY(JsonReport::checkAgainstSchema(sample.toUtf8()).errors.isEmpty());
        // The row about the time still names the placeholder, which has just been replaced in the
        // sample; its text has to follow or it would not be found.
        if (from.contains(QLatin1String("(exported)")))
            from.replace(QStringLiteral("(exported)"), QStringLiteral("2007-05-14T09:30:12+02:00"));
        QVERIFY2(sample.contains(from), qPrintable(from));
        sample.replace(from, to);
        // The changed text must still be JSON, so that the schema refuses it and not the parser.
        QVERIFY(!parsed(sample.toUtf8()).isEmpty());
        const JsonReport::SchemaCheck check = JsonReport::checkAgainstSchema(sample.toUtf8());
        // The set-up installs the validator, so its absence fails rather than skips.
        QVERIFY2(check.available, "python3 with its jsonschema module (Debian: "
                                  "python3-jsonschema) is missing");
        QVERIFY(!check.errors.isEmpty());
    }

    void logBlocks_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QByteArray>("log");

        // The log's object, without its name.
        QTest::newRow("never filled")
            << 0 << QByteArray(R"({"kind": "items", "valid": false, "empty": true,
                "status": {"code": 0, "title": "", "description": ""}})");
        QTest::newRow("status with its code")
            << 1 << QByteArray(R"({"kind": "items", "valid": false, "empty": false,
                "status": {"code": 3, "title": "Updex log not present",
                           "description": "Updex has not been run on this computer."}})");
        QTest::newRow("valid tree without root")
            << 2 << QByteArray(R"({"kind": "items", "valid": true, "empty": true, "items": []})");
        QTest::newRow("multi-line value in a section")
            << 3 << QByteArray(R"({"kind": "items", "valid": true, "empty": false,
                "items": [{"name": "S", "items": [{"name": "Key", "value": "a\nb"}]}]})");
        QTest::newRow("empty sections are not written")
            << 4 << QByteArray(R"({"kind": "items", "valid": true, "empty": false,
                "items": [{"name": "T", "items": [{"name": "X", "value": "1"}]}]})");
        QTest::newRow("item with children, then its section")
            << 5 << QByteArray(R"({"kind": "items", "valid": true, "empty": false,
                "items": [{"name": "S", "items": [{"name": "X", "value": "1"},
                                                  {"name": "X", "items": [
                                                      {"name": "Y", "value": "2"}]}]}]})");
        QTest::newRow("stale payload of an invalid content")
            << 6 << QByteArray(R"({"kind": "items", "valid": false, "empty": false,
                "status": {"code": 2, "title": "Log retrieval aborted",
                           "description": "Try to refresh the information."}})");
        QTest::newRow("document unchanged")
            << 7 << QByteArray(R"({"kind": "document", "valid": true, "empty": false,
                "document": "a\n  b <i>c</i>\n"})");
        QTest::newRow("valid document without text")
            << 8 << QByteArray(R"({"kind": "document", "valid": true, "empty": true,
                "document": ""})");
        QTest::newRow("section of empty sections")
            << 9 << QByteArray(R"({"kind": "items", "valid": true, "empty": false,
                "items": [{"name": "A", "items": []}]})");
        // The sentences meet without a blank, as in "setup.In", because the markup between them is
        // removed and nothing is put in its place.
        QTest::newRow("status markup removed as in the text report")
            << 10
            << QByteArray(R"({"kind": "document", "valid": false, "empty": false,
                "status": {"code": 1, "title": "Mobile device not connected",
                           "description": "Please connect your mobile device for Trovane )"
                          R"(Diagnova to gather information about the setup.In case there is )"
                          R"(more than one device connected, please select the one whose )"
                          R"(status information you would like to retrieve."}})");
    }

    void logBlocks()
    {
        QFETCH(int, fixture);
        QFETCH(QByteArray, log);

        CFixedLogSource source(QStringLiteral("Log"), !isDocumentFixture(fixture));
        fill(source.content(), fixture);
        CLogExporter exporter;
        exporter.addSource(&source);
        const QJsonObject written = parsed(jsonReport(exporter));
        const QJsonArray logs = written.value(QLatin1String("logs")).toArray();
        QCOMPARE(logs.size(), 1);
        // Comparing parsed objects ignores blanks and the order of keys; the exact bytes are the
        // concern of reportMatchesTheCommittedSample().
        QJsonObject expected = parsed(log);
        QVERIFY(!expected.isEmpty());
        expected.insert(QLatin1String("name"), QStringLiteral("Log"));
        QCOMPARE(logs.first().toObject(), expected);

        // What the text report writes for it, and only that.
        CPlainTextLogExportHandler text;
        QString error;
        const QByteArray asText = JsonReport::asTextReport(jsonReport(exporter), &error);
        QVERIFY2(!asText.isEmpty(), qPrintable(error));
        if (fixture != 8) // the text report writes nothing at all for a missing text
            QCOMPARE(asText, withFixedTimeStamp(report(exporter, text)));
    }

    void textsKeepEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");

        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        QTest::newRow("controls") << controls + QStringLiteral("\x7f");
        // The text ends in a backslash, a u and four digits as plain characters. If the backslash
        // were not escaped, the reader would turn the six into a single A.
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"a\\\"b\\\\\" / \\u0041");
        QString plane;
        // The counter is wider than 16 bits because a char16_t would wrap before reaching 0x10000
        // and the loop would not end. Of 65504 values the 2048 surrogates are left out, which
        // makes 63456 characters.
        for (char32_t c = 0x20; c < 0x10000; ++c)
            if (!QChar::isSurrogate(c))
                plane += QChar(char16_t(c));
        QTest::newRow("every character of the first plane") << plane;
        QTest::newRow("beyond the first plane") << QString::fromUtf16(u"\U0001F600\U00010000");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        // Puts the pair across the boundary: for 16384 there are 16383 letters, so the first half
        // of the pair is unit 16383 and the second half unit 16384, counted from zero. A writer
        // that cuts its text into blocks of that size must not convert the halves separately.
        for (const qsizetype boundary : {16 * 1024, 256 * 1024, 1024 * 1024})
            QTest::addRow("surrogate pair at %lld", static_cast<long long>(boundary))
                << QString(boundary - 1, QLatin1Char('a')) + pair + QStringLiteral("tail");
        // Each line has 100 letters and 4 characters to escape, 104 in all, and 200000 of them
        // make 20.8 million. The test puts the text in five places, so the report passes 100
        // million characters.
        QTest::newRow("a large log of lines")
            << QString(QString(100, QLatin1Char('x')) + QStringLiteral("\r\n\t\""))
                   .repeated(200000);
    }

    void textsKeepEveryCharacter()
    {
        QFETCH(QString, text);

        CFixedLogSource items(text, true);
        items.content()->addItem({text}, new CLogItem(text, text));
        items.content()->setValid(true);
        CFixedLogSource document(QStringLiteral("Document"), false);
        document.content()->setDocument(new QString(text));
        document.content()->setValid(true);
        CLogExporter exporter;
        exporter.addSource(&items);
        exporter.addSource(&document);

        // Through a file, as the program writes it: long texts go straight to the device.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("report.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        {
            // The stream has to go before the file closes: its destructor writes out the rest of
            // the buffer, and the file must still be open for that.
            QTextStream stream(&file);
            CJsonLogExportHandler handler;
            QVERIFY(exporter.write(stream, handler));
        }
        file.close();
        const QJsonArray logs =
            parsed(readFile(file.fileName())).value(QLatin1String("logs")).toArray();
        QCOMPARE(logs.size(), 2);
        const QJsonObject log = logs.at(0).toObject();
        QCOMPARE(log.value(QLatin1String("name")).toString(), text);
        const QJsonObject section = log.value(QLatin1String("items")).toArray().at(0).toObject();
        QCOMPARE(section.value(QLatin1String("name")).toString(), text);
        const QJsonObject item = section.value(QLatin1String("items")).toArray().at(0).toObject();
        QCOMPARE(item.value(QLatin1String("name")).toString(), text);
        QCOMPARE(item.value(QLatin1String("value")).toString(), text);
        QCOMPARE(logs.at(1).toObject().value(QLatin1String("document")).toString(), text);
    }

    void loneSurrogatesStillMakeValidJson()
    {
        const QString broken = QStringLiteral("a") + QChar(char16_t(0xd800)) + QStringLiteral("b") +
                               QChar(char16_t(0xdc00));
        CFixedLogSource source(QStringLiteral("Log"), true);
        source.content()->addItem({}, new CLogItem(QStringLiteral("K"), broken));
        source.content()->setValid(true);
        CLogExporter exporter;
        exporter.addSource(&source);
        const QByteArray json = jsonReport(exporter);
        // Bytes that are not valid UTF-8 become replacement characters when decoded and would
        // encode to something else, so an unchanged round trip shows that the encoding holds.
        QVERIFY(QString::fromUtf8(json).toUtf8() == json);
        const QString value = parsed(json)
                                  .value(QLatin1String("logs"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value(QLatin1String("items"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value(QLatin1String("value"))
                                  .toString();
        QVERIFY(value.startsWith(QLatin1Char('a')));
        QVERIFY(value.contains(QLatin1Char('b')));
    }

    void deepTreeIsWrittenWithoutRecursion()
    {
        // Far deeper than the call stack could take one call per level.
        const int depth = 200000;
        CFixedLogSource source(QStringLiteral("Deep"), true);
        // The tree is built downwards through node instead of by a path of names. addItem() places
        // the first of the 200000 nodes, so the loop starts at 1 and adds 199999.
        CLogItem* node = new CLogItem(QStringLiteral("s"));
        source.content()->addItem({}, node);
        for (int level = 1; level < depth; ++level) {
            CLogItem* child = new CLogItem(QStringLiteral("s"));
            node->appendChild(child);
            node = child;
        }
        node->appendChild(new CLogItem(QStringLiteral("last"), QStringLiteral("v")));
        source.content()->setValid(true);

        CLogExporter exporter;
        exporter.addSource(&source);
        bool ok = false;
        const QByteArray json = jsonReport(exporter, &ok);
        QVERIFY(ok);
        // One opening and one closing per level. The arrays of the log and of the report close
        // with a line break between the brackets, so they do not add to the second count.
        QCOMPARE(json.count("{\"name\": \"s\", \"items\": ["), qsizetype(depth));
        QCOMPARE(json.count("]}"), qsizetype(depth));
        QVERIFY(json.contains("{\"name\": \"last\", \"value\": \"v\"}\n"));
        QVERIFY(json.endsWith("]}\n      ]\n    }\n  ]\n}\n"));
        // Each level indents by two blanks, as in the text report, but only so far: the report
        // grows with the entries, not with the square of the depth.
        QVERIFY(
            json.contains(QByteArray("\n" + QByteArray(8 + 2 * 3, ' ') + "{\"name\": \"s\", ")));
        // The leaf lies below 200000 sections, yet gets 8 + 2 * 64 = 136 blanks, the most that
        // indenting may add; the section at level 3 above gets 8 + 2 * 3 = 14.
        QVERIFY(
            json.contains(QByteArray("\n" + QByteArray(8 + 2 * 64, ' ') + "{\"name\": \"last\"")));
        QVERIFY(!json.contains(QByteArray(8 + 2 * 64 + 1, ' ')));
        // Per level, a line that opens the section and one that closes it.
        QVERIFY(json.size() < qsizetype(depth) * (2 * (8 + 2 * 64) + 40));
    }

    void timeStampIsLocalTimeWithItsOffset()
    {
        CLogExporter exporter;
        // The stamp has whole seconds, so it may lie up to 999 ms before the real time: written at
        // 12.8 s it reads 12 s. Moving the lower limit back a full second keeps the comparison
        // below from failing on that.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
        const QJsonObject written = parsed(jsonReport(exporter));
        const QDateTime after = QDateTime::currentDateTime();
        const QString text = written.value(QLatin1String("exported")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d"
                                                   "(Z|[+-]\\d\\d:\\d\\d)$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
        QVERIFY(stamp.isValid());
        QCOMPARE(stamp.offsetFromUtc(), before.offsetFromUtc());
        QVERIFY(stamp >= before);
        QVERIFY(stamp <= after);
        QCOMPARE(written.value(QLatin1String("logs")).toArray().size(), 0);
    }

    void interruptedReportLeavesNothingBehind()
    {
        CReportFixture fixture;
        CLogExporter exporter;
        exporter.addSource(&fixture.pcLog);
        CJsonLogExportHandler fresh;
        const QByteArray expected = JsonReport::withFixedTimeAndVersion(report(exporter, fresh));

        CJsonLogExportHandler used;
        QString scrap;
        QTextStream stream(&scrap);
        used.writeHeader(stream);
        used.beginLog(stream, QStringLiteral("First"));
        used.writeLogState(stream, {true, false, false, 0});
        used.beginSection(stream, QStringLiteral("Left open"));
        used.writeItem(stream, QStringLiteral("K"), QStringLiteral("v"));
        // The handler was left with a log and a section still open. Its next report has to equal
        // that of a fresh one, so whatever it keeps about nesting and separators must start anew
        // with each report.
        QCOMPARE(JsonReport::withFixedTimeAndVersion(report(exporter, used)), expected);
    }

    void hiddenDetailsAreHiddenAlike()
    {
        CFixedLogSource phone(QStringLiteral("Mobile device log"), true);
        phone.content()->addItem(
            {QStringLiteral("Device")},
            new CLogItem(QStringLiteral("Serial number"), QStringLiteral("356938035643809")));
        // The number of the first item turns up again inside free text, next to the home folder,
        // where only a search through the value finds it.
        phone.content()->addItem(
            {QStringLiteral("Device")},
            new CLogItem(QStringLiteral("Note"), QStringLiteral("copied to ") + QDir::homePath() +
                                                     QStringLiteral("/phone 356938035643809")));
        phone.content()->setValid(true);
        CFixedLogSource pc(QStringLiteral("PC log"), false);
        pc.content()->setStatus(RetrievalAborted);
        CLogExporter exporter;
        exporter.addSource(&phone);
        exporter.addSource(&pc);
        exporter.setHidePersonalDetails(true);

        CPlainTextLogExportHandler text;
        const QByteArray textReport = report(exporter, text);
        // Read before the JSON export, so that the placeholders of the two runs can be compared.
        const QStringList textPlaceholders = exporter.lastPlaceholders();
        const QByteArray json = jsonReport(exporter);
        QCOMPARE(exporter.lastPlaceholders(), textPlaceholders);
        QVERIFY(textPlaceholders.contains(QStringLiteral("[serial 1]")));
        QVERIFY(!json.contains("356938035643809"));
        QVERIFY(json.contains("\"value\": \"[serial 1]\""));
        QString error;
        QCOMPARE(JsonReport::asTextReport(json, &error), withFixedTimeStamp(textReport));
    }

    void failingStreamReportsFailure()
    {
        // On Linux this device opens normally and fails each write as if the disk were full. Where
        // it is missing, the test is skipped.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full to write to");

        CReportFixture fixture;
        CLogExporter exporter;
        exporter.addSource(&fixture.pcLog);
        exporter.addSource(&fixture.updexLog);
        QTextStream stream(&full);
        CJsonLogExportHandler handler;
        // Text waits in the stream's buffer, so write() can notice the failure only if the buffer
        // goes out to the device before it returns.
        QVERIFY(!exporter.write(stream, handler));
        QCOMPARE(stream.status(), QTextStream::WriteFailed);
    }
};

QTEST_GUILESS_MAIN(TestJsonExport)
#include "tst_jsonexport.moc"
