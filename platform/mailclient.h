#pragma once

#include "platform/windowframeplatform.h"

#include <string>

namespace Platform {

/** A message the user's mail program opens for editing: the user adds the address and sends
 *  it. Texts in UTF-16; the attachment is a native path to a file that exists. */
struct MailMessage
{
    std::u16string subject;
    std::u16string body;
    std::u16string attachmentPath;
};

/** What became of a message handed to the mail program. */
enum class MailResult
{
    /** The mail program has the message open. */
    Opened,
    /** There is no mail program to hand it to. */
    NoMailProgram,
    /** The user closed the message without sending it. */
    Cancelled,
    /** The mail program was found but failed. */
    Failed
};

/** Opens a new message with an attachment in the user's mail program: "xdg-email" on Linux,
 *  Simple MAPI on Windows. composeMail() blocks until the mail program has taken the message
 *  (at most a few seconds on Linux; on Windows as long as MAPI's own dialog is open), so call
 *  it off the GUI thread. Any thread; one call at a time is not required. */
class IMailClient
{
public:
    virtual ~IMailClient() = default;

    /** Hands \a message to the mail program; \a parent is the window its dialogs belong to
     *  (0 for none). */
    virtual MailResult composeMail(const MailMessage& message, WindowHandle parent) = 0;
};

/** The realisation in use: the operating system's, unless a test installed another. */
IMailClient& mailClient();

/** Installs \a client (not owned) in place of the operating system's realisation; null
 *  returns to it. For tests. */
void setMailClient(IMailClient* client);

/** The operating system's realisation; defined once per operating system. */
IMailClient& systemMailClient();

} // namespace Platform
