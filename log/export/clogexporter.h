#pragma once

#include <QList>
#include <QStringList>

class CLogContent;
class CLogExportHandler;
class CLogItem;
class CLogSource;
class CPersonalDetailsMasker;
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

    /** Writes one complete report through the handler set; true when the stream reports no
     *  error afterwards. Must not run while a retrieval writes the contents. */
    bool write(QTextStream& stream);
    /** The same through \a handler, the handler of the report's format. */
    bool write(QTextStream& stream, CLogExportHandler& handler);
    /** Writes the block of one log as the report holds it (its banner, then its payload or
     *  its status), without the report's header; true when the stream reports no error. It
     *  never hides personal details: a log copied from a view holds what the view shows. */
    bool writeLog(QTextStream& stream, const CLogContent& content);

    /** With true every later report hides the personal details of all logs behind
     *  placeholders that stay the same within one report; off by default. */
    void setHidePersonalDetails(bool hide) { m_hidePersonalDetails = hide; }
    bool hidesPersonalDetails() const { return m_hidePersonalDetails; }
    /** The placeholders the last report put in place of personal details, in the order of
     *  their first appearance; empty when it hid nothing. */
    QStringList lastPlaceholders() const { return m_lastPlaceholders; }

private:
    /** Writes one log's banner and its payload or status; with a masker every text is written
     *  masked. */
    static void writeLogBlock(CLogExportHandler& handler, QTextStream& stream,
                              const CLogContent& content, CPersonalDetailsMasker* masker);
    /** Writes the root's items and the sections below it; the root itself opens no section.
     *  With a masker every name and value is written masked. */
    static void exportTree(CLogExportHandler& handler, QTextStream& stream, const CLogItem* root,
                           CPersonalDetailsMasker* masker);

    CLogExportHandler* m_handler = nullptr;
    QList<CLogSource*> m_sources;
    bool m_hidePersonalDetails = false;
    QStringList m_lastPlaceholders;
};
