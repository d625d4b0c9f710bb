#pragma once

#include "phonelib/android/cadbstatus.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

/** One TCP connection to the adb server on the loopback interface, with blocking reads and
 *  writes that give up after a silence limit and when the caller cancels.
 *
 *  Threads: used by one thread at a time. Another thread stops a wait in progress through the
 *  cancel flag (looked at every few milliseconds) or the wake descriptor (a pipe it makes
 *  readable), never by touching the socket itself. */
class CAdbSocket
{
public:
    CAdbSocket() = default;
    ~CAdbSocket();
    CAdbSocket(const CAdbSocket&) = delete;
    CAdbSocket& operator=(const CAdbSocket&) = delete;

    /** Connects to 127.0.0.1:\a port. ServerUnavailable when nothing listens there. */
    CAdbStatus connectLoopback(std::uint16_t port, int timeoutMs);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    /** How long a read or write may wait without any progress (default 10 s); 0 waits for
     *  ever (the device tracker, which waits for changes). */
    void setSilenceLimit(int milliseconds) { m_silenceMs = milliseconds; }
    /** A flag that cancels the waits while it is set (checked every few milliseconds). */
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    /** A descriptor that cancels the waits once it is readable; not owned, -1 for none. */
    void setWakeDescriptor(int fd) { m_wakeFd = fd; }

    CAdbStatus writeAll(const void* data, std::size_t size);
    /** Exactly \a size bytes; ConnectionLost when the other side closes first. */
    CAdbStatus readExact(void* data, std::size_t size);
    /** What arrives, at most \a size bytes; \a received 0 when the other side closed. */
    CAdbStatus readSome(void* data, std::size_t size, std::size_t& received);

private:
    /** Waits until the socket can be read (or written); Timeout, Cancelled, ConnectionLost. */
    CAdbStatus wait(bool forWriting);

    int m_fd = -1;
    int m_wakeFd = -1;
    int m_silenceMs = 10000;
    const std::atomic<bool>* m_cancel = nullptr;
};
