/*
 * Both functions let the plain-text report's handler write through a stream into a local string.
 * nameAndValue() calls the handler directly for one entry, while wholeLog() has an exporter drive
 * it.
 */
#include "ui/views/logcopytext.h"

#include "log/clogcontent.h"
#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"

#include <QTextStream>

namespace LogCopyText {

QString nameAndValue(const QString& name, const QString& value, bool section)
{
    QString text;
    QTextStream stream(&text);
    CPlainTextLogExportHandler handler;
    if (section)
        handler.beginSection(stream, name);
    else
        handler.writeItem(stream, name, value);
    stream.flush();
    // A pasted line ends where the text ends.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString wholeLog(const CLogContent& content)
{
    QString text;
    QTextStream stream(&text);
    CPlainTextLogExportHandler handler;
    CLogExporter exporter;
    // The exporter gets the address of a local, which is declared first and so outlives it.
    exporter.setHandler(&handler);
    exporter.writeLog(stream, content);
    return text;
}

} // namespace LogCopyText
