#pragma once

#include "middleware/provider/cphonebackend.h"
#include "middleware/provider/cproviderhandletable.h"

#include "platform/native/nativeevent.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** What one reading of the backends changed. */
struct CProviderChanges
{
    bool listUpdated = false; // a refresh was asked for
    std::vector<std::u16string> removed;
    std::vector<std::u16string> added;
    std::vector<std::u16string> changed;

    bool isEmpty() const
    {
        return !listUpdated && removed.empty() && added.empty() && changed.empty();
    }
};

/** Keeps the listed phones of the handle table up to date: starts and stops the backends, and
 *  a thread of its own asks them for their phones again when one of them says that they
 *  changed (CPhoneEvents), every poll interval a backend asks for, or at once when a refresh
 *  is asked for. It hands what changed to the listener on that thread.
 *
 *  Threads: start() and stop() on the caller's thread, one at a time (the provider's
 *  lifecycle lock); phonesChanged() on any thread; the per-backend lists belong to the
 *  watcher's thread once it runs. */
class CProviderWatcher : public CPhoneEvents
{
public:
    using Listener = std::function<void(const CProviderChanges&)>;
    using Backends = std::vector<std::unique_ptr<CPhoneBackend>>;

    CProviderWatcher(CProviderHandleTable& table, const Backends& backends, Listener listener);
    ~CProviderWatcher();
    CProviderWatcher(const CProviderWatcher&) = delete;
    CProviderWatcher& operator=(const CProviderWatcher&) = delete;

    /** Starts the backends, reads their phones once into the table, then starts the thread. */
    void start();
    /** Ends the thread (waiting for it), stops the backends and empties the table's list. */
    void stop();
    bool isRunning() const { return m_thread != 0; }
    /** Asks for a fresh reading now, with a list-updated notice. */
    void refreshNow();
    /** Whether the calling thread is the watcher's own. */
    bool isWatcherThread() const;

    void phonesChanged() override;

private:
    static void threadMain(void* argument);
    void loop();
    /** Asks the backends for their phones; hands what changed to the listener. */
    void rescan(bool refresh, bool listUpdated);
    /** The lists of all backends as one list with device IDs kept apart. */
    std::vector<CProviderPhone> merged() const;

    CProviderHandleTable& m_table;
    const Backends& m_backends;
    Listener m_listener;
    std::vector<std::vector<CPhoneRecord>> m_lists; // the watcher's thread, and before it starts
    Platform::NativeThread m_thread = 0;
    Platform::NativeEvent m_stop = 0;
    Platform::NativeEvent m_refresh = 0;
    std::atomic<Platform::NativeEvent> m_wake{0};
    std::atomic<std::uint64_t> m_threadId{0};
};
