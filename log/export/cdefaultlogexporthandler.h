#pragma once

#include "log/export/clogexporthandler.h"

/** A handler that writes nothing for any call, so that a format only overrides the pieces it
 *  writes. */
class CDefaultLogExportHandler : public CLogExportHandler
{
public:
    void writeHeader(QTextStream& stream) override;
    void writeFooter(QTextStream& stream) override;
    void beginLog(QTextStream& stream, const QString& logName) override;
    void endLog(QTextStream& stream, const QString& logName) override;
    void beginSection(QTextStream& stream, const QString& sectionName) override;
    void endSection(QTextStream& stream, const QString& sectionName) override;
    void writeDocument(QTextStream& stream, const QString& document) override;
    void writeItem(QTextStream& stream, const QString& name, const QString& value) override;
    void writeError(QTextStream& stream, const QString& title, const QString& description) override;
    void writeLogState(QTextStream& stream, const LogState& state) override;

    // A report format makes its handler per report and deletes it through this class.
    virtual ~CDefaultLogExportHandler() = default;

protected:
    CDefaultLogExportHandler() = default;
};
