#pragma once

#include "log/export/cdefaultlogexporthandler.h"

#include <QString>

/** The JSON report: the same logs, sections, items and statuses as the plain-text report, for
 *  programs that read it without parsing text. Its schema is report.schema.json beside this
 *  file; a change that breaks a reader of it raises the "formatVersion" it writes.
 *
 *  The report is written as it goes, one piece per call, so a large log is never held twice;
 *  sections nest as deep as the log without recursion, indented by two blanks a level up to
 *  64 levels. Every text keeps its characters (UTF-8,
 *  with JSON's escapes), except that the status texts lose their markup as in the text
 *  report. */
class CJsonLogExportHandler : public CDefaultLogExportHandler
{
public:
    /** The version of the report's structure. */
    static constexpr int FormatVersion = 1;

    CJsonLogExportHandler() = default;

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

private:
    /** Starts an entry of the list open now, opening the log's item list at its first one. */
    void beginEntry(QTextStream& stream);
    /** The blanks before an entry of the list open now. */
    QStringView indentation();

    int m_logs = 0;
    LogState m_state;
    bool m_itemsOpen = false;
    bool m_documentWritten = false;
    // Sections open in the log, and whether the innermost open list has an entry yet.
    int m_depth = 0;
    bool m_hasEntries = false;
    QString m_blanks;
};
