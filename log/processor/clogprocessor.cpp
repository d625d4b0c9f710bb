#include "log/processor/clogprocessor.h"

#include "app/base/filesafety.h"
#include "log/clogsource.h"
#include "log/export/clogexporter.h"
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
    CLogRetrievalThread* thread = nullptr;
    int total = 0;
    {
        QMutexLocker locker(&m_lock);
        // A source of an abandoned run may still be at work; it must not run twice at once.
        if (m_thread || isAbandonedThreadRunning())
            return;

        for (CLogSource* source : std::as_const(m_sources))
            source->setLogStatus(RetrievalAborted);
        total = stepCount();

        thread = new CLogRetrievalThread(m_sources, this);
        m_thread = thread;
        connect(thread, &CLogRetrievalThread::retrievalProgressChanged, this,
                &CProgressReporter::setStep, Qt::QueuedConnection);
        connect(thread, &CLogRetrievalThread::actionTitleChanged, this,
                &CLogProcessor::actionTitleChanged, Qt::QueuedConnection);
        // Also wakes the wait below when the last source returns.
        connect(thread, &QThread::finished, this, &CLogProcessor::retrievalThreadFinished,
                Qt::QueuedConnection);
        thread->start(QThread::InheritPriority);
    }

    while (!thread->isDone() && !thread->isAbandoned())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    if (thread->isAbandoned()) {
        // Nothing from the abandoned run may arrive after its end.
        disconnect(thread, &CLogRetrievalThread::retrievalProgressChanged, this, nullptr);
        disconnect(thread, &CLogRetrievalThread::actionTitleChanged, this, nullptr);
    } else {
        thread->wait();
    }
    // Progress still queued on the way must come before the final step.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    setStep(total);
    QCoreApplication::processEvents();

    QMutexLocker locker(&m_lock);
    m_thread = nullptr;
    releaseThread(thread);
}

void CLogProcessor::abortRetrieval()
{
    QMutexLocker locker(&m_lock);
    if (!m_thread)
        return;
    if (!m_thread->isDone())
        m_thread->abandon();
    for (CLogSource* source : std::as_const(m_sources))
        source->abortRetrieval();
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

bool CLogProcessor::exportToDirectory(const QDir& directory)
{
    // The name comes from device data; it must name a file in the folder, nothing else.
    const QString& name = m_exportFileName;
    if (!FileSafety::isSafeFileNamePart(name))
        return false;

    // The old report stays until the new one is complete; whatever stands at the name (a link,
    // a FIFO) is replaced, never followed or opened.
    FileSafety::CReplacingFile file(directory.filePath(name));
    if (!file.open())
        return false;
    file.device()->setTextModeEnabled(true);
    bool written = false;
    {
        QTextStream stream(file.device());
        written = writeExport(stream);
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
        m_abandonedThread = thread;
        return;
    }
    thread->wait();
    delete thread;
}

bool CLogProcessor::isAbandonedThreadRunning()
{
    if (!m_abandonedThread)
        return false;
    if (!m_abandonedThread->isDone())
        return true;
    m_abandonedThread->wait();
    delete m_abandonedThread;
    m_abandonedThread = nullptr;
    return false;
}
