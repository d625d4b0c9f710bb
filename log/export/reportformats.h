#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CReportFormat;

/** The formats the report can be written in, in one ordered list: a new format is a handler
 *  class and one line of the list. */
namespace ReportFormats {

/** Every format; the first is the plain-text report. */
const QList<CReportFormat>& all();
/** The plain-text report: what File > Export, the drag export and --report write unless told
 *  otherwise. */
const CReportFormat& standard();
/** The format of that name in any letter case; null when there is none. */
const CReportFormat* find(const QString& name);
/** The formats' names in list order. */
QStringList names();

} // namespace ReportFormats
