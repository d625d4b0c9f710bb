// Checks of the named events without Qt, for the Windows cross build (run under Wine or on
// Windows). Prints one line per failed check and a summary line.

#include "platform/native/nativeevent.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <cstdio>

using namespace Platform;

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const char* what)
{
    if (condition) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL: %s\n", what);
}

struct Waiter
{
    NativeEvent events[2] = {};
    std::atomic<int> result{-100};
};

void waitAndReset(void* argument)
{
    auto* waiter = static_cast<Waiter*>(argument);
    waiter->result = waitForNativeEvents(waiter->events, 2, 5000);
    if (waiter->result == 1) {
        resetNativeEvent(waiter->events[1]);
    }
}

// Two watchers of one process share a named event: one waits, wakes and resets it at once;
// the other was busy and waits only afterwards. It must still see the set, once.
void busyWatcherSeesSet()
{
    const std::u16string name = u"Local\\diagnova-selfcheck-release";
    Waiter quick;
    quick.events[0] = createNativeEvent();
    quick.events[1] = createNamedNativeEvent(name);
    const NativeEvent busy[] = {createNativeEvent(), openNamedNativeEvent(name)};
    check(quick.events[0] && quick.events[1] && busy[0] && busy[1], "events opened");

    const NativeThread thread = startNativeThread(waitAndReset, &quick);
    sleepNativeThread(100);
    const NativeEvent announcer = openNamedNativeEvent(name);
    check(setNativeEvent(announcer), "set");
    check(waitNativeThread(thread, 5000), "quick watcher ended");
    closeNativeThread(thread);
    check(quick.result == 1, "quick watcher saw the set");

    check(waitForNativeEvents(busy, 2, 2000) == 1, "busy watcher saw the set after the reset");
    check(waitForNativeEvents(busy, 2, 100) == WaitTimedOut, "and only once");

    // A set while it waits ends the wait too, also when reset at once.
    check(setNativeEvent(announcer) && resetNativeEvent(announcer), "set and reset");
    check(waitForNativeEvents(busy, 2, 2000) == 1, "set and reset seen");
    // The unnamed stop event comes first.
    check(setNativeEvent(busy[0]) && setNativeEvent(announcer), "stop and set");
    check(waitForNativeEvents(busy, 2, 2000) == 0, "lowest index first");
    resetNativeEvent(announcer);

    closeNativeEvent(announcer);
    for (const NativeEvent event : busy) {
        closeNativeEvent(event);
    }
    closeNativeEvent(quick.events[0]);
    closeNativeEvent(quick.events[1]);
}

void duplicatesShareTheEvent()
{
    const NativeEvent event = createNamedNativeEvent(u"Local\\diagnova-selfcheck-reload");
    const NativeEvent copy = duplicateNativeEvent(event);
    check(copy != 0, "duplicated");
    closeNativeEvent(event);
    const NativeEvent other = openNamedNativeEvent(u"Local\\diagnova-selfcheck-reload");
    check(setNativeEvent(other), "set through another handle");
    check(waitForNativeEvents(&copy, 1, 2000) == 0, "the duplicate still sees it");
    resetNativeEvent(other);
    closeNativeEvent(other);
    closeNativeEvent(copy);
}

} // namespace

int main()
{
    busyWatcherSeesSet();
    duplicatesShareTheEvent();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
