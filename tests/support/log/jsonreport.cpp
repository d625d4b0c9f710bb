/*
 * Rewrites a JSON report as the text report with the same content, and checks a JSON report
 * against its schema by running a Python script. asTextReport() parses the bytes, writes a heading
 * for each log and passes item trees to writeEntries(), which keeps its own stack of open sections
 * and leaves single items to writeItem(). checkAgainstSchema() works apart from these: it hands
 * the bytes over in a temporary file and turns the script's exit code and output into a
 * SchemaCheck.
 */
#include "tests/support/log/jsonreport.h"

#include "tests/support/testdatadir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Validates argv[2] against the schema argv[1]; exit 3 without the module.
const char validator[] = R"(
import json, sys
try:
    import jsonschema
    from jsonschema import validators
except ImportError:
    sys.exit(3)
with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
cls = validators.validator_for(schema)
cls.check_schema(schema)
with open(sys.argv[2], encoding="utf-8") as f:
    report = json.load(f)
errors = cls(schema, format_checker=jsonschema.FormatChecker()).iter_errors(report)
for error in sorted(errors, key=lambda e: list(e.absolute_path)):
    print("/".join(str(p) for p in error.absolute_path) + ": " + error.message)
)";

// Later lines of a value are aligned below its first character; the 2 counts the colon and the
// space. With an indent of 2 and the name "Environment" (11 characters), they start after 15
// spaces.
void writeItem(QString& out, const QString& indent, const QString& name, const QString& value)
{
    QString shown = value;
    shown.replace(QLatin1Char('\n'),
                  QLatin1Char('\n') + indent + QString(name.size() + 2, QLatin1Char(' ')));
    out += indent + name + QStringLiteral(": ") + shown + QLatin1Char('\n');
}

/** Writes the entries as the text report does; false when one is neither item nor section. */
bool writeEntries(QString& out, const QJsonArray& top)
{
    // A section being written and the index of its next entry.
    struct Frame
    {
        QJsonArray entries;
        qsizetype next;
    };
    QList<Frame> open{{top, 0}};
    while (!open.isEmpty()) {
        // The reference holds only until the list changes, so frame is not used after the
        // removeLast() or append() below.
        Frame& frame = open.last();
        if (frame.next == frame.entries.size()) {
            open.removeLast();
            continue;
        }
        // The index moves on before a subsection is opened; otherwise the parent would enter the
        // same subsection again once that one is done.
        const QJsonObject entry = frame.entries.at(frame.next++).toObject();
        // The stack depth gives the indent: none for the top entries, 2 spaces in their sections,
        // 4 one level further down.
        const QString indent(2 * (open.size() - 1), QLatin1Char(' '));
        const QString name = entry.value(QLatin1String("name")).toString();
        // The presence of the field decides, not its content, so an item with an empty value is
        // still written as an item.
        if (entry.contains(QLatin1String("value"))) {
            writeItem(out, indent, name, entry.value(QLatin1String("value")).toString());
        } else if (entry.value(QLatin1String("items")).isArray()) {
            out += indent + name + QStringLiteral(":\n");
            open.append({entry.value(QLatin1String("items")).toArray(), 0});
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

namespace JsonReport {

QByteArray withFixedTimeAndVersion(const QByteArray& json)
{
    // The two leading spaces limit the match to fields at that indent; deeper fields of the same
    // name stay. A line with "version": "1.2" gets "version": "(version)".
    static const QRegularExpression field(QStringLiteral("^  \"(exported|version)\": \"[^\"]*\",$"),
                                          QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(json);
    text.replace(field, QStringLiteral("  \"\\1\": \"(\\1)\","));
    return text.toUtf8();
}

QByteArray expectedReport()
{
    QFile file(CTestDataDir::sourcePath(QStringLiteral("export/report.json")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray asTextReport(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        *error =
            parseError.errorString() + QStringLiteral(" at ") + QString::number(parseError.offset);
        return {};
    }
    const QJsonObject report = document.object();
    QString out = QLatin1Char('\n') + report.value(QLatin1String("application")).toString() +
                  QStringLiteral(" Log\n  exported (time)\n\n\n");
    const QString rule(80, QLatin1Char('*'));
    for (const QJsonValue& value : report.value(QLatin1String("logs")).toArray()) {
        const QJsonObject log = value.toObject();
        out += rule + QStringLiteral("\n*\n*  ") + log.value(QLatin1String("name")).toString() +
               QStringLiteral("\n*\n") + rule + QStringLiteral("\n\n");
        // A status comes first, then a document, then items. A log with none of them gets just its
        // heading, because a missing array reads as an empty one.
        if (log.contains(QLatin1String("status"))) {
            const QJsonObject status = log.value(QLatin1String("status")).toObject();
            out += QStringLiteral("* Error: ") + status.value(QLatin1String("title")).toString() +
                   QStringLiteral("\n* ") + status.value(QLatin1String("description")).toString() +
                   QLatin1Char('\n');
        } else if (log.contains(QLatin1String("document"))) {
            out += log.value(QLatin1String("document")).toString() + QLatin1Char('\n');
        } else if (!writeEntries(out, log.value(QLatin1String("items")).toArray())) {
            *error = QStringLiteral("an entry of %1 is neither an item nor a section")
                         .arg(log.value(QLatin1String("name")).toString());
            // The text gathered so far is dropped, so a caller never gets half a report.
            return {};
        }
        out += QStringLiteral("\n\n");
    }
    return out.toUtf8();
}

SchemaCheck checkAgainstSchema(const QByteArray& json)
{
    // Starts as not available; the returns for a missing python3 or module leave it so, and a test
    // can tell "not checked" from "failed".
    SchemaCheck check;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return check;
    QTemporaryFile report;
    // The flush matters because another process reads the file by its name. The object must also
    // outlive that process, since its destructor deletes the file.
    if (!report.open() || report.write(json) != json.size() || !report.flush()) {
        // Python is there, so this counts as a failed check and not as a missing validator.
        check.available = true;
        check.errors = QStringLiteral("the report could not be written for the validator");
        return check;
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(validator),
                           QStringLiteral(DIAGNOVA_SOURCE_DIR "/log/export/report.schema.json"),
                           report.fileName()});
    // Waits up to two minutes; a process that could not be started ends up here too. The exit code
    // is read only after a normal exit.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        check.available = true;
        check.errors = QStringLiteral("the validator did not finish");
        return check;
    }
    if (process.exitCode() == 3)
        return check;
    check.available = true;
    // Schema violations are printed to standard output with exit code 0. Another code means that
    // the script itself broke off, for instance on an invalid schema, and the reason is then on
    // standard error.
    check.errors = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitCode() != 0)
        check.errors += QString::fromUtf8(process.readAllStandardError());
    return check;
}

} // namespace JsonReport
