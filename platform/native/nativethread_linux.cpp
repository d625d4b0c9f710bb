#include "nativethread.h"

#include "nativeevent.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

struct ThreadObject
{
    pthread_t thread;
    NativeThreadFunction function;
    void* argument;
    bool joined = false;
};

void* threadMain(void* data)
{
    auto* object = static_cast<ThreadObject*>(data);
    object->function(object->argument);
    return nullptr;
}

} // namespace

NativeThread startNativeThread(NativeThreadFunction function, void* argument)
{
    if (!function) {
        return 0;
    }
    auto* object = new ThreadObject{pthread_t(), function, argument};
    if (pthread_create(&object->thread, nullptr, threadMain, object) != 0) {
        delete object;
        return 0;
    }
    return reinterpret_cast<NativeThread>(object);
}

bool waitNativeThread(NativeThread thread, std::uint32_t timeoutMs)
{
    auto* object = reinterpret_cast<ThreadObject*>(thread);
    if (!object) {
        return false;
    }
    if (object->joined) {
        return true;
    }
    int result = 0;
    if (timeoutMs == InfiniteWait) {
        result = pthread_join(object->thread, nullptr);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        result = pthread_clockjoin_np(object->thread, nullptr, CLOCK_MONOTONIC, &deadline);
    }
    object->joined = result == 0;
    return object->joined;
}

void closeNativeThread(NativeThread thread)
{
    auto* object = reinterpret_cast<ThreadObject*>(thread);
    if (!object) {
        return;
    }
    if (!object->joined) {
        // An abandoned thread still runs threadMain with this object; let it go its own way and
        // keep the small object alive rather than free it under the thread.
        pthread_detach(object->thread);
        return;
    }
    delete object;
}

std::uint64_t currentNativeThreadId()
{
    return static_cast<std::uint64_t>(syscall(SYS_gettid));
}

void sleepNativeThread(std::uint32_t milliseconds)
{
    timespec duration{static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR) {
    }
}

} // namespace Platform
