#include "log/processor/clogretrievalthread.h"

#include "log/clogcontent.h"
#include "log/clogsource.h"
#include "log/logstatus.h"

#include <QMutexLocker>

CLogRetrievalThread::CLogRetrievalThread(const QList<CLogSource*>& sources, QObject* parent)
    : QThread(parent)
    , m_sources(sources)
{
    int offset = 0;
    for (CLogSource* source : std::as_const(m_sources)) {
        source->setStepOffset(offset);
        // Relayed on the emitting thread, so that progress and titles reach the processor in
        // the order they happened.
        m_progressConnections.append(connect(source, &CProgressReporter::progressChanged, this,
                                             &CLogRetrievalThread::retrievalProgressChanged,
                                             Qt::DirectConnection));
        offset += source->stepCount();
    }
}

CLogRetrievalThread::~CLogRetrievalThread()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_progressConnections))
        disconnect(connection);
}

void CLogRetrievalThread::abandon()
{
    {
        QMutexLocker locker(&m_stateLock);
        m_abandoned = true;
        // The log that was being read shows again what it held before the run: cancelling
        // must not throw away a good log. It says the run was aborted, as the others do.
        if (m_running) {
            m_running->content()->swapState(*m_saved);
            m_running->content()->setStatus(RetrievalAborted);
            m_running = nullptr;
        }
    }
    for (const QMetaObject::Connection& connection : std::as_const(m_progressConnections))
        disconnect(connection);
}

bool CLogRetrievalThread::isAbandoned() const
{
    QMutexLocker locker(&m_stateLock);
    return m_abandoned;
}

bool CLogRetrievalThread::isDone() const
{
    QMutexLocker locker(&m_stateLock);
    return m_done;
}

void CLogRetrievalThread::run()
{
    for (CLogSource* source : std::as_const(m_sources)) {
        CLogContent* standIn = new CLogContent(source->isStructured(), source->title());
        if (!startSource(source, standIn)) {
            delete standIn;
            break;
        }
        Q_EMIT actionTitleChanged(tr("Retrieving ") + source->title() + tr("..."));
        // Checked once more so that an abort during the announcement keeps the source idle.
        if (!isAbandoned()) {
            source->setThreadContent(standIn);
            source->retrieve();
            source->setThreadContent(nullptr);
        }
        finishSource(source, standIn);
        delete standIn;
    }
    QMutexLocker locker(&m_stateLock);
    m_done = true;
}

bool CLogRetrievalThread::startSource(CLogSource* source, CLogContent* standIn)
{
    QMutexLocker locker(&m_stateLock);
    if (m_abandoned)
        return false;
    // What the content held waits aside until the run's result replaces it, or an abandon puts
    // it back; meanwhile the content says "aborted". The source fills a fresh stand-in.
    m_saved = std::make_unique<CLogContent>(source->isStructured(), source->title());
    CLogContent* shown = source->content();
    shown->swapState(*m_saved);
    shown->setStatus(RetrievalAborted);
    // The run starts from the status every run presets, as the content had it.
    standIn->setStatus(RetrievalAborted);
    m_running = source;
    return true;
}

void CLogRetrievalThread::finishSource(CLogSource* source, CLogContent* standIn)
{
    QMutexLocker locker(&m_stateLock);
    m_running = nullptr;
    if (!m_abandoned)
        source->content()->swapState(*standIn);
    m_saved.reset();
}
