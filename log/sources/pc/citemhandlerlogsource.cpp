/*
 * Builds a log by running a stored list of handler functions in order and filing each node they
 * return under its section path. Registration has to be finished before stepCount() and retrieve()
 * are used, because both work from the list as it stands at the call.
 */
#include "log/sources/pc/citemhandlerlogsource.h"

#include "log/clogcontent.h"
#include "log/clogitem.h"
#include "log/cprogressreporter.h"

CItemHandlerLogSource::CItemHandlerLogSource(const QString& title)
    : CLogSource(title, true)
{
}

int CItemHandlerLogSource::stepCount()
{
    return static_cast<int>(m_handlers.size());
}

void CItemHandlerLogSource::retrieve()
{
    content()->setValid(false);
    content()->clear();
    int step = 0;
    for (const CEntry& entry : std::as_const(m_handlers)) {
        if (CLogItem* node = entry.handler())
            content()->addItem(entry.sectionPath, node);
        // A handler that returned null still takes its step, so the last step equals stepCount().
        setStep(++step);
    }
    content()->setValid(true);
}

void CItemHandlerLogSource::registerHandler(const QStringList& sectionPath, ItemHandler handler)
{
    m_handlers.append({sectionPath, handler});
}

void CItemHandlerLogSource::registerTable(const CTableEntry* begin, const CTableEntry* end)
{
    for (const CTableEntry* entry = begin; entry != end; ++entry)
        registerHandler({CProgressReporter::tr(entry->section)}, entry->handler);
}
