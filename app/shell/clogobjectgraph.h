#pragma once

#include <QString>

#include <memory>
#include <vector>

class CLogExporter;
class CLogProcessor;
class CLogSource;
class CMcLogSource;
class CPlainTextLogExportHandler;
class CSyncoraConnector;
class CUpdexLogSource;
class COsEnvLogSource;

/** The part of the program that gathers and writes the logs, without any window: one ordered
 *  list of log sources (the phone, PC and updater logs), the exporter with its plain-text
 *  handler and the processor that runs them in the list's order. The order of the list is the
 *  order of the retrieval, the report, the printout and the window's pages; a new log is one
 *  entry of the list. Built on the main thread; destroyed in reverse order of creation. The
 *  connector is not owned. */
class CLogObjectGraph
{
public:
    /** One log of the list: its source and the name of the window's page that shows it. */
    struct Entry
    {
        QString page;
        CLogSource* source = nullptr;
        /** Whether it is read from the phone; the others are gathered at start-up already. */
        bool fromPhone = false;
    };

    explicit CLogObjectGraph(CSyncoraConnector* connector);
    ~CLogObjectGraph();
    CLogObjectGraph(const CLogObjectGraph&) = delete;
    CLogObjectGraph& operator=(const CLogObjectGraph&) = delete;

    /** The logs in their order. */
    const std::vector<Entry>& sources() const { return m_entries; }

    CMcLogSource* mcSource() const { return m_mcSource; }
    COsEnvLogSource* pcSource() const { return m_pcSource; }
    CUpdexLogSource* updexSource() const { return m_updexSource; }
    CLogProcessor* processor() const { return m_processor.get(); }

    /** Gathers the logs that need no phone, on the calling thread, as the start does while
     *  the splash is shown. */
    void retrievePcAndUpdexLogs();

private:
    template <class Source>
    Source* add(const char* page, std::unique_ptr<Source> source, bool fromPhone);

    std::vector<std::unique_ptr<CLogSource>> m_owned;
    std::vector<Entry> m_entries;
    CMcLogSource* m_mcSource = nullptr;
    COsEnvLogSource* m_pcSource = nullptr;
    CUpdexLogSource* m_updexSource = nullptr;
    std::unique_ptr<CLogExporter> m_exporter;
    std::unique_ptr<CPlainTextLogExportHandler> m_exportHandler;
    std::unique_ptr<CLogProcessor> m_processor;
};
