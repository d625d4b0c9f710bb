#pragma once

#include <string>

/** What a request to the adb server came to: success, or the reason it failed with the text the
 *  server or the phone gave (for the debug output; the user sees a text made from the code). */
class CAdbStatus
{
public:
    enum Code
    {
        Ok,
        /** No adb server answers on its port and none could be started (adb not installed). */
        ServerUnavailable,
        /** The server or the phone closed the connection in the middle of an answer. */
        ConnectionLost,
        /** Nothing arrived for longer than the silence limit: the phone stopped answering. */
        Timeout,
        /** An answer that breaks the protocol or a limit of its parser. */
        BadAnswer,
        /** The server refused the request for a reason of its own (its text in detail()). */
        Refused,
        /** The phone is not (or no longer) known to the server. */
        DeviceNotFound,
        /** The phone has not accepted this computer's key yet. */
        Unauthorized,
        /** The phone is known but does not answer (still connecting, or stuck). */
        Offline,
        /** The file does not exist on the phone, or cannot be read there. */
        FileNotFound,
        /** The file or answer is larger than the caller accepts. */
        TooLarge,
        /** The caller cancelled the transfer. */
        Cancelled,
        /** The phone's package manager did not report "Success" (its output in detail()). */
        InstallFailed,
        /** A file of this computer could not be read. */
        LocalFileError
    };

    CAdbStatus() = default;
    CAdbStatus(Code code, std::string detail = std::string())
        : m_code(code), m_detail(std::move(detail))
    {
    }

    Code code() const { return m_code; }
    const std::string& detail() const { return m_detail; }
    bool ok() const { return m_code == Ok; }
    explicit operator bool() const { return ok(); }

    /** The code's name and the detail, for the debug output. */
    std::string toString() const;

    /** The status for a FAIL answer of the server with \a message: the texts adb uses for an
     *  unknown, unauthorised or offline phone map to their codes, anything else is Refused. */
    static CAdbStatus fromFailure(const std::string& message);

private:
    Code m_code = Ok;
    std::string m_detail;
};
