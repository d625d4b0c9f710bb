/*
 * Turns the "key = value" text of a phone description into a CSimPhone, and loads that text from a
 * phone folder. Loading and parsing are separate steps: readDescriptionFile only fills a string,
 * which parse then takes line by line, handing composite values to the small helpers. Parsing
 * stops at the first bad line with a message naming it, and the fields set up to then stay set.
 * The comparison covers what parse fills in, so two readings of one folder can be checked for a
 * change.
 */
#include "substitute/phones/csimphone.h"

#include "middleware/api/middlewareapi.h"
#include "platform/native/nativetext.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

constexpr std::size_t MaxValueLength = 256;
// Description files are small; anything bigger is not one.
constexpr std::uintmax_t MaxDescriptionSize = 64 * 1024;

std::string trimmed(const std::string& text)
{
    // The '\r' in the set lets files with CRLF line ends parse like those with LF.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parseNumber(const std::string& text, std::uint32_t& value)
{
    // strtoull would accept a sign and wrap "-1" to a huge value, so signs are refused first. Base
    // 0 takes the notation from the prefix: "0x18" gives 24, and "010" is octal and gives 8.
    // Digits too many for 64 bits come back as the largest value and fail the range check.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    if (!end || *end != '\0' || number > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool parseMedia(const std::string& text, std::uint32_t& media)
{
    if (text == "usb") {
        media = MwMediaUsb;
    } else if (text == "bluetooth") {
        media = MwMediaBluetooth;
    } else if (text == "infrared") {
        media = MwMediaInfrared;
    } else if (text == "serial") {
        media = MwMediaSerial;
    } else {
        // A numeric medium must have at least one bit set; a stack state, below, may be 0.
        return parseNumber(text, media) && media != 0;
    }
    return true;
}

bool parseStackState(const std::string& text, std::uint32_t& state)
{
    if (text == "active") {
        state = MwMediaStateActive;
        return true;
    }
    if (text == "unavailable") {
        state = MwMediaStateNotAvailable;
        return true;
    }
    return parseNumber(text, state);
}

// Splits "first, rest" at the first comma.
bool splitPair(const std::string& value, std::string& first, std::string& rest)
{
    // Later commas stay in the rest, so "active, A, B" gives "active" and "A, B".
    const auto comma = value.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    first = trimmed(value.substr(0, comma));
    rest = trimmed(value.substr(comma + 1));
    return !first.empty() && !rest.empty();
}

bool hasControlCharacters(const std::string& text)
{
    for (const char c : text) {
        // Without the cast, bytes of UTF-8 sequences would be negative where char is signed and
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace

// Starts from a fresh object, which also clears the folder, so setFolder has to come after this
// call.
bool CSimPhone::parse(const std::string& input, std::string& error)
{
    *this = CSimPhone();
    std::string text = input;
    // A UTF-8 byte order mark would otherwise become part of the first key.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    bool hasSerial = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // "<=" gives text ending in a newline one more, empty line, which is skipped; the pass that
    // reaches the end sets start to size + 1 and so ends the loop.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "no '=' in \"" + line + "\"";
            return false;
        }
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        // The limit counts UTF-8 bytes, not characters. A tab inside the value is refused too.
        if (value.size() > MaxValueLength || hasControlCharacters(value)) {
            error = where + "the value of " + key + " is too long or holds control characters";
            return false;
        }
        const std::u16string wide = Platform::fromUtf8(value);
        // A repeated single-value key overwrites the earlier one, while connection and
        // bluetoothStack lines add up in file order.
        if (key == "serial") {
            if (value.empty()) {
                error = where + "empty serial number";
                return false;
            }
            m_serialNumber = wide;
            hasSerial = true;
        } else if (key == "friendlyName") {
            m_friendlyName = wide;
        } else if (key == "manufacturer") {
            m_manufacturer = wide;
        } else if (key == "model") {
            m_model = wide;
        } else if (key == "description") {
            m_description = wide;
            // Set even for an empty value, which keeps "description =" distinct from a missing
            // line.
            m_hasDescription = true;
        } else if (key == "connection") {
            std::string medium, id;
            Connection connection;
            if (!splitPair(value, medium, id) || !parseMedia(medium, connection.media) ||
                !parseNumber(id, connection.deviceId) || connection.deviceId == 0) {
                error = where + "a connection is \"medium, device ID\", not \"" + value + "\"";
                return false;
            }
            m_connections.push_back(connection);
        } else if (key == "bluetoothStack") {
            std::string state, name;
            BluetoothStack stack;
            if (!splitPair(value, state, name) || !parseStackState(state, stack.state)) {
                error = where + "a Bluetooth stack is \"state, name\", not \"" + value + "\"";
                return false;
            }
            stack.name = Platform::fromUtf8(name);
            m_bluetoothStacks.push_back(stack);
        } else {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    if (!hasSerial) {
        error = "no serial number";
        return false;
    }
    return true;
}

bool CSimPhone::operator==(const CSimPhone& other) const
{
    // The lists compare in order, so the same connections listed differently make phones unequal.
    return m_serialNumber == other.m_serialNumber && m_friendlyName == other.m_friendlyName &&
           m_manufacturer == other.m_manufacturer && m_model == other.m_model &&
           m_description == other.m_description && m_hasDescription == other.m_hasDescription &&
           m_connections == other.m_connections && m_bluetoothStacks == other.m_bluetoothStacks;
}

bool CSimPhone::readDescriptionFile(const std::filesystem::path& folder, std::string& text)
{
    const std::filesystem::path path = folder / descriptionFileName();
    std::error_code error;
    // Checking the size first keeps a huge file out of memory; on failure the caller's text is
    // left as it was.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MaxDescriptionSize) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}
