#include "log/processor/clogprocessor.h"

#include "base/core/filesafety.h"
#include "log/clogsource.h"
#include "log/export/clogexporter.h"
#include "log/export/creportformat.h"
#include "log/logstatus.h"
#include "log/processor/clogretrievalthread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QTextStream>

CLogProcessor::CLogProcessor() = default;

CLogProcessor::~CLogProcessor()
{
    QMutexLocker locker(&m_lock);
    // The sources die after the processor, so an abandoned source must be done with them.
    if (m_abandonedThread) {
        m_abandonedThread->wait();
        delete m_abandonedThread;
        m_abandonedThread = nullptr;
    }
}

void CLogProcessor::addSource(CLogSource* source)
{
    m_sources.append(source);
    if (m_exporter)
        m_exporter->addSource(source);
}

void CLogProcessor::setExporter(CLogExporter* exporter)
{
    m_exporter = exporter;
    if (!m_exporter)
        return;
    m_exporter->setHidePersonalDetails(m_hidePersonalDetails);
    for (CLogSource* source : std::as_const(m_sources))
        m_exporter->addSource(source);
}

int CLogProcessor::stepCount()
{
    int total = 0;
    for (CLogSource* source : std::as_const(m_sources))
        total += source->stepCount();
    return total;
}

void CLogProcessor::retrieve()
{
    bool mustWait = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_waitingForAbandoned) {
            // Asked again before the waiting call saw an abort: that call goes on and runs.
            m_waitAborted = false;
            return;
        }
        if (m_thread && !m_thread->isAbandoned())
            return;
        // A source of an abandoned run may still be at work; it must not run twice at once,
        // and this refresh must not be lost either.
        mustWait = isAbandonedRunBusy();
        m_waitingForAbandoned = mustWait;
        m_waitAborted = false;
    }
    const int total = stepCount();
    if (mustWait && !waitForAbandonedRun()) {
        setStep(total);
        QCoreApplication::processEvents();
        return;
    }

    CLogRetrievalThread* thread = startThread();
    while (!thread->isDone() && !thread->isAbandoned())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!thread->isAbandoned())
        thread->wait();
    // Progress still queued on the way must come before the final step.
    QCoreApplication::sendPostedEvents(thread, QEvent::MetaCall);
    setStep(total);
    QCoreApplication::processEvents();

    QMutexLocker locker(&m_lock);
    // A call made from the events above may have run a thread of its own meanwhile.
    if (m_thread == thread)
        m_thread = nullptr;
    releaseThread(thread);
}

