#pragma once

#include "log/clogretriever.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class CLogExporter;
class CLogRetrievalThread;
class CReportFormat;
class CLogSource;
class QDir;
class QTextStream;

/** Runs all log sources in turn on a worker thread while the calling thread keeps processing
 *  its events, reports their steps as one overall progress with a title naming the running
 *  source, and writes the report of all logs. Driven like a single source.
 *
 *  Threads: every call is made on the thread the processor lives on (the main thread); the
 *  sources run on a CLogRetrievalThread. Their progress and titles reach this thread through
 *  queued connections whose receiver is the thread object, so whatever an abandoned run had
 *  already sent is dropped on arrival. The mutex guards the thread pointers and the wait
 *  flags; it is never held while events are processed. The processor owns the retrieval
 *  threads (the running one and at most one abandoned one, kept until its source returns and
 *  waited for by the destructor); it owns neither the sources nor the exporter. */
class CLogProcessor : public CLogRetriever
{
    Q_OBJECT

public:
    CLogProcessor();
    ~CLogProcessor() override;

    /** Appends a source (not owned): the retrieval and report order. Also hands it to the
     *  exporter when one is set. */
    void addSource(CLogSource* source);
    /** The exporter (not owned); it learns every source added so far. Call once. */
    void setExporter(CLogExporter* exporter);

    /** Sum of the sources' step counts. */
    int stepCount() override;
    /** Runs every source and returns when the run has ended, processing events meanwhile. A
     *  call while a run is in progress (or waiting to start) returns at once. A call while a
     *  source of an abandoned run still works first waits, processing events, until that
     *  source has returned, then runs every source; an abort during that wait ends the call
     *  without running any. Every call that runs or waits ends with the total step. */
    void retrieve() override;

    virtual void setExportFileName(const QString& fileName);
    QString exportFileName() const { return m_exportFileName; }
    /** Writes the report of all logs into the stream; true when the stream reports no error. */
    virtual bool writeExport(QTextStream& stream);
    /** Writes the report into the file of the export file name inside \a directory, replacing
     *  its content. False when the file cannot be opened or writing it fails. */
    virtual bool exportToDirectory(const QDir& directory);
    /** Writes the report into the file at \a path, a name the user chose, replacing an older
     *  file there only once the new one is complete. False when it cannot be written. */
    virtual bool exportToFile(const QString& path);
    /** As exportToFile, in \a format. */
    bool exportToFile(const QString& path, const CReportFormat& format);
    /** Writes the report of all logs in \a format into the stream; true when the stream reports
     *  no error. */
    bool writeReport(QTextStream& stream, const CReportFormat& format);
    /** Writes the report in \a format into the file \a fileName inside \a directory, as
     *  exportToDirectory() does. */
    bool exportReport(const QDir& directory, const QString& fileName, const CReportFormat& format);

    /** With true every later report (export, drag export, written stream) hides the personal
     *  details of all logs; off by default. Holds for an exporter set later, too. */
    void setHidePersonalDetails(bool hide);
    bool hidesPersonalDetails() const { return m_hidePersonalDetails; }
    /** The placeholders the last report put in place of personal details, in the order of
     *  their first appearance. */
    QStringList lastReportPlaceholders() const;

Q_SIGNALS:
    void actionTitleChanged(const QString& sActionTitle);

public Q_SLOTS:
    /** Stops a running retrieval: no further source starts, the waiting retrieve() returns,
     *  and the source that was running keeps the status "aborted". A retrieve() still waiting
     *  for an abandoned source returns without starting. Does nothing when idle. */
    void abortRetrieval() override;

private Q_SLOTS:
    void retrievalThreadFinished();

private:
    CLogRetrievalThread* startThread();
    bool waitForAbandonedRun();
    void wakeWaitingRetrieve();
    void releaseThread(CLogRetrievalThread* thread);
    bool isAbandonedRunBusy();
    /** Replaces the file \a fileName in \a directory with what \a write puts into a stream on
     *  it, once that is complete; false when the name is unsafe or writing fails. */
    bool writeFile(const QDir& directory, const QString& fileName,
                   const std::function<bool(QTextStream&)>& write);
    /** As writeFile(), at \a path as it is given. */
    bool writeToPath(const QString& path, const std::function<bool(QTextStream&)>& write);

    QList<CLogSource*> m_sources;
    QMutex m_lock;
    CLogRetrievalThread* m_thread = nullptr;
    // A run that was abandoned while its source still worked; deleted once that work ends.
    CLogRetrievalThread* m_abandonedThread = nullptr;
    // A retrieve() waits for the abandoned run before it starts; an abort ends that wait.
    bool m_waitingForAbandoned = false;
    bool m_waitAborted = false;
    CLogExporter* m_exporter = nullptr;
    QString m_exportFileName;
    bool m_hidePersonalDetails = false;
};
