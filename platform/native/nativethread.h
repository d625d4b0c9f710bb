#pragma once

#include <cstdint>

namespace Platform {

/** A started native thread; 0 is none. */
using NativeThread = std::uintptr_t;

using NativeThreadFunction = void (*)(void* argument);

/** Starts a thread that runs \a function(\a argument). 0 when no thread could be started. */
NativeThread startNativeThread(NativeThreadFunction function, void* argument);

/** Waits at most \a timeoutMs (InfiniteWait from nativeevent.h: no limit) for the thread to end;
 *  true when it ended. */
bool waitNativeThread(NativeThread thread, std::uint32_t timeoutMs);

/** Releases the handle. A thread that is still running goes on running on its own. */
void closeNativeThread(NativeThread thread);

/** An identifier of the calling thread, unique among the running threads. */
std::uint64_t currentNativeThreadId();

/** Suspends the calling thread for about \a milliseconds. */
void sleepNativeThread(std::uint32_t milliseconds);

} // namespace Platform
