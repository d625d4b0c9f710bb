#include "platform/native/nativethread.h"

#include "platform/native/nativeevent.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

// Shared by the thread and its handle; the last of the two to let go frees it, so a thread that
// was abandoned (closed while running) still has its object.
struct ThreadObject
{
    pthread_t thread{};
    NativeThreadFunction function = nullptr;
    void* argument = nullptr;
    NativeEvent done = 0; // set when the function has returned
    bool joined = false;
    std::atomic<int> references{2};
};

void release(ThreadObject* object)
{
    if (object->references.fetch_sub(1) == 1) {
        closeNativeEvent(object->done);
        delete object;
    }
}

void* threadMain(void* data)
{
    auto* object = static_cast<ThreadObject*>(data);
    object->function(object->argument);
    setNativeEvent(object->done);
    release(object);
    return nullptr;
}

} // namespace

NativeThread startNativeThread(NativeThreadFunction function, void* argument)
{
    if (!function) {
        return 0;
    }
    auto* object = new ThreadObject;
    object->function = function;
    object->argument = argument;
    object->done = createNativeEvent();
    if (!object->done || pthread_create(&object->thread, nullptr, threadMain, object) != 0) {
        closeNativeEvent(object->done);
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
    // The done event gives the time-out; the join that follows returns at once.
    if (waitForNativeEvents(&object->done, 1, timeoutMs) != 0) {
        return false;
    }
    object->joined = pthread_join(object->thread, nullptr) == 0;
    return object->joined;
}

void closeNativeThread(NativeThread thread)
{
    auto* object = reinterpret_cast<ThreadObject*>(thread);
    if (!object) {
        return;
    }
    if (!object->joined) {
        pthread_detach(object->thread);
    }
    release(object);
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
