#include "platform/native/nativeevent.h"

#include <windows.h>

namespace Platform {

namespace {

HANDLE native(NativeEvent event)
{
    return reinterpret_cast<HANDLE>(event);
}

} // namespace

NativeEvent createNativeEvent()
{
    return reinterpret_cast<NativeEvent>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

NativeEvent openNamedNativeEvent(const std::u16string& name)
{
    if (name.empty()) {
        return 0;
    }
    return reinterpret_cast<NativeEvent>(
        OpenEventW(EVENT_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(name.c_str())));
}

NativeEvent createNamedNativeEvent(const std::u16string& name)
{
    if (name.empty()) {
        return 0;
    }
    return reinterpret_cast<NativeEvent>(
        CreateEventW(nullptr, TRUE, FALSE, reinterpret_cast<LPCWSTR>(name.c_str())));
}

bool setNativeEvent(NativeEvent event)
{
    return event && SetEvent(native(event));
}

bool resetNativeEvent(NativeEvent event)
{
    return event && ResetEvent(native(event));
}

NativeEvent duplicateNativeEvent(NativeEvent event)
{
    HANDLE copy = nullptr;
    if (!event || !DuplicateHandle(GetCurrentProcess(), native(event), GetCurrentProcess(), &copy,
                                   0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return 0;
    }
    return reinterpret_cast<NativeEvent>(copy);
}

void closeNativeEvent(NativeEvent event)
{
    if (event) {
        CloseHandle(native(event));
    }
}

int waitForNativeEvents(const NativeEvent* events, std::uint32_t count, std::uint32_t timeoutMs)
{
    if (!events || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        return WaitFailed;
    }
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    for (std::uint32_t i = 0; i < count; ++i) {
        handles[i] = native(events[i]);
    }
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
    if (result < WAIT_OBJECT_0 + count) {
        return int(result - WAIT_OBJECT_0);
    }
    if (result == WAIT_TIMEOUT) {
        return WaitTimedOut;
    }
    return WaitFailed;
}

} // namespace Platform
