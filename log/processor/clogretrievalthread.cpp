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
    // The stand-in takes over what the content held, so the source sees its previous state;
    // the content itself says "aborted" until the result is put back.
    CLogContent* shown = source->content();
    shown->swapState(*standIn);
    shown->setStatus(RetrievalAborted);
    return true;
}

void CLogRetrievalThread::finishSource(CLogSource* source, CLogContent* standIn)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_abandoned)
        source->content()->swapState(*standIn);
}
