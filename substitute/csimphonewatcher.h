#pragma once

#include "substitute/csimfolderwatch.h"
#include "substitute/csimhandletable.h"
#include "substitute/phones/csimphonescanner.h"

#include "platform/native/nativeevent.h"
#include "platform/native/nativethread.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** What one reading of the phones folder changed. */
struct CSimPhoneChanges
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

/** Keeps the plugged phones of the handle table up to date: a thread of its own looks every
 *  DIAGNOVA_SIM_POLL_MS milliseconds (default 250) and reads the phones folder again when it
 *  may have changed (CSimFolderWatch), or at once when a refresh is asked for, and hands what
 *  changed to the listener on that thread.
 *
 *  Threads: start() and stop() on the caller's thread, one at a time (the middleware's
 *  lifecycle lock); the scanner belongs to the watcher's thread once it runs. */
class CSimPhoneWatcher
{
public:
    using Listener = std::function<void(const CSimPhoneChanges&)>;

    CSimPhoneWatcher(CSimHandleTable& table, Listener listener);
    ~CSimPhoneWatcher();
    CSimPhoneWatcher(const CSimPhoneWatcher&) = delete;
    CSimPhoneWatcher& operator=(const CSimPhoneWatcher&) = delete;

    /** Reads the phones folder once into the table, then starts the thread. */
    void start();
    /** Ends the thread (waiting for it) and empties the table's phone list. */
    void stop();
    bool isRunning() const { return m_thread != 0; }
    /** Asks for a reading now, with a list-updated notice. */
    void refreshNow();
    /** Whether the calling thread is the watcher's own. */
    bool isWatcherThread() const;

private:
    static void threadMain(void* argument);
    void loop();
    /** Reads the phones folder and hands what changed to the listener. */
    void rescan(bool listUpdated);

    CSimHandleTable& m_table;
    Listener m_listener;
    std::filesystem::path m_phonesFolder;
    CSimPhoneScanner m_scanner;                 // the watcher's thread only, and before it starts
    std::unique_ptr<CSimFolderWatch> m_changes; // likewise
    Platform::NativeThread m_thread = 0;
    Platform::NativeEvent m_stop = 0;
    Platform::NativeEvent m_refresh = 0;
    std::atomic<std::uint64_t> m_threadId{0};
};
