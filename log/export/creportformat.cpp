/*
 * Keeps the texts of a report format as bare pointers, which must outlive it, and translates the
 * title anew at each call.
 */
#include "log/export/creportformat.h"

#include <QCoreApplication>

CReportFormat::CReportFormat(const char* name, const char* extension, const char* title,
                             HandlerFactory createHandler)
    : m_name(name)
    , m_extension(extension)
    , m_title(title)
    , m_createHandler(createHandler)
{
}

QString CReportFormat::title() const
{
    return QCoreApplication::translate("CReportFormat", m_title);
}
