/*
 * Turns the text of the adb server's long device list into CAdbDevice entries. parseList() has
 * parseLines() fill a separate list and hands it over only when the whole text was accepted. For
 * each line words() splits the text, the first word becomes the serial number, stateOf() sorts the
 * second into a state, and the rest is searched for known key:value details. Equality covers those
 * details too, so two entries for the same phone in the same state can still differ.
 */
#include "phonelib/android/cadbdevice.h"

#include <set>

namespace {

// Runs of spaces and tabs count as one separator and no empty word is returned, so a blank line
// gives an empty result.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            result.push_back(line.substr(start, i - start));
        }
    }
    return result;
}

// A text shorter than the prefix compares as different, so it needs no length check.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// adb's connection_state_name(): device, unauthorized, offline, connecting, authorizing,
// bootloader, recovery, rescue, sideload, host, "no permissions (...)".
CAdbDevice::State stateOf(const std::string& word)
{
    if (word == "device") {
        return CAdbDevice::Online;
    }
    if (word == "unauthorized") {
        return CAdbDevice::Unauthorized;
    }
    if (word == "offline") {
        return CAdbDevice::Offline;
    }
    // These words share one state; the word itself stays available in stateText.
    if (word == "connecting" || word == "authorizing" || word == "unknown") {
        return CAdbDevice::Connecting;
    }
    // The line was split at blanks, so "no permissions" arrives here as its first word alone.
    if (word == "no") {
        return CAdbDevice::NoPermission;
    }
    // Bootloader, recovery and sideload end up here, and so does a word that is not known, which
    // therefore does not make the list fail.
    return CAdbDevice::OtherMode;
}

} // namespace

bool CAdbDevice::operator==(const CAdbDevice& other) const
{
    // A phone that comes back with a new transport id is unequal to its earlier entry, even with
    // the same serial number and state.
    return serial == other.serial && state == other.state && stateText == other.stateText &&
           product == other.product && model == other.model && device == other.device &&
           usb == other.usb && transportId == other.transportId;
}

bool CAdbDevice::parseList(const std::string& text, std::vector<CAdbDevice>& devices,
                           std::string& error)
{
    // A broken list gives no phones at all, not the ones before the break.
    devices.clear();
    std::vector<CAdbDevice> parsed;
    if (!parseLines(text, parsed, error)) {
        return false;
    }
    devices = std::move(parsed);
    return true;
}

bool CAdbDevice::parseLines(const std::string& text, std::vector<CAdbDevice>& devices,
                            std::string& error)
{
    std::set<std::string> serials;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines are counted too, so the number in an error matches the line in the text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Measured after the carriage return is removed, so CRLF line ends do not count towards
        // the limit.
        if (line.size() > MaxLineSize) {
            error = "line " + std::to_string(lineNumber) + " is too long";
            return false;
        }
        const std::vector<std::string> parts = words(line);
        if (parts.empty()) {
            continue;
        }
        if (parts.size() < 2) {
            error = "line " + std::to_string(lineNumber) + " has no state";
            return false;
        }
        // Only kept entries count, but the check comes before the one for repeated serial numbers:
        // once the list is full, a further line with a state fails even if it repeats a phone.
        if (devices.size() == MaxDevices) {
            error = "more than " + std::to_string(MaxDevices) + " devices";
            return false;
        }
        CAdbDevice entry;
        entry.serial = parts[0];
        entry.state = stateOf(parts[1]);
        entry.stateText = parts[1];
        std::size_t next = 2;
        if (entry.state == NoPermission) {
            // "no permissions (user in plugdev group; are your udev rules wrong?); see [url]":
            // the words up to the bracketed link belong to the state.
            while (next < parts.size() && parts[next].find(':') == std::string::npos) {
                // Words are added until one has a colon, which is where the details begin: "no
                // permissions usb:1-2" gives the state text "no permissions" and leaves usb:1-2
                // for the loop below.
                entry.stateText += ' ';
                entry.stateText += parts[next++];
            }
            // The link contains a colon and so stops the loop above; without this step it would be
            // missing from the state text and be passed over below as an unknown key.
            if (next < parts.size() && startsWith(parts[next], "[http")) {
                entry.stateText += ' ';
                entry.stateText += parts[next++];
            }
        }
        for (; next < parts.size(); ++next) {
            const std::string& word = parts[next];
            const std::size_t colon = word.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            // Split at the first colon, so later colons stay in the value. Unknown keys are passed
            // over, and a key given twice keeps its last value.
            const std::string key = word.substr(0, colon);
            const std::string value = word.substr(colon + 1);
            if (key == "product") {
                entry.product = value;
            } else if (key == "model") {
                entry.model = value;
            } else if (key == "device") {
                entry.device = value;
            } else if (key == "usb") {
                entry.usb = value;
            } else if (key == "transport_id") {
                entry.transportId = value;
            }
        }
        // Two phones with the same serial number cannot be told apart by it (adb then refuses
        // requests for that serial as ambiguous): the first one stands for both.
        if (!serials.insert(entry.serial).second) {
            continue;
        }
        // The set holds its own copy of the serial number, so the entry can be moved from.
        devices.push_back(std::move(entry));
    }
    return true;
}
