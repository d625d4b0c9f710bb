#pragma once

class QString;
class QTextStream;

/** What the exporter asks a report format to write, one call per piece of the report: the
 *  report's head and tail, each log's block with its state, each open and closed section, a
 *  document, an item, and the status of a log that has no valid payload. */
class CLogExportHandler
{
public:
    /** What a log is beside its texts. */
    struct LogState
    {
        bool valid = false;
        bool empty = true;
        bool document = false;
        /** The code of its status (LogStatusCode), 0 when it was given none. */
        int statusCode = 0;
    };

    virtual void writeHeader(QTextStream& stream) = 0;
    virtual void writeFooter(QTextStream& stream) = 0;
    virtual void beginLog(QTextStream& stream, const QString& logName) = 0;
    virtual void endLog(QTextStream& stream, const QString& logName) = 0;
    virtual void beginSection(QTextStream& stream, const QString& sectionName) = 0;
    virtual void endSection(QTextStream& stream, const QString& sectionName) = 0;
    virtual void writeDocument(QTextStream& stream, const QString& document) = 0;
    virtual void writeItem(QTextStream& stream, const QString& name, const QString& value) = 0;
    virtual void writeError(QTextStream& stream, const QString& title,
                            const QString& description) = 0;
    /** Told right after beginLog, before the log's payload or status. */
    virtual void writeLogState(QTextStream& stream, const LogState& state) = 0;

protected:
    // Handlers are owned by whoever made them, never deleted through this interface.
    ~CLogExportHandler() = default;
};
