#pragma once

#include <atomic>
#include <functional>
#include <thread>

/** Tells when a USB device comes or goes, from udev's monitor (libudev over netlink): libmtp
 *  has no notices of its own, so the MTP backend looks at the phones again on each.
 *
 *  Threads: the callback runs on the monitor's own thread and must not call stop(). start()
 *  and stop() come from the owner's thread; stop() wakes the thread through a pipe and waits
 *  for it, so no callback runs after it returns. */
class CUdevMonitor
{
public:
    explicit CUdevMonitor(std::function<void()> changed);
    ~CUdevMonitor();
    CUdevMonitor(const CUdevMonitor&) = delete;
    CUdevMonitor& operator=(const CUdevMonitor&) = delete;

    /** Starts listening; false when udev cannot be reached (no notices then, only refreshes). */
    bool start();
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run(struct udev_monitor* monitor);

    std::function<void()> m_changed;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};
