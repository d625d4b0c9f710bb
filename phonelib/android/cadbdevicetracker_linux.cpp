/*
 * Runs one worker thread that keeps a tracking connection to the adb server and passes the lists
 * it receives to the listener. run() is the outer loop: it calls follow() for one connection,
 * reports the end of it and waits before the next attempt. The socket's waits and pause() watch
 * the same pipe, so the single byte written by stop() ends either of them, and m_stopping then
 * makes the loop leave.
 */
#include "phonelib/android/cadbdevicetracker.h"

#include "phonelib/android/cadbhostconnection.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

CAdbDeviceTracker::CAdbDeviceTracker(CAdbServer server, Listener listener)
    : m_server(std::move(server)), m_listener(std::move(listener))
{
}

CAdbDeviceTracker::~CAdbDeviceTracker()
{
    stop();
}

bool CAdbDeviceTracker::start()
{
    if (m_thread.joinable()) {
        return true;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    // After an earlier stop() the flag is still true, so it must be cleared before the new thread
    // reads it.
    m_stopping.store(false);
    m_thread = std::thread([this] { run(); });
    return true;
}

void CAdbDeviceTracker::stop()
{
    if (!m_thread.joinable()) {
        return;
    }
    // Set before the byte is written: a thread woken by the pipe must already find the flag true,
    // or pause() would tell run() to carry on.
    m_stopping.store(true);
    const char byte = 1;
    while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
    // The descriptors are closed only after the join, because until then the thread may still be
    // polling the read end.
    m_thread.join();
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
}

bool CAdbDeviceTracker::pause(int milliseconds)
{
    pollfd entry{m_wakeRead, POLLIN, 0};
    while (::poll(&entry, 1, milliseconds) < 0 && errno == EINTR) {
    }
    return !m_stopping.load();
}

void CAdbDeviceTracker::run()
{
    // One word per outage, not one per retry.
    bool failureTold = false;
    while (!m_stopping.load()) {
        bool listed = false;
        const CAdbStatus status = follow(listed);
        // A stop ends follow() early too; leaving here keeps that from being told to the listener
        // as an outage.
        if (m_stopping.load()) {
            break;
        }
        if (listed) {
            failureTold = false;
        }
        if (!failureTold) {
            m_listener({}, status);
            failureTold = true;
        }
        if (!pause(m_retryMs)) {
            break;
        }
    }
}

CAdbStatus CAdbDeviceTracker::follow(bool& listed)
{
    CAdbHostConnection connection;
    CAdbSocket& socket = connection.socket();
    socket.setWakeDescriptor(m_wakeRead);
    socket.setSilenceLimit(10000);
    if (CAdbStatus status = connection.open(m_server, false); !status) {
        return status;
    }
    if (CAdbStatus status = connection.request("host:track-devices"); !status) {
        return status;
    }
    // Between lists the server is silent for as long as nothing changes.
    socket.setSilenceLimit(0);
    std::vector<CAdbDevice> devices;
    for (;;) {
        std::string text;
        CAdbStatus status = connection.readLengthPrefixed(text, 0xffff);
        // A timeout before the first list is a failure like any other. Later, the silence limit
        // stays as it was set, so with a settle time of 3000 the same list is told again after
        // about 3 s, 6 s and so on until a new one comes.
        if (status.code() == CAdbStatus::Timeout && listed) {
            // The list stayed as it was: told again, and again while it has such a phone.
            m_listener(devices, CAdbStatus());
            continue;
        }
        if (!status) {
            return status;
        }
        std::string error;
        if (!CAdbDevice::parseList(text, devices, error)) {
            return CAdbStatus(CAdbStatus::BadAnswer, "device list: " + error);
        }
        listed = true;
        bool passing = false;
        for (const CAdbDevice& device : devices) {
            passing = passing || device.state == CAdbDevice::Offline ||
                      device.state == CAdbDevice::Connecting;
        }
        // Nothing of the next list has arrived when the time is up: a length is read whole.
        socket.setSilenceLimit(passing ? m_settleMs : 0);
        m_listener(devices, CAdbStatus());
    }
}
