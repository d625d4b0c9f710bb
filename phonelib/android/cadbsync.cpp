/*
 * Speaks the sync protocol over the connection's socket: a request is a four-letter id, a 32-bit
 * little-endian length and a payload, and the answers are checked by their id. begin() has to
 * succeed before any other request, and quit() comes last. Requests and answers share one byte
 * stream, so an answer must be read to its end before the next request. After an early return in
 * the middle of a transfer, the bytes left over would be taken for the next header.
 */
#include "phonelib/android/cadbsync.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Shifts give the same bytes on any processor: 65536 (0x00010000) becomes 00 00 01 00.
void putLittleEndian(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

std::uint32_t littleEndian(const unsigned char* in)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

bool isId(const char id[4], const char* expected)
{
    return std::memcmp(id, expected, 4) == 0;
}

} // namespace

CAdbSync::CAdbSync(CAdbHostConnection& connection) : m_connection(connection) {}

bool CAdbSync::isSafePath(const std::string& path)
{
    // Only absolute paths pass. The loop below reads unsigned bytes, because as signed ones the
    // bytes of UTF-8 names from 0x80 up would be negative and refused as control characters.
    if (path.empty() || path.size() > MaxPathSize || path[0] != '/') {
        return false;
    }
    for (const unsigned char c : path) {
        if (c < ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

CAdbStatus CAdbSync::begin()
{
    return m_connection.request("sync:");
}

// Header and payload leave in one write. The length counts the payload's bytes alone, with no
// terminating zero.
CAdbStatus CAdbSync::sendRequest(const char id[4], const std::string& payload)
{
    unsigned char header[8];
    std::memcpy(header, id, 4);
    putLittleEndian(header + 4, std::uint32_t(payload.size()));
    std::string message(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    return m_connection.socket().writeAll(message.data(), message.size());
}

CAdbStatus CAdbSync::readHeader(char id[4], std::uint32_t& value)
{
    unsigned char header[8];
    if (CAdbStatus status = m_connection.socket().readExact(header, sizeof header); !status) {
        return status;
    }
    std::memcpy(id, header, 4);
    value = littleEndian(header + 4);
    return CAdbStatus();
}

CAdbStatus CAdbSync::readFailure(std::uint32_t length)
{
    // The length comes from the other side, so it is checked before memory is taken for it.
    if (length > CAdbHostConnection::MaxFailureSize) {
        return CAdbStatus(CAdbStatus::BadAnswer, "FAIL reason too long");
    }
    std::string reason(length, '\0');
    if (length > 0) {
        if (CAdbStatus status = m_connection.socket().readExact(reason.data(), length); !status) {
            return status;
        }
    }
    // FileNotFound here means that the reason was read completely. Any other code tells that
    // reading it failed, and receive() and send() rely on this difference.
    return CAdbStatus(CAdbStatus::FileNotFound, reason);
}

CAdbStatus CAdbSync::stat(const std::string& path, FileInfo& info)
{
    // Cleared first, so that after a failure exists() is false and no values of an earlier call
    // remain.
    info = FileInfo();
    if (!isSafePath(path)) {
        return CAdbStatus(CAdbStatus::FileNotFound, "not a path on the phone");
    }
    if (CAdbStatus status = sendRequest("STAT", path); !status) {
        return status;
    }
    // The answer has no length: its id and three words.
    unsigned char answer[16];
    if (CAdbStatus status = m_connection.socket().readExact(answer, sizeof answer); !status) {
        return status;
    }
    if (!isId(reinterpret_cast<const char*>(answer), "STAT")) {
        return CAdbStatus(CAdbStatus::BadAnswer, "STAT answered with another id");
    }
    // A missing file is not an error status: the call returns Ok with mode 0, so callers have to
    // ask exists().
    info.mode = littleEndian(answer + 4);
    info.size = littleEndian(answer + 8);
    info.modified = littleEndian(answer + 12);
    return CAdbStatus();
}

CAdbStatus CAdbSync::receive(const std::string& path, std::uint64_t expectedSize,
                             std::size_t limit, std::vector<std::uint8_t>& data,
                             const Progress& progress)
{
    data.clear();
    if (!isSafePath(path)) {
        return CAdbStatus(CAdbStatus::FileNotFound, "not a path on the phone");
    }
    // Refused before anything is sent, so the connection can still be used for another request.
    if (expectedSize > limit) {
        return CAdbStatus(CAdbStatus::TooLarge, std::to_string(expectedSize) + " bytes");
    }
    if (CAdbStatus status = sendRequest("RECV", path); !status) {
        return status;
    }
    // Only saves reallocations. The blocks decide the real size, as the file may have changed
    // since its STAT.
    data.reserve(std::size_t(expectedSize));
    for (;;) {
        char id[4];
        std::uint32_t length = 0;
        if (CAdbStatus status = readHeader(id, length); !status) {
            return status;
        }
        if (isId(id, "DONE")) {
            if (progress) {
                progress(data.size(), expectedSize);
            }
            return CAdbStatus();
        }
        if (isId(id, "FAIL")) {
            // The file exists (its STAT came first): the phone will not give it.
            CAdbStatus failure = readFailure(length);
            return failure.code() == CAdbStatus::FileNotFound
                       ? CAdbStatus(CAdbStatus::Refused, failure.detail())
                       : failure;
        }
        if (!isId(id, "DATA")) {
            return CAdbStatus(CAdbStatus::BadAnswer, "RECV answered with another id");
        }
        if (length > MaxBlockSize) {
            return CAdbStatus(CAdbStatus::BadAnswer, "block larger than the protocol allows");
        }
        // data.size() is at most limit here, so the subtraction cannot wrap, whereas a sum might.
        // With a limit of 100000 and 65536 bytes held, a block of 34464 still fits and one of
        // 34465 is TooLarge.
        if (length > limit - data.size()) {
            return CAdbStatus(CAdbStatus::TooLarge, "more than " + std::to_string(limit) +
                                                        " bytes");
        }
        const std::size_t start = data.size();
        data.resize(start + length);
        if (length > 0) {
            if (CAdbStatus status = m_connection.socket().readExact(data.data() + start, length);
                !status) {
                // The resize above has already added zero bytes that the read did not fill, so the
                // contents would look complete.
                data.clear();
                return status;
            }
        }
        if (progress) {
            // A file that grew after its STAT would otherwise report more bytes done than the
            // total.
            progress(data.size(), std::max<std::uint64_t>(expectedSize, data.size()));
        }
    }
}

CAdbStatus CAdbSync::send(const std::string& path, std::uint32_t mode,
                          const std::vector<std::uint8_t>& data, const Progress& progress)
{
    // A comma separates the path from the decimal mode in the request, so the path may not contain
    // one. "/sdcard/a.txt" with mode 0644 is sent as "/sdcard/a.txt,420".
    if (!isSafePath(path) || path.find(',') != std::string::npos) {
        return CAdbStatus(CAdbStatus::Refused, "not a path on the phone");
    }
    if (CAdbStatus status = sendRequest("SEND", path + "," + std::to_string(mode)); !status) {
        return status;
    }
    std::size_t sent = 0;
    // The body runs at least once, so an empty file sends one DATA block of length 0 and reports
    // progress once. 150000 bytes go as blocks of 65536, 65536 and 18928.
    do {
        const std::size_t block = std::min<std::size_t>(MaxBlockSize, data.size() - sent);
        unsigned char header[8];
        std::memcpy(header, "DATA", 4);
        putLittleEndian(header + 4, std::uint32_t(block));
        CAdbSocket& socket = m_connection.socket();
        if (CAdbStatus status = socket.writeAll(header, sizeof header); !status) {
            return status;
        }
        if (block > 0) {
            if (CAdbStatus status = socket.writeAll(data.data() + sent, block); !status) {
                return status;
            }
        }
        sent += block;
        if (progress) {
            progress(sent, data.size());
        }
    } while (sent < data.size());

    unsigned char done[8];
    std::memcpy(done, "DONE", 4);
    // After DONE the number is the file's modification time, here the current time, and not a
    // length.
    putLittleEndian(done + 4, std::uint32_t(std::time(nullptr)));
    if (CAdbStatus status = m_connection.socket().writeAll(done, sizeof done); !status) {
        return status;
    }
    // Nothing is read while the blocks go out, so a FAIL the phone sends early is only seen here.
    char id[4];
    std::uint32_t length = 0;
    if (CAdbStatus status = readHeader(id, length); !status) {
        return status;
    }
    if (isId(id, "OKAY")) {
        return CAdbStatus();
    }
    if (isId(id, "FAIL")) {
        CAdbStatus failure = readFailure(length);
        if (failure.code() == CAdbStatus::FileNotFound) {
            return CAdbStatus(CAdbStatus::Refused, failure.detail());
        }
        return failure;
    }
    return CAdbStatus(CAdbStatus::BadAnswer, "SEND answered with another id");
}

void CAdbSync::quit()
{
    // The status is dropped on purpose: no answer is awaited, and the service is being left
    // anyway.
    sendRequest("QUIT", std::string());
}
