/*
 * Runs a plain function on a Win32 thread and exposes the thread's HANDLE as the integer
 * NativeThread. The function and its argument reach the new thread in a heap-allocated
 * ThreadStart, which threadMain frees. Waiting leaves the handle open, so closeNativeThread is
 * needed after a wait as well.
 */
#include "platform/native/nativethread.h"

#include <windows.h>

namespace Platform {

namespace {

struct ThreadStart
{
    NativeThreadFunction function;
    void* argument;
};

DWORD WINAPI threadMain(LPVOID data)
{
    // Copied and freed before the call, so nothing stays allocated if the function ends the thread
    // itself and never returns.
    const ThreadStart start = *static_cast<ThreadStart*>(data);
    delete static_cast<ThreadStart*>(data);
    start.function(start.argument);
    return 0;
}

} // namespace

NativeThread startNativeThread(NativeThreadFunction function, void* argument)
{
    if (!function) {
        return 0;
    }
    auto* start = new ThreadStart{function, argument};
    HANDLE thread = CreateThread(nullptr, 0, threadMain, start, 0, nullptr);
    if (!thread) {
        // No thread exists to take ownership, so the starter frees the object.
        delete start;
        return 0;
    }
    return reinterpret_cast<NativeThread>(thread);
}

bool waitNativeThread(NativeThread thread, std::uint32_t timeoutMs)
{
    if (!thread) {
        return false;
    }
    // A time-out and a failed wait both give false.
    return WaitForSingleObject(reinterpret_cast<HANDLE>(thread), timeoutMs) == WAIT_OBJECT_0;
}

void closeNativeThread(NativeThread thread)
{
    if (thread) {
        CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
}

std::uint64_t currentNativeThreadId()
{
    return GetCurrentThreadId();
}

void sleepNativeThread(std::uint32_t milliseconds)
{
    Sleep(milliseconds);
}

} // namespace Platform
