#include "ui/mainwindow/cmailsender.h"

#include <QThread>

#include <memory>

CMailSender::CMailSender(QObject* parent)
    : QObject(parent)
{
}

CMailSender::~CMailSender()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool CMailSender::send(const Platform::MailMessage& message, Platform::WindowHandle parent)
{
    if (m_thread)
        return false;
    // The result crosses back as an int: the worker writes it before it ends, the main thread
    // reads it once the thread's end has been delivered here.
    auto result = std::make_shared<int>(int(Platform::MailResult::Failed));
    m_thread = QThread::create([message, parent, result] {
        *result = int(Platform::mailClient().composeMail(message, parent));
    });
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        Q_EMIT finished(*result);
    });
    m_thread->start();
    return true;
}
