#pragma once

#include "log/export/cdefaultlogexporthandler.h"

#include <QString>

#include <memory>

/** One format the report can be written in: the name it is chosen by, the extension of its
 *  files, the title the user sees, and the handler that writes it, made anew for every report
 *  so that no report starts in the state another one left. */
class CReportFormat
{
public:
    using HandlerFactory = std::unique_ptr<CDefaultLogExportHandler> (*)();

    /** \a title is an untranslated text of the context "CReportFormat". */
    CReportFormat(const char* name, const char* extension, const char* title,
                  HandlerFactory createHandler);

    /** A format written by a \a Handler. */
    template <class Handler>
    static CReportFormat of(const char* name, const char* extension, const char* title)
    {
        return CReportFormat(name, extension, title,
                             []() -> std::unique_ptr<CDefaultLogExportHandler> {
                                 return std::make_unique<Handler>();
                             });
    }

    /** The name the command line takes ("text", "json"). */
    QString name() const { return QLatin1String(m_name); }
    /** The extension of its files, without the dot ("txt", "json"). */
    QString extension() const { return QLatin1String(m_extension); }
    /** The format's title as the user sees it, translated ("JSON"). */
    QString title() const;
    /** A new handler for one report. */
    std::unique_ptr<CDefaultLogExportHandler> createHandler() const { return m_createHandler(); }

private:
    const char* m_name;
    const char* m_extension;
    const char* m_title;
    HandlerFactory m_createHandler;
};
