#pragma once

#include <QList>

class CLogContent;
class CLogExportHandler;
class CLogItem;
class CLogSource;
class QTextStream;

/** Writes the report of all logs: walks the sources in the order they were added and drives
 *  the handler through the header, each log (its payload or its status) and the footer. */
class CLogExporter
{
public:
    CLogExporter() = default;

    CLogExporter(const CLogExporter&) = delete;
    CLogExporter& operator=(const CLogExporter&) = delete;

    /** The handler that decides the text; not owned. */
    void setHandler(CLogExportHandler* handler) { m_handler = handler; }
    /** Appends a source to the report; not owned. */
    void addSource(CLogSource* source);

    /** Writes one complete report; true when the stream reports no error afterwards. Must not
     *  run while a retrieval writes the contents. */
    bool write(QTextStream& stream);
    /** Writes the block of one log as the report holds it (its banner, then its payload or
     *  its status), without the report's header; true when the stream reports no error. */
    bool writeLog(QTextStream& stream, const CLogContent& content);

private:
    void writeLogBlock(QTextStream& stream, const CLogContent& content);
    /** Writes the root's items and the sections below it; the root itself opens no section. */
    void exportTree(QTextStream& stream, const CLogItem* root);

    CLogExportHandler* m_handler = nullptr;
    QList<CLogSource*> m_sources;
};
