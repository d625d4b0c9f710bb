#pragma once

#include "platform/mailclient.h"

#include <QObject>

class QThread;

/** Hands a message to the user's mail program (Platform::IMailClient) on a thread of its own,
 *  so that the window goes on while the mail program starts, and tells the outcome.
 *
 *  Lives on the main thread, where finished() arrives. It owns the worker thread of the
 *  message in hand; the destructor waits for it (the platform call ends within seconds on
 *  Linux; on Windows MAPI's own dialog decides). One message at a time. */
class CMailSender : public QObject
{
    Q_OBJECT

public:
    explicit CMailSender(QObject* parent = nullptr);
    ~CMailSender() override;

    /** Starts handing \a message over; false when a message is still in hand. */
    bool send(const Platform::MailMessage& message, Platform::WindowHandle parent);
    bool isBusy() const { return m_thread != nullptr; }

Q_SIGNALS:
    /** The outcome, a Platform::MailResult. */
    void finished(int nResult);

private:
    QThread* m_thread = nullptr;
};
