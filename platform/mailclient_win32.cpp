/*
 * Hands a message with one attachment to the default mail program through MAPI32.DLL, which is
 * loaded for each call and released after it. The wide entry point is tried first; where the
 * library lacks it, the texts are converted to the ANSI code page and the older entry point is
 * called. Either way the returned code is turned into a MailResult. The structures passed only
 * point into local strings, which must therefore live until the call returns.
 */
#include "platform/mailclient.h"

#include <windows.h>

#include <string>

namespace Platform {

namespace {

// Simple MAPI, declared here in its wide form (Windows 8 and later); older systems have only
// the ANSI MAPISendMail, used with the same layout in 8-bit text.
struct MapiFileDescW
{
    ULONG reserved;
    ULONG flags;
    ULONG position;
    PWSTR pathName;
    PWSTR fileName;
    PVOID fileType;
};

// Never defined: the message needs only a pointer to it, and that stays null.
struct MapiRecipDescW;

struct MapiMessageW
{
    ULONG reserved;
    PWSTR subject;
    PWSTR noteText;
    PWSTR messageType;
    PWSTR dateReceived;
    PWSTR conversationId;
    ULONG flags;
    MapiRecipDescW* originator;
    ULONG recipientCount;
    MapiRecipDescW* recipients;
    ULONG fileCount;
    MapiFileDescW* files;
};

struct MapiFileDescA
{
    ULONG reserved;
    ULONG flags;
    ULONG position;
    LPSTR pathName;
    LPSTR fileName;
    LPVOID fileType;
};

struct MapiMessageA
{
    ULONG reserved;
    LPSTR subject;
    LPSTR noteText;
    LPSTR messageType;
    LPSTR dateReceived;
    LPSTR conversationId;
    ULONG flags;
    void* originator;
    ULONG recipientCount;
    void* recipients;
    ULONG fileCount;
    MapiFileDescA* files;
};

using SendMailW = ULONG(WINAPI*)(ULONG_PTR, ULONG_PTR, MapiMessageW*, ULONG, ULONG);
using SendMailA = ULONG(WINAPI*)(ULONG_PTR, ULONG_PTR, MapiMessageA*, ULONG, ULONG);

constexpr ULONG MapiSuccess = 0;
constexpr ULONG MapiUserAbort = 1;
constexpr ULONG MapiLoginFailure = 3;
constexpr ULONG MapiNotSupported = 26;
constexpr ULONG MapiLogonUi = 0x1;
constexpr ULONG MapiDialog = 0x8;
// Tells MAPI that the attachment has no particular place within the text.
constexpr ULONG NoPosition = 0xFFFFFFFFu;

// Copies unit by unit; wchar_t is 16 bits here, so surrogate pairs stay intact.
std::wstring wide(const std::u16string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The first conversion call measures, the second fills. Empty text returns early because the call
// rejects a length of 0. Characters the code page lacks are replaced by a substitute.
std::string ansi(const std::u16string& text)
{
    const std::wstring w = wide(text);
    if (w.empty())
        return std::string();
    const int size =
        WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), &result[0], size, nullptr,
                            nullptr);
    return result;
}

// A failed login or an unsupported call is reported as having no mail program; codes not listed
// count as Failed.
MailResult resultOf(ULONG code)
{
    switch (code) {
    case MapiSuccess:
        return MailResult::Opened;
    case MapiUserAbort:
        return MailResult::Cancelled;
    case MapiLoginFailure:
    case MapiNotSupported:
        return MailResult::NoMailProgram;
    default:
        return MailResult::Failed;
    }
}

// "C:\a\b.txt" gives "b.txt"; a path without a separator is returned whole.
std::wstring fileNameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

/** Simple MAPI: the default mail program's own dialog with the message. */
class CMapiMailClient : public IMailClient
{
public:
    MailResult composeMail(const MailMessage& message, WindowHandle parent) override
    {
        HMODULE mapi = LoadLibraryW(L"MAPI32.DLL");
        if (!mapi)
            return MailResult::NoMailProgram;
        // Stands if the library exports neither entry point.
        MailResult result = MailResult::NoMailProgram;
        if (auto sendW = reinterpret_cast<SendMailW>(
                reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMailW")))) {
            // Local, writable copies, since MAPI's structures take non-const pointers. For an
            // empty string, &subject[0] points at its closing null, a valid empty text.
            std::wstring subject = wide(message.subject);
            std::wstring body = wide(message.body);
            std::wstring path = wide(message.attachmentPath);
            std::wstring name = fileNameOf(path);
            MapiFileDescW file = {0, 0, NoPosition, &path[0], &name[0], nullptr};
            // Zeroed, so there is no originator and no recipient, and the address is left to the
            // user.
            MapiMessageW mail = {};
            mail.subject = &subject[0];
            mail.noteText = &body[0];
            mail.fileCount = 1;
            mail.files = &file;
            // Session 0 with MapiLogonUi lets MAPI log on by itself, asking the user if needed;
            // MapiDialog shows the message for editing instead of sending it at once.
            result = resultOf(sendW(0, ULONG_PTR(parent), &mail, MapiLogonUi | MapiDialog, 0));
        } else if (auto sendA = reinterpret_cast<SendMailA>(
                       reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMail")))) {
            std::string subject = ansi(message.subject);
            std::string body = ansi(message.body);
            std::string path = ansi(message.attachmentPath);
            const std::size_t slash = path.find_last_of("\\/");
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            MapiFileDescA file = {0, 0, NoPosition, &path[0], &name[0], nullptr};
            MapiMessageA mail = {};
            mail.subject = &subject[0];
            mail.noteText = &body[0];
            mail.fileCount = 1;
            mail.files = &file;
            result = resultOf(sendA(0, ULONG_PTR(parent), &mail, MapiLogonUi | MapiDialog, 0));
        }
        // Only after the call has returned, as the function pointers are invalid once the library
        // is unloaded.
        FreeLibrary(mapi);
        return result;
    }
};

} // namespace

IMailClient& systemMailClient()
{
    static CMapiMailClient client;
    return client;
}

} // namespace Platform
