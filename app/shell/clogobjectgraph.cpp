/*
 * Builds the log sources, the exporter with its handler and the processor, and connects them.
 * m_owned keeps the sources alive, while m_entries and the typed members only point at them. The
 * order of the add() calls fixes the order in which the processor receives the sources.
 */
#include "app/shell/clogobjectgraph.h"

#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cosenvlogsource.h"
#include "log/sources/pc/pclogsource.h"
#include "log/sources/updater/cupdexlogsource.h"

template <class Source>
Source* CLogObjectGraph::add(const char* page, std::unique_ptr<Source> source, bool fromPhone)
{
    // The plain pointer is taken before the move below, which leaves the unique_ptr empty.
    Source* added = source.get();
    m_entries.push_back({QString::fromLatin1(page), added, fromPhone});
    m_owned.push_back(std::move(source));
    return added;
}

CLogObjectGraph::CLogObjectGraph(CSyncoraConnector* connector)
    : m_exporter(std::make_unique<CLogExporter>())
    , m_exportHandler(std::make_unique<CPlainTextLogExportHandler>())
    , m_processor(std::make_unique<CLogProcessor>())
{
    // The logs: the order of the retrieval, the report, the printout and the window's pages.
    m_mcSource = add("phone", std::make_unique<CMcLogSource>(connector), true);
    m_pcSource = add("pc", newPcLogSource(), false);
    m_updexSource = add("updater", std::make_unique<CUpdexLogSource>(), false);

    m_exporter->setHandler(m_exportHandler.get());
    for (const Entry& entry : m_entries)
        m_processor->addSource(entry.source);
    m_processor->setExporter(m_exporter.get());
}

CLogObjectGraph::~CLogObjectGraph()
{
    // The processor goes first because it was handed pointers to the exporter and to the sources.
    m_processor.reset();
    m_exportHandler.reset();
    m_exporter.reset();
    // The entries point into m_owned, so they are cleared before the sources are destroyed.
    m_entries.clear();
    // The sources go in reverse order of creation, as the members did.
    while (!m_owned.empty())
        m_owned.pop_back();
}

void CLogObjectGraph::retrievePcAndUpdexLogs()
{
    for (const Entry& entry : m_entries) {
        // The phone's source is skipped, so the PC log is retrieved first and the updater's
        // second.
        if (!entry.fromPhone)
            entry.source->retrieve();
    }
}
