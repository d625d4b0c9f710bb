/*
 * Keeps the installed mail client in an atomic pointer, so threads may fetch it during a switch;
 * null selects the system's.
 */
#include "platform/mailclient.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<IMailClient*> installed{nullptr};
}

IMailClient& mailClient()
{
    IMailClient* client = installed.load();
    return client ? *client : systemMailClient();
}

void setMailClient(IMailClient* client)
{
    installed.store(client);
}

} // namespace Platform