bool CLogProcessor::waitForAbandonedRun()
{
    for (;;) {
        {
            QMutexLocker locker(&m_lock);
            if (m_waitAborted) {
                m_waitingForAbandoned = false;
                return false;
            }
            // The abandoned thread's end is posted to this thread, which wakes the wait.
            if (!isAbandonedRunBusy())
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

CLogRetrievalThread* CLogProcessor::startThread()
{
    QMutexLocker locker(&m_lock);
    m_waitingForAbandoned = false;
    for (CLogSource* source : std::as_const(m_sources))
        source->setLogStatus(RetrievalAborted);

    auto* thread = new CLogRetrievalThread(m_sources, this);
    m_thread = thread;
    // Queued to the thread object, which lives here: what an abandoned run had already sent
    // is dropped on arrival, and goes with the object when it is deleted.
    connect(
        thread, &CLogRetrievalThread::retrievalProgressChanged, thread,
        [this, thread](int nProgress) {
            if (!thread->isAbandoned())
                setStep(nProgress);
        },
        Qt::QueuedConnection);
    connect(
        thread, &CLogRetrievalThread::actionTitleChanged, thread,
        [this, thread](const QString& sActionTitle) {
            if (!thread->isAbandoned())
                Q_EMIT actionTitleChanged(sActionTitle);
        },
        Qt::QueuedConnection);
    // Also wakes the waits for the thread when its last source returns.
    connect(thread, &QThread::finished, this, &CLogProcessor::retrievalThreadFinished,
            Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    return thread;
}

void CLogProcessor::abortRetrieval()
{
    QMutexLocker locker(&m_lock);
    if (m_waitingForAbandoned) {
        // Nothing of this run has started; its wait for the abandoned run just ends.
        m_waitAborted = true;
        wakeWaitingRetrieve();
        return;
    }
    if (!m_thread)
        return;
    if (!m_thread->isDone())
        m_thread->abandon();
    for (CLogSource* source : std::as_const(m_sources))
        source->abortRetrieval();
    wakeWaitingRetrieve();
}

void CLogProcessor::wakeWaitingRetrieve()
{
    // The waiting retrieve() sleeps until an event arrives; an abort from elsewhere wakes it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        dispatcher->wakeUp();
}

void CLogProcessor::setExportFileName(const QString& fileName)
{
    m_exportFileName = fileName;
}

bool CLogProcessor::writeExport(QTextStream& stream)
{
    if (!m_exporter)
        return false;
    return m_exporter->write(stream);
}

void CLogProcessor::setHidePersonalDetails(bool hide)
{
    m_hidePersonalDetails = hide;
    if (m_exporter)
        m_exporter->setHidePersonalDetails(hide);
}

QStringList CLogProcessor::lastReportPlaceholders() const
{
    return m_exporter ? m_exporter->lastPlaceholders() : QStringList();
}

bool CLogProcessor::exportToDirectory(const QDir& directory)
{
    return writeFile(directory, m_exportFileName,
                     [this](QTextStream& stream) { return writeExport(stream); });
}

bool CLogProcessor::writeReport(QTextStream& stream, const CReportFormat& format)
{
    if (!m_exporter)
        return false;
    const std::unique_ptr<CDefaultLogExportHandler> handler = format.createHandler();
    return m_exporter->write(stream, *handler);
}

bool CLogProcessor::exportReport(const QDir& directory, const QString& fileName,
                                 const CReportFormat& format)
{
    return writeFile(directory, fileName,
                     [this, &format](QTextStream& stream) { return writeReport(stream, format); });
}

bool CLogProcessor::writeFile(const QDir& directory, const QString& fileName,
                              const std::function<bool(QTextStream&)>& write)
{
    // The name comes from device data; it must name a file in the folder, nothing else.
    if (!FileSafety::isSafeFileNamePart(fileName))
        return false;

    return writeToPath(directory.filePath(fileName), write);
}

bool CLogProcessor::exportToFile(const QString& path)
{
    return writeToPath(path, [this](QTextStream& stream) { return writeExport(stream); });
}

bool CLogProcessor::exportToFile(const QString& path, const CReportFormat& format)
{
    return writeToPath(
        path, [this, &format](QTextStream& stream) { return writeReport(stream, format); });
}

bool CLogProcessor::writeToPath(const QString& path, const std::function<bool(QTextStream&)>& write)
{
    // The old report stays until the new one is complete; whatever stands at the name (a link,
    // a FIFO) is replaced, never followed or opened.
    FileSafety::CReplacingFile file(path);
    if (!file.open())
        return false;
    file.device()->setTextModeEnabled(true);
    bool written = false;
    {
        QTextStream stream(file.device());
        written = write(stream);
    }
    if (!written) {
        file.cancel();
        return false;
    }
    return file.commit();
}

void CLogProcessor::retrievalThreadFinished()
{
    QMutexLocker locker(&m_lock);
    if (m_abandonedThread && m_abandonedThread->isDone()) {
        m_abandonedThread->wait();
        delete m_abandonedThread;
        m_abandonedThread = nullptr;
    }
}

void CLogProcessor::releaseThread(CLogRetrievalThread* thread)
{
    if (thread->isAbandoned() && !thread->isDone()) {
        // A new run starts only once no abandoned source works, so there is never a second.
        Q_ASSERT(!m_abandonedThread);
        m_abandonedThread = thread;
        return;
    }
    thread->wait();
    delete thread;
}

bool CLogProcessor::isAbandonedRunBusy()
{
    if (m_abandonedThread) {
        if (!m_abandonedThread->isDone())
            return true;
        m_abandonedThread->wait();
        delete m_abandonedThread;
        m_abandonedThread = nullptr;
    }
    // An abandoned run whose retrieve() has not yet come back from the events it processes.
    return m_thread && m_thread->isAbandoned() && !m_thread->isDone();
}
