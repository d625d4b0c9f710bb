/*
 * Builds the report's file name in two steps, the serial first and the chosen format's extension
 * after, and picks the folder it goes to. forSerial() and inFormat() take the text suffix from the
 * same standard format, so the second can find what the first added.
 */
#include "ui/mainwindow/exportfilename.h"

#include "base/core/filesafety.h"
#include "log/export/creportformat.h"
#include "log/export/reportformats.h"

#include <QDir>

namespace ExportFileName {

QString forSerial(const QString& serial)
{
    QString name = QStringLiteral("diagnova_log_pc");
    if (!serial.isEmpty() && FileSafety::isSafeFileNamePart(serial))
        name += QLatin1Char('_') + serial;
    return name + QLatin1Char('.') + ReportFormats::standard().extension();
}

QString inFormat(const QString& name, const CReportFormat& format)
{
    if (name.isEmpty())
        return name;
    const QString textSuffix = QLatin1Char('.') + ReportFormats::standard().extension();
    QString base = name;
    // Only the text suffix is cut: for a json format "a.txt" becomes "a.json", but "a.log" becomes
    // "a.log.json".
    if (base.endsWith(textSuffix))
        base.chop(textSuffix.size());
    return base + QLatin1Char('.') + format.extension();
}

QDir exportDirectory(const QDir& home)
{
    QDir directory = home;
    // A home without a desktop still takes the report, so the export never fails for that.
    if (!directory.cd(QStringLiteral("Desktop")))
        directory = home;
    return directory;
}

} // namespace ExportFileName
