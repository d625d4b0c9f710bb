/*
 * Implements the report callbacks with empty bodies, which leave the stream untouched. Nothing is
 * tracked between calls, so a derived handler that opens something in a begin call must also
 * override the matching end call to close it.
 */
#include "log/export/cdefaultlogexporthandler.h"

void CDefaultLogExportHandler::writeHeader(QTextStream&)
{
}

void CDefaultLogExportHandler::writeFooter(QTextStream&)
{
}

void CDefaultLogExportHandler::beginLog(QTextStream&, const QString&)
{
}

void CDefaultLogExportHandler::endLog(QTextStream&, const QString&)
{
}

void CDefaultLogExportHandler::beginSection(QTextStream&, const QString&)
{
}

void CDefaultLogExportHandler::endSection(QTextStream&, const QString&)
{
}

void CDefaultLogExportHandler::writeDocument(QTextStream&, const QString&)
{
}

void CDefaultLogExportHandler::writeItem(QTextStream&, const QString&, const QString&)
{
}

void CDefaultLogExportHandler::writeError(QTextStream&, const QString&, const QString&)
{
}

void CDefaultLogExportHandler::writeLogState(QTextStream&, const LogState&)
{
}
