/*
 * Frames requests and answers of the adb host protocol on one socket. After open(), request()
 * sends a service name and consumes the verdict, including the whole reason of a refusal; the
 * caller then reads the payload with readLengthPrefixed() or readToEnd(), whichever suits the
 * service. They all take bytes from the same stream in order, so an answer has to be read
 * completely before the next request is sent.
 */
#include "phonelib/android/cadbhostconnection.h"

#include <cstring>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

CAdbStatus CAdbHostConnection::open(const CAdbServer& server, bool startIfNeeded)
{
    return server.connect(m_socket, startIfNeeded);
}

bool CAdbHostConnection::isSafeSerial(const std::string& serial)
{
    if (serial.empty() || serial.size() > 255) {
        return false;
    }
    // The bytes are taken as unsigned: where char is signed, those from 0x80 up would be negative,
    // compare below the blank and make a UTF-8 serial fail.
    for (const unsigned char c : serial) {
        if (c <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

CAdbStatus CAdbHostConnection::readHexLength(std::size_t& length)
{
    char digits[4];
    if (CAdbStatus status = m_socket.readExact(digits, sizeof digits); !status) {
        return status;
    }
    length = 0;
    for (const char c : digits) {
        const int value = hexValue(c);
        if (value < 0) {
            return CAdbStatus(CAdbStatus::BadAnswer, "length is not hexadecimal");
        }
        // "001a" gives 0, 0, 1 and then 1 * 16 + 10 = 26. Four digits reach 65535 at most, so the
        // sum cannot overflow.
        length = length * 16 + std::size_t(value);
    }
    return CAdbStatus();
}

CAdbStatus CAdbHostConnection::request(const std::string& service)
{
    if (service.empty() || service.size() > MaxRequestSize) {
        return CAdbStatus(CAdbStatus::Refused, "request too long");
    }
    static const char hex[] = "0123456789abcdef";
    std::string message(4, '0');
    // Fills the digits from the right, four bits at a time: "host:devices-l" has 14 bytes and goes
    // out as "000ehost:devices-l". MaxRequestSize is 0400 in hexadecimal, so four digits suffice.
    for (int i = 0; i < 4; ++i) {
        message[std::size_t(3 - i)] = hex[(service.size() >> (4 * i)) & 0xf];
    }
    message += service;
    if (CAdbStatus status = m_socket.writeAll(message.data(), message.size()); !status) {
        return status;
    }
    char reply[4];
    if (CAdbStatus status = m_socket.readExact(reply, sizeof reply); !status) {
        return status;
    }
    if (std::memcmp(reply, "OKAY", 4) == 0) {
        return CAdbStatus();
    }
    if (std::memcmp(reply, "FAIL", 4) != 0) {
        return CAdbStatus(CAdbStatus::BadAnswer, "neither OKAY nor FAIL");
    }
    std::string reason;
    // If the reason itself cannot be read or is over the limit, the caller gets that error instead
    // of the server's refusal.
    if (CAdbStatus status = readLengthPrefixed(reason, MaxFailureSize); !status) {
        return status;
    }
    return CAdbStatus::fromFailure(reason);
}

CAdbStatus CAdbHostConnection::switchToDevice(const std::string& serial)
{
    // Checked before anything is sent. The 255 bytes allowed here plus the 15 of the prefix make
    // 270, well within MaxRequestSize.
    if (!isSafeSerial(serial)) {
        return CAdbStatus(CAdbStatus::DeviceNotFound, "not a serial number");
    }
    return request("host:transport:" + serial);
}

CAdbStatus CAdbHostConnection::readLengthPrefixed(std::string& text, std::size_t limit)
{
    text.clear();
    std::size_t length = 0;
    if (CAdbStatus status = readHexLength(length); !status) {
        return status;
    }
    // The limit is applied before the resize, so the announced length cannot make the buffer
    // larger than the caller allowed.
    if (length > limit) {
        return CAdbStatus(CAdbStatus::BadAnswer,
                          "answer of " + std::to_string(length) + " bytes, more than expected");
    }
    text.resize(length);
    if (length == 0) {
        return CAdbStatus();
    }
    CAdbStatus status = m_socket.readExact(text.data(), length);
    if (!status) {
        // The text was already resized to the full length; clearing it keeps a partly filled
        // buffer from the caller.
        text.clear();
    }
    return status;
}

CAdbStatus CAdbHostConnection::readToEnd(std::string& text, std::size_t limit)
{
    text.clear();
    char buffer[16384];
    for (;;) {
        std::size_t received = 0;
        if (CAdbStatus status = m_socket.readSome(buffer, sizeof buffer, received); !status) {
            text.clear();
            return status;
        }
        if (received == 0) {
            return CAdbStatus();
        }
        // text never grows past limit, so the subtraction cannot wrap. With a limit of 100 and 90
        // bytes held, 10 more are accepted and 11 are refused; an answer of exactly the limit
        // passes.
        if (received > limit - text.size()) {
            text.clear();
            return CAdbStatus(CAdbStatus::TooLarge,
                              "answer longer than " + std::to_string(limit) + " bytes");
        }
        text.append(buffer, received);
    }
}
