#include "app/shell/clogobjectgraph.h"

#include "log/export/clogexporter.h"
#include "log/export/cplaintextlogexporthandler.h"
#include "log/processor/clogprocessor.h"
#include "log/sources/mobile/cmclogsource.h"
#include "log/sources/pc/cosenvlogsource.h"
#include "log/sources/pc/pclogsource.h"
#include "log/sources/updater/cupdexlogsource.h"

CLogObjectGraph::CLogObjectGraph(CSyncoraConnector* connector)
    : m_mcSource(std::make_unique<CMcLogSource>(connector))
    , m_pcSource(newPcLogSource())
    , m_updexSource(std::make_unique<CUpdexLogSource>())
    , m_exporter(std::make_unique<CLogExporter>())
    , m_exportHandler(std::make_unique<CPlainTextLogExportHandler>())
    , m_processor(std::make_unique<CLogProcessor>())
{
    m_exporter->setHandler(m_exportHandler.get());
    // The order here is the order of the views, the report and the printout.
    m_processor->addSource(m_mcSource.get());
    m_processor->addSource(m_pcSource.get());
    m_processor->addSource(m_updexSource.get());
    m_processor->setExporter(m_exporter.get());
}

CLogObjectGraph::~CLogObjectGraph()
{
    m_processor.reset();
    m_exportHandler.reset();
    m_exporter.reset();
    m_updexSource.reset();
    m_pcSource.reset();
    m_mcSource.reset();
}

void CLogObjectGraph::retrievePcAndUpdexLogs()
{
    m_pcSource->retrieve();
    m_updexSource->retrieve();
}
