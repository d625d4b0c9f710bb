/*
 * Turns status codes into text for the debug output, and the server's failure messages into status
 * codes. Messages are recognised by how they begin, and the whole message is kept as the detail,
 * so toString() still shows the server's own words.
 */
#include "phonelib/android/cadbstatus.h"

namespace {

const char* codeName(CAdbStatus::Code code)
{
    // There is no default case, so that compilers can warn when a new code has no name here. The
    // return below is for a value outside the enum.
    switch (code) {
    case CAdbStatus::Ok: return "ok";
    case CAdbStatus::ServerUnavailable: return "adb server unavailable";
    case CAdbStatus::ConnectionLost: return "connection lost";
    case CAdbStatus::Timeout: return "no answer";
    case CAdbStatus::BadAnswer: return "bad answer";
    case CAdbStatus::Refused: return "refused";
    case CAdbStatus::DeviceNotFound: return "device not found";
    case CAdbStatus::Unauthorized: return "device unauthorized";
    case CAdbStatus::Offline: return "device offline";
    case CAdbStatus::FileNotFound: return "file not found";
    case CAdbStatus::TooLarge: return "too large";
    case CAdbStatus::Cancelled: return "cancelled";
    case CAdbStatus::InstallFailed: return "installation failed";
    case CAdbStatus::LocalFileError: return "local file error";
    }
    return "unknown";
}

bool startsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares as different, so no length check is needed.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

std::string CAdbStatus::toString() const
{
    std::string text = codeName(m_code);
    if (!m_detail.empty()) {
        text += ": ";
        text += m_detail;
    }
    return text;
}

CAdbStatus CAdbStatus::fromFailure(const std::string& message)
{
    // The server's own texts (adb's transport.cpp): "device unauthorized.\n...",
    // "device offline", "device 'X' not found", "no devices/emulators found".
    if (startsWith(message, "device unauthorized")) {
        return CAdbStatus(Unauthorized, message);
    }
    if (startsWith(message, "device offline") || startsWith(message, "device still connecting") ||
        startsWith(message, "device still authorizing")) {
        return CAdbStatus(Offline, message);
    }
    // Both pieces are required because other messages may quote a serial number as well: "device
    // 'X' not found" becomes DeviceNotFound, while another text starting with "device 'X'" ends as
    // Refused.
    if ((startsWith(message, "device '") && message.find("' not found") != std::string::npos) ||
        startsWith(message, "no devices") || startsWith(message, "device not found")) {
        return CAdbStatus(DeviceNotFound, message);
    }
    // The phone ended the stream before it answered: gone, or its service died.
    if (message == "closed") {
        return CAdbStatus(ConnectionLost, message);
    }
    return CAdbStatus(Refused, message);
}
