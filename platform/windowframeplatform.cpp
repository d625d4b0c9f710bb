/*
 * Hands out the operating system's window calls unless another object was installed, whose pointer
 * is kept atomically and never deleted here.
 */
#include "platform/windowframeplatform.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<IWindowFramePlatform*> installed{nullptr};
}

IWindowFramePlatform& windowFramePlatform()
{
    IWindowFramePlatform* p = installed.load();
    return p ? *p : systemWindowFramePlatform();
}

void setWindowFramePlatform(IWindowFramePlatform* platform)
{
    installed.store(platform);
}

} // namespace Platform
