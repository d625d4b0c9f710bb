#pragma once

#include <QByteArray>
#include <QString>

/** Helpers for tests of the JSON report. */
namespace JsonReport {

/** \a json with "(exported)" and "(version)" for the export time and the program's version, as
 *  the committed sample tests/data/export/report.json has them. */
QByteArray withFixedTimeAndVersion(const QByteArray& json);

/** The committed sample: the JSON report of CReportFixture's logs. */
QByteArray expectedReport();

/** The plain-text report that holds what the JSON report \a json holds, as the text handler
 *  writes it, with "(time)" for the export time (as withFixedTimeStamp() writes it); empty,
 *  with \a error set, when \a json is not a report. Walks the sections without recursion. */
QByteArray asTextReport(const QByteArray& json, QString* error);

/** The outcome of checking a report against the schema in the repository. */
struct SchemaCheck
{
    /** False when python3 or its jsonschema module is missing: nothing was checked. */
    bool available = false;
    /** The validator's complaints, one a line; empty when the report conforms. */
    QString errors;
};

/** Checks \a json against log/export/report.schema.json with python3-jsonschema (the schema
 *  itself is checked first). */
SchemaCheck checkAgainstSchema(const QByteArray& json);

} // namespace JsonReport
