#include "platform/native/nativeevent.h"

#include <windows.h>

#include <atomic>
#include <map>
#include <vector>

// Named events are the system's manual-reset events. A set releases only the threads waiting
// at that moment; a thread of this process that is busy elsewhere would miss a set that
// another opener resets before it waits again. So every name opened in this process has one
// listener thread that is always waiting on it and counts a generation for each set it sees;
// each handle remembers the generation it saw last, and a wait on it ends when the generation
// moved on, as the Linux realisation does with its files. Only the listener looks at the
// system's event, so one set is counted once. Waiters register a wake event with the
// listeners, so a generation that moves while they check is not lost. A handle sees the sets
// after it was opened, and one still set when the name was first opened in this process.

namespace Platform {

namespace {

// While the event stays set the listener looks again this often, for the reset that lets it
// wait for the next set; sets inside one such pause are one set.
constexpr DWORD ListenerPollMs = 10;

/** One name opened in this process: the listener thread and its generation. Guarded by
 *  trackerLock (the table, references and waiters); the generation is atomic. */
struct Tracker
{
    std::u16string name;
    HANDLE kernel = nullptr; // the listener's own handle of the named event
    HANDLE stop = nullptr;   // ends the listener
    HANDLE thread = nullptr;
    std::atomic<std::uint64_t> generation{0};
    int references = 0;
    std::vector<HANDLE> waiters; // wake events of the waits in progress
};

SRWLOCK trackerLock = SRWLOCK_INIT;
std::map<std::u16string, Tracker*>& trackers()
{
    static auto* table = new std::map<std::u16string, Tracker*>;
    return *table;
}

struct EventObject
{
    HANDLE handle = nullptr;
    Tracker* tracker = nullptr; // null for an unnamed event
    std::atomic<std::uint64_t> lastSeen{0};
};

EventObject* object(NativeEvent event)
{
    return reinterpret_cast<EventObject*>(event);
}

DWORD WINAPI listen(LPVOID data)
{
    auto* tracker = static_cast<Tracker*>(data);
    const HANDLE handles[] = {tracker->stop, tracker->kernel};
    for (;;) {
        const DWORD result = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (result != WAIT_OBJECT_0 + 1) {
            return 0;
        }
        AcquireSRWLockExclusive(&trackerLock);
        tracker->generation.fetch_add(1);
        for (HANDLE waiter : tracker->waiters) {
            SetEvent(waiter);
        }
        ReleaseSRWLockExclusive(&trackerLock);
        // Until somebody resets it, the set is still the same one.
        while (WaitForSingleObject(tracker->kernel, 0) == WAIT_OBJECT_0) {
            if (WaitForSingleObject(tracker->stop, ListenerPollMs) == WAIT_OBJECT_0) {
                return 0;
            }
        }
    }
}

/** The tracker of \a name with one more reference, started when new (\a created); under
 *  trackerLock. */
Tracker* acquireTracker(const std::u16string& name, HANDLE kernel, bool& created)
{
    auto& table = trackers();
    auto found = table.find(name);
    created = found == table.end();
    if (!created) {
        ++found->second->references;
        return found->second;
    }
    auto* tracker = new Tracker;
    tracker->name = name;
    tracker->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!tracker->stop || !DuplicateHandle(GetCurrentProcess(), kernel, GetCurrentProcess(),
                                           &tracker->kernel, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        if (tracker->stop) {
            CloseHandle(tracker->stop);
        }
        delete tracker;
        return nullptr;
    }
    tracker->thread = CreateThread(nullptr, 0, &listen, tracker, 0, nullptr);
    if (!tracker->thread) {
        CloseHandle(tracker->stop);
        CloseHandle(tracker->kernel);
        delete tracker;
        return nullptr;
    }
    tracker->references = 1;
    table.emplace(name, tracker);
    return tracker;
}

void releaseTracker(Tracker* tracker)
{
    AcquireSRWLockExclusive(&trackerLock);
    const bool last = --tracker->references == 0;
    if (last) {
        trackers().erase(tracker->name);
    }
    ReleaseSRWLockExclusive(&trackerLock);
    if (!last) {
        return;
    }
    SetEvent(tracker->stop);
    WaitForSingleObject(tracker->thread, INFINITE);
    CloseHandle(tracker->thread);
    CloseHandle(tracker->stop);
    CloseHandle(tracker->kernel);
    delete tracker;
}

NativeEvent wrapNamed(HANDLE handle, const std::u16string& name)
{
    if (!handle) {
        return 0;
    }
    auto* event = new EventObject;
    event->handle = handle;
    AcquireSRWLockExclusive(&trackerLock);
    bool created = false;
    event->tracker = acquireTracker(name, handle, created);
    // A new listener counts from 0, also a set it finds on its first look.
    event->lastSeen = created || !event->tracker ? 0 : event->tracker->generation.load();
    ReleaseSRWLockExclusive(&trackerLock);
    if (!event->tracker) {
        CloseHandle(handle);
        delete event;
        return 0;
    }
    return reinterpret_cast<NativeEvent>(event);
}

/** An unnamed event: set now. A named one: set since this handle last looked, which the look
 *  consumes. */
bool isSignalled(EventObject* event)
{
    if (!event->tracker) {
        return WaitForSingleObject(event->handle, 0) == WAIT_OBJECT_0;
    }
    const std::uint64_t generation = event->tracker->generation.load();
    if (generation != event->lastSeen.load()) {
        event->lastSeen = generation;
        return true;
    }
    return false;
}

} // namespace

NativeEvent createNativeEvent()
{
    const HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handle) {
        return 0;
    }
    auto* event = new EventObject;
    event->handle = handle;
    return reinterpret_cast<NativeEvent>(event);
}

