/*
 * Hands out the replacement held in one atomic pointer, or the native realisation while that
 * pointer is null.
 */
#include "platform/devicesetup.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<IDeviceSetup*> installed{nullptr};
}

IDeviceSetup& deviceSetup()
{
    IDeviceSetup* replacement = installed.load();
    return replacement ? *replacement : nativeDeviceSetup();
}

void setDeviceSetup(IDeviceSetup* replacement)
{
    installed.store(replacement);
}

} // namespace Platform
