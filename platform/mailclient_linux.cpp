#include "platform/mailclient.h"

#include "platform/native/nativetext.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

// xdg-email's exit status when it found no way to open a message.
constexpr int NoMethodAvailable = 3;
// How long the program waits for xdg-email to hand the message over. A mail program that it
// starts and waits for (Thunderbird, a $MAILER) is running: the message is open.
constexpr std::chrono::milliseconds HandOverTime{5000};

/** The freedesktop.org way: xdg-email finds the user's mail program and gives it the message
 *  with the attachment. */
class CXdgMailClient : public IMailClient
{
public:
    MailResult composeMail(const MailMessage& message, WindowHandle) override
    {
        const std::string subject = toUtf8(message.subject);
        const std::string body = toUtf8(message.body);
        const std::string attachment = toUtf8(message.attachmentPath);
        // xdg-email refuses an option without its text, so empty ones are left out.
        std::vector<const char*> arguments = {"xdg-email", "--utf8"};
        for (const auto& [option, text] : {std::pair<const char*, const std::string*>{"--subject", &subject},
                                           {"--body", &body},
                                           {"--attach", &attachment}}) {
            if (!text->empty()) {
                arguments.push_back(option);
                arguments.push_back(text->c_str());
            }
        }
        arguments.push_back(nullptr);
        pid_t child = 0;
        // No shell: the texts are arguments, never parsed as commands.
        const int spawned = posix_spawnp(&child, "xdg-email", nullptr, nullptr,
                                         const_cast<char* const*>(arguments.data()), environ);
        if (spawned != 0)
            return spawned == ENOENT ? MailResult::NoMailProgram : MailResult::Failed;

        const auto deadline = std::chrono::steady_clock::now() + HandOverTime;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child) {
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    return MailResult::Opened;
                if (WIFEXITED(status) && WEXITSTATUS(status) == NoMethodAvailable)
                    return MailResult::NoMailProgram;
                return MailResult::Failed;
            }
            if (done < 0 && errno != EINTR)
                return MailResult::Failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still at work: it waits for the mail program it started. Its end is collected later,
        // so that it leaves no zombie behind.
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return MailResult::Opened;
    }
};

} // namespace

IMailClient& systemMailClient()
{
    static CXdgMailClient client;
    return client;
}

} // namespace Platform
