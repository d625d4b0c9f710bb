#pragma once

#include "phonelib/android/cadbserver.h"
#include "phonelib/android/cadbsocket.h"
#include "phonelib/android/cadbstatus.h"

#include <atomic>
#include <cstddef>
#include <string>

/** One connection to the adb server speaking its host protocol: a request is its length in four
 *  hexadecimal digits and the service name ("host:devices-l", "host:transport:SERIAL",
 *  "shell:getprop"); the server answers "OKAY", or "FAIL" with a length-prefixed reason. After
 *  "host:transport:..." the same connection is switched to the phone and the next request is
 *  a service on the phone.
 *
 *  Every answer is read against a limit: length prefixes are checked digit by digit, a reason
 *  is at most 4 KiB, and the caller gives the limit of everything else.
 *
 *  Threads: one thread at a time; see CAdbSocket for cancelling. */
class CAdbHostConnection
{
public:
    /** The longest request the server takes (its length is four hexadecimal digits; adb
     *  itself refuses more than 1024 bytes). */
    static constexpr std::size_t MaxRequestSize = 1024;
    /** The longest FAIL reason read. */
    static constexpr std::size_t MaxFailureSize = 4096;

    CAdbHostConnection() = default;

    /** Connects to \a server (starting it when \a startIfNeeded). */
    CAdbStatus open(const CAdbServer& server, bool startIfNeeded);
    CAdbSocket& socket() { return m_socket; }

    /** Sends \a service and reads the server's OKAY or FAIL. */
    CAdbStatus request(const std::string& service);
    /** Switches this connection to the phone \a serial; the next request goes to the phone. */
    CAdbStatus switchToDevice(const std::string& serial);
    /** One length-prefixed answer of at most \a limit bytes. */
    CAdbStatus readLengthPrefixed(std::string& text, std::size_t limit);
    /** Everything until the other side closes, at most \a limit bytes (TooLarge beyond). */
    CAdbStatus readToEnd(std::string& text, std::size_t limit);

    /** Whether \a serial can be named in a request: printable, no blanks, at most 255 bytes. */
    static bool isSafeSerial(const std::string& serial);

private:
    CAdbStatus readHexLength(std::size_t& length);

    CAdbSocket m_socket;
};