NativeEvent openNamedNativeEvent(const std::u16string& name)
{
    if (name.empty()) {
        return 0;
    }
    return wrapNamed(OpenEventW(EVENT_ALL_ACCESS, FALSE, reinterpret_cast<LPCWSTR>(name.c_str())),
                     name);
}

NativeEvent createNamedNativeEvent(const std::u16string& name)
{
    if (name.empty()) {
        return 0;
    }
    return wrapNamed(CreateEventW(nullptr, TRUE, FALSE, reinterpret_cast<LPCWSTR>(name.c_str())),
                     name);
}

bool setNativeEvent(NativeEvent event)
{
    return event && SetEvent(object(event)->handle);
}

bool resetNativeEvent(NativeEvent event)
{
    // The generation is left alone: a set that came after this handle's last look still ends
    // its next wait.
    return event && ResetEvent(object(event)->handle);
}

NativeEvent duplicateNativeEvent(NativeEvent event)
{
    EventObject* original = object(event);
    if (!original) {
        return 0;
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), original->handle, GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        return 0;
    }
    auto* duplicate = new EventObject;
    duplicate->handle = copy;
    if (original->tracker) {
        AcquireSRWLockExclusive(&trackerLock);
        ++original->tracker->references;
        ReleaseSRWLockExclusive(&trackerLock);
        duplicate->tracker = original->tracker;
        duplicate->lastSeen = original->lastSeen.load();
    }
    return reinterpret_cast<NativeEvent>(duplicate);
}

void closeNativeEvent(NativeEvent event)
{
    EventObject* closing = object(event);
    if (!closing) {
        return;
    }
    CloseHandle(closing->handle);
    if (closing->tracker) {
        releaseTracker(closing->tracker);
    }
    delete closing;
}

int waitForNativeEvents(const NativeEvent* events, std::uint32_t count, std::uint32_t timeoutMs)
{
    // One slot stays free for the wake event.
    if (!events || count == 0 || count >= MAXIMUM_WAIT_OBJECTS) {
        return WaitFailed;
    }
    // The system waits on the unnamed events and the wake event; named ones wake it through
    // their listeners.
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD handleCount = 0;
    std::vector<Tracker*> watched;
    for (std::uint32_t i = 0; i < count; ++i) {
        EventObject* event = object(events[i]);
        if (!event) {
            return WaitFailed;
        }
        if (event->tracker) {
            watched.push_back(event->tracker);
        } else {
            handles[handleCount++] = event->handle;
        }
    }
    const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wake) {
        return WaitFailed;
    }
    handles[handleCount++] = wake;
    // Registered before the first look, so a generation that moves after it wakes the wait.
    AcquireSRWLockExclusive(&trackerLock);
    for (Tracker* tracker : watched) {
        tracker->waiters.push_back(wake);
    }
    ReleaseSRWLockExclusive(&trackerLock);

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    int result = WaitFailed;
    for (;;) {
        bool done = false;
        for (std::uint32_t i = 0; i < count && !done; ++i) {
            if (isSignalled(object(events[i]))) {
                result = int(i);
                done = true;
            }
        }
        if (done) {
            break;
        }
        DWORD wait = INFINITE;
        if (timeoutMs != InfiniteWait) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                result = WaitTimedOut;
                break;
            }
            wait = DWORD(deadline - now);
        }
        const DWORD waited = WaitForMultipleObjects(handleCount, handles, FALSE, wait);
        if (waited == WAIT_TIMEOUT) {
            result = WaitTimedOut;
            break;
        }
        if (waited >= WAIT_OBJECT_0 + handleCount) {
            result = WaitFailed;
            break;
        }
        // An event or the wake: look again, lowest index first.
    }

    AcquireSRWLockExclusive(&trackerLock);
    for (Tracker* tracker : watched) {
        auto& waiters = tracker->waiters;
        for (auto it = waiters.begin(); it != waiters.end(); ++it) {
            if (*it == wake) {
                waiters.erase(it);
                break;
            }
        }
    }
    ReleaseSRWLockExclusive(&trackerLock);
    CloseHandle(wake);
    return result;
}

} // namespace Platform
