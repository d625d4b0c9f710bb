#pragma once

#include "log/export/cdefaultlogexporthandler.h"

#include <QString>

/** The plain-text report: a header with the export time, a banner per log, sections and items
 *  indented by two blanks per open section, and an error block for a log without payload. */
class CPlainTextLogExportHandler : public CDefaultLogExportHandler
{
public:
    CPlainTextLogExportHandler() = default;

    void writeHeader(QTextStream& stream) override;
    void writeFooter(QTextStream& stream) override;
    void beginLog(QTextStream& stream, const QString& logName) override;
    void endLog(QTextStream& stream, const QString& logName) override;
    void beginSection(QTextStream& stream, const QString& sectionName) override;
    void endSection(QTextStream& stream, const QString& sectionName) override;
    void writeDocument(QTextStream& stream, const QString& document) override;
    void writeItem(QTextStream& stream, const QString& name, const QString& value) override;
    void writeError(QTextStream& stream, const QString& title, const QString& description) override;

    /** Two blanks for every section currently open. */
    QString indentation() const;

private:
    int m_depth = 0;
};
