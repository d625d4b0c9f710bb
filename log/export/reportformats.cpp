/*
 * Keeps the one list of report formats that the default, the lookup and the names are all taken
 * from, so an entry added in all() reaches each of them.
 */
#include "log/export/reportformats.h"

#include "log/export/cjsonlogexporthandler.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/export/creportformat.h"

#include <QCoreApplication>

namespace ReportFormats {

const QList<CReportFormat>& all()
{
    static const QList<CReportFormat> formats{
        CReportFormat::of<CPlainTextLogExportHandler>(
            "text", "txt", QT_TRANSLATE_NOOP("CReportFormat", "plain text")),
        CReportFormat::of<CJsonLogExportHandler>("json", "json",
                                                 QT_TRANSLATE_NOOP("CReportFormat", "JSON")),
    };
    return formats;
}

const CReportFormat& standard()
{
    // The first entry is the default, so the order of the list matters.
    return all().first();
}

// Ignores case, so "JSON" finds "json"; null when no name matches. The result points into the
// static list.
const CReportFormat* find(const QString& name)
{
    for (const CReportFormat& format : all())
        if (format.name().compare(name, Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

QStringList names()
{
    QStringList list;
    for (const CReportFormat& format : all())
        list.append(format.name());
    return list;
}

} // namespace ReportFormats
