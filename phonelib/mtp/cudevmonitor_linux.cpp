/*
 * Turns udev's add, remove and bind events for USB devices into calls of one callback. start()
 * builds the udev context, the monitor and a wake pipe, then hands the monitor to a thread that
 * waits in run(). stop() writes to the pipe, joins the thread and only then releases what run()
 * was using.
 */
#include "phonelib/mtp/cudevmonitor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

CUdevMonitor::CUdevMonitor(std::function<void()> changed) : m_changed(std::move(changed)) {}

CUdevMonitor::~CUdevMonitor()
{
    // A std::thread destroyed while still joinable ends the program, so it is joined here first.
    stop();
}

bool CUdevMonitor::start()
{
    if (m_thread.joinable()) {
        return true;
    }
    m_udev = udev_new();
    if (!m_udev) {
        return false;
    }
    // The "udev" source: events after udevd applied its rules, so the device node and its
    // permissions are ready when we look.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    int fds[2] = {-1, -1};
    // The filter is set before receiving is enabled, and the pipe comes last, so a failure in this
    // chain leaves no pipe to close.
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (m_monitor) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
        udev_unref(m_udev);
        m_udev = nullptr;
        return false;
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    m_thread = std::thread([this] { run(m_monitor); });
    return true;
}

void CUdevMonitor::stop()
{
    if (m_thread.joinable()) {
        const char byte = 1;
        // One byte is enough, as run() only looks whether the pipe has an event; a write
        // interrupted by a signal is repeated.
        while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_wakeRead >= 0) {
        ::close(m_wakeRead);
        ::close(m_wakeWrite);
        m_wakeRead = m_wakeWrite = -1;
    }
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
    }
    if (m_udev) {
        udev_unref(m_udev);
        m_udev = nullptr;
    }
}

void CUdevMonitor::run(udev_monitor* monitor)
{
    pollfd entries[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    for (;;) {
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the monitor, so a stop request wins over device events already waiting.
        if (entries[1].revents != 0) {
            return;
        }
        if ((entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return;
        }
        // An add and a bind queued together for one phone give a single callback.
        bool changed = false;
        // Everything queued now counts as one change.
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            const char* action = udev_device_get_action(device);
            if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0 ||
                           std::strcmp(action, "bind") == 0)) {
                changed = true;
            }
            udev_device_unref(device);
        }
        if (changed) {
            m_changed();
        }
    }
}
