#pragma once

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <memory>

class CLogContent;
class CLogSource;

/** Runs the log sources of one retrieval one after another, announcing each by its title and
 *  relaying their progress as one overall step number.
 *
 *  Threads: created, abandoned and deleted on the main thread by the processor, which owns it;
 *  run() and the sources' retrieve() on the thread itself. A source's progressChanged is
 *  relayed as retrievalProgressChanged directly on the thread that emitted it (the retrieval
 *  thread for a source's own steps, the main thread for a read percentage), and the processor
 *  takes both signals queued. The state lock guards the abandoned and done flags and every
 *  swap into a real content, so that after abandon() returns no real content is touched.
 *
 *  A run can be abandoned but is never killed: each source fills a stand-in content of its
 *  own, and only a run that is still wanted when the source returns puts the stand-in's state
 *  into the real content. Until then the real content shows the retrieval as aborted, and what
 *  it held before waits aside; abandoning the run puts that back. So an abandoned source
 *  finishes its own work (and releases whatever it locked) in the background, while nobody
 *  sees what it still produces, and the logs read as they did before the run. */
class CLogRetrievalThread : public QThread
{
    Q_OBJECT

public:
    /** Places each source's steps behind those of the sources before it and relays their
     *  progress. The sources must outlive the thread. */
    CLogRetrievalThread(const QList<CLogSource*>& sources, QObject* parent);
    ~CLogRetrievalThread() override;

    /** No further source starts, the running source's progress is no longer relayed, its
     *  content gets back what it held before the run (with the status "aborted", which shows
     *  only when that was not valid), and its result is dropped when it returns. Returns at
     *  once. */
    void abandon();
    bool isAbandoned() const;
    /** True once every source has run or the run stopped after being abandoned. */
    bool isDone() const;

Q_SIGNALS:
    void retrievalProgressChanged(int nProgress);
    void actionTitleChanged(const QString& sActionTitle);

protected:
    void run() override;

private:
    bool startSource(CLogSource* source, CLogContent* standIn);
    void finishSource(CLogSource* source, CLogContent* standIn);

    QList<CLogSource*> m_sources;
    QList<QMetaObject::Connection> m_progressConnections;
    mutable QMutex m_stateLock;
    // The source at work and what its content held before (under the state lock).
    CLogSource* m_running = nullptr;
    std::unique_ptr<CLogContent> m_saved;
    bool m_abandoned = false;
    bool m_done = false;
};
