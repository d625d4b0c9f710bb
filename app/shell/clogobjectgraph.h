#pragma once

#include <memory>

class CLogExporter;
class CLogProcessor;
class CLogSource;
class CMcLogSource;
class CPlainTextLogExportHandler;
class CSyncoraConnector;
class CUpdexLogSource;
class COsEnvLogSource;

/** The part of the program that gathers and writes the logs, without any window: the phone,
 *  PC and updater log sources, the exporter with its plain-text handler and the processor
 *  that runs them in that order. Built on the main thread; destroyed in reverse order of
 *  creation. The connector is not owned. */
class CLogObjectGraph
{
public:
    explicit CLogObjectGraph(CSyncoraConnector* connector);
    ~CLogObjectGraph();
    CLogObjectGraph(const CLogObjectGraph&) = delete;
    CLogObjectGraph& operator=(const CLogObjectGraph&) = delete;

    CMcLogSource* mcSource() const { return m_mcSource.get(); }
    COsEnvLogSource* pcSource() const { return m_pcSource.get(); }
    CUpdexLogSource* updexSource() const { return m_updexSource.get(); }
    CLogProcessor* processor() const { return m_processor.get(); }

    /** Gathers the two logs that need no phone, on the calling thread, as the start does while
     *  the splash is shown. */
    void retrievePcAndUpdexLogs();

private:
    std::unique_ptr<CMcLogSource> m_mcSource;
    std::unique_ptr<COsEnvLogSource> m_pcSource;
    std::unique_ptr<CUpdexLogSource> m_updexSource;
    std::unique_ptr<CLogExporter> m_exporter;
    std::unique_ptr<CPlainTextLogExportHandler> m_exportHandler;
    std::unique_ptr<CLogProcessor> m_processor;
};
