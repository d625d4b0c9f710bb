#pragma once

#include <cstdint>
#include <string>

namespace Platform {

/** An open manual-reset event; 0 is none. */
using NativeEvent = std::uintptr_t;

/** Waiting without a time-out. */
constexpr std::uint32_t InfiniteWait = 0xFFFFFFFFu;
/** Results of waitForNativeEvents besides the index of the event that ended the wait. */
constexpr int WaitTimedOut = -1;
constexpr int WaitFailed = -2;

/** Creates an unnamed manual-reset event, non-signalled. */
NativeEvent createNativeEvent();

/** Opens the system-wide event \a name; 0 when it does not exist yet. */
NativeEvent openNamedNativeEvent(const std::u16string& name);

/** Opens the system-wide event \a name, creating it (manual-reset, non-signalled) when it does
 *  not exist yet. 0 when the name is not usable. */
NativeEvent createNamedNativeEvent(const std::u16string& name);

bool setNativeEvent(NativeEvent event);
bool resetNativeEvent(NativeEvent event);

/** A second handle of the same event, to be closed on its own; lets a thread keep waiting on
 *  an event whose first handle its owner closes. */
NativeEvent duplicateNativeEvent(NativeEvent event);

void closeNativeEvent(NativeEvent event);

/** Waits until one of the \a count events is signalled and returns the lowest index of a
 *  signalled one, or WaitTimedOut, or WaitFailed. Waiting does not reset an event. A set of a
 *  named event after this handle last looked ends its next wait, even when another opener
 *  reset the event before this handle waited again (on every system). */
int waitForNativeEvents(const NativeEvent* events, std::uint32_t count, std::uint32_t timeoutMs);

} // namespace Platform
