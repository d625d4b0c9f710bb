#pragma once

#include "phonelib/android/cadbdevice.h"
#include "phonelib/android/cadbserver.h"
#include "phonelib/android/cadbstatus.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

/** Follows the adb server's phone list ("host:track-devices"): the server sends the whole list
 *  at the start and again whenever a phone comes, goes or changes state. When the server is
 *  not there (not started yet, killed, restarted) the tracker tells its listener once and tries
 *  again every second; it never starts a server itself.
 *
 *  Threads: the listener is called on the tracker's own thread, one call at a time, and must
 *  not call stop(). start() and stop() come from the owner's thread; stop() wakes the thread
 *  through a pipe and waits for it, so no call of the listener runs after it returns. */
class CAdbDeviceTracker
{
public:
    /** The phones now (empty when the server is gone), and why not when \a status fails. */
    using Listener = std::function<void(const std::vector<CAdbDevice>& devices,
                                        const CAdbStatus& status)>;

    CAdbDeviceTracker(CAdbServer server, Listener listener);
    ~CAdbDeviceTracker();
    CAdbDeviceTracker(const CAdbDeviceTracker&) = delete;
    CAdbDeviceTracker& operator=(const CAdbDeviceTracker&) = delete;

    /** Starts the thread; false when the wake pipe cannot be made. */
    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    /** How long to wait before connecting again after the server went (default 1 s). */
    void setRetryInterval(int milliseconds) { m_retryMs = milliseconds; }
    /** After a list with a phone in a passing state (offline, connecting), how long to wait
     *  for the next list before telling the same list again, and again after as long while no
     *  list comes, so that the listener can look at a phone that stays in that state (0, the
     *  default: never). adb 29's server tells no change from offline to unauthorized, so the
     *  listener asks the server itself then. */
    void setSettleTime(int milliseconds) { m_settleMs = milliseconds; }

private:
    void run();
    /** One connection: the lists until it breaks (\a listed when one came); its status. */
    CAdbStatus follow(bool& listed);
    /** Waits \a milliseconds or until stop(); false when stopping. */
    bool pause(int milliseconds);

    CAdbServer m_server;
    Listener m_listener;
    int m_retryMs = 1000;
    int m_settleMs = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
