/*
 * Carries a TCP stream to a port on this computer, with a non-blocking descriptor so that all
 * waiting for data happens in poll, where a cancel flag, a wake descriptor or a silence limit can
 * end it. Writing and reading try the system call first and go to wait() only when the kernel has
 * no room or no data yet, then try again. The methods share m_fd, where a negative value means not
 * connected. A failed connect closes the descriptor, but a failed read or write leaves it open for
 * the caller to close.
 */
#include "phonelib/android/cadbsocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How often a wait looks at the cancel flag.
constexpr int SliceMs = 50;

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace

CAdbSocket::~CAdbSocket()
{
    close();
}

void CAdbSocket::close()
{
    // Resetting m_fd makes a second close harmless, and later calls answer ConnectionLost instead
    // of using a number the system may have given to another file.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CAdbStatus CAdbSocket::connectLoopback(std::uint16_t port, int timeoutMs)
{
    close();
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts. SOCK_NONBLOCK lets
    // connect return with EINPROGRESS, so that poll below can limit the wait.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        return CAdbStatus(CAdbStatus::ServerUnavailable, "socket: " + errorText(errno));
    }
    // Without TCP_NODELAY a small request could be held back until the data before it is
    // acknowledged.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return CAdbStatus();
    }
    int error = errno;
    if (error == EINPROGRESS) {
        pollfd entry{m_fd, POLLOUT, 0};
        int result;
        do {
            result = ::poll(&entry, 1, timeoutMs);
        } while (result < 0 && errno == EINTR);
        // Poll reports a refused connection as ready too, so SO_ERROR has to tell how the attempt
        // ended. On success it overwrites EINPROGRESS in error with 0, which the check below takes
        // as connected.
        socklen_t length = sizeof error;
        if (result <= 0) {
            error = result == 0 ? ETIMEDOUT : errno;
        } else if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        close();
        return CAdbStatus(CAdbStatus::ServerUnavailable, errorText(error));
    }
    return CAdbStatus();
}

CAdbStatus CAdbSocket::wait(bool forWriting)
{
    if (m_fd < 0) {
        return CAdbStatus(CAdbStatus::ConnectionLost, "not connected");
    }
    // Without a cancel flag to look at and without a silence limit, one wait without slices.
    const bool slices = m_cancel || m_silenceMs > 0;
    // Counts only slices that ran out, and starts at 0 in each call: the limit is on silence, not
    // on the length of a whole transfer.
    int waited = 0;
    for (;;) {
        if (m_cancel && m_cancel->load()) {
            return CAdbStatus(CAdbStatus::Cancelled);
        }
        pollfd entries[2] = {{m_fd, short(forWriting ? POLLOUT : POLLIN), 0},
                             {m_wakeFd, POLLIN, 0}};
        int slice = -1;
        if (slices) {
            // The last slice is cut to what is left of the limit: with m_silenceMs 120 the slices
            // are 50, 50 and 20, then Timeout.
            slice = m_silenceMs > 0 ? std::min(SliceMs, m_silenceMs - waited) : SliceMs;
        }
        const int result = ::poll(entries, m_wakeFd >= 0 ? 2 : 1, slice);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CAdbStatus(CAdbStatus::ConnectionLost, "poll: " + errorText(errno));
        }
        // Looked at before the socket, so a cancel wins when both are ready. The wake descriptor
        // is not read here, so further waits end the same way for as long as it stays readable.
        if (m_wakeFd >= 0 && entries[1].revents != 0) {
            return CAdbStatus(CAdbStatus::Cancelled);
        }
        if (result > 0) {
            // Ready, hung up or in error: the read or write itself tells which.
            return CAdbStatus();
        }
        // Poll gives 0 only after a finite slice, so the -1 of an endless wait is not added here.
        waited += slice;
        if (m_silenceMs > 0 && waited >= m_silenceMs) {
            return CAdbStatus(CAdbStatus::Timeout,
                              "nothing for " + std::to_string(m_silenceMs) + " ms");
        }
    }
}

// After a failure part of the data may already be sent, so the same message cannot simply be
// written again on this connection.
CAdbStatus CAdbSocket::writeAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (m_fd < 0) {
            return CAdbStatus(CAdbStatus::ConnectionLost, "not connected");
        }
        // MSG_NOSIGNAL: a server gone away gives an error, not SIGPIPE in the program.
        const ssize_t written = ::send(m_fd, bytes, size, MSG_NOSIGNAL);
        if (written > 0) {
            bytes += written;
            size -= std::size_t(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (CAdbStatus status = wait(true); !status) {
                return status;
            }
            continue;
        }
        return CAdbStatus(CAdbStatus::ConnectionLost, "send: " + errorText(errno));
    }
    return CAdbStatus();
}

// Ok with received 0 means that the other side has closed the stream, provided size was not 0. The
// caller has to check for it, as readExact() does.
CAdbStatus CAdbSocket::readSome(void* data, std::size_t size, std::size_t& received)
{
    received = 0;
    for (;;) {
        if (m_fd < 0) {
            return CAdbStatus(CAdbStatus::ConnectionLost, "not connected");
        }
        // While data keeps arriving recv succeeds and wait() is not called, so a cancel has to be
        // noticed here as well.
        if (m_cancel && m_cancel->load()) {
            return CAdbStatus(CAdbStatus::Cancelled);
        }
        const ssize_t count = ::recv(m_fd, data, size, 0);
        if (count >= 0) {
            received = std::size_t(count);
            return CAdbStatus();
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (CAdbStatus status = wait(false); !status) {
                return status;
            }
            continue;
        }
        return CAdbStatus(CAdbStatus::ConnectionLost, "recv: " + errorText(errno));
    }
}

CAdbStatus CAdbSocket::readExact(void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        std::size_t received = 0;
        if (CAdbStatus status = readSome(bytes, size, received); !status) {
            return status;
        }
        // Without this check a closed stream would keep the loop running forever, as each further
        // read gives 0 bytes again.
        if (received == 0) {
            return CAdbStatus(CAdbStatus::ConnectionLost, "closed in the middle of an answer");
        }
        bytes += received;
        size -= received;
    }
    return CAdbStatus();
}
