/*
 * Turns the text of a battery report into name and value pairs and works out a charge percentage
 * from them. parse() has to come first: it lets parseLines() fill m_values and empties the list
 * again when that fails, so later lookups see one whole report or nothing. value() searches the
 * list from the front, so the first of two equal names wins, and percent() builds on value().
 */
#include "phonelib/android/cadbbattery.h"

#include <cstdlib>

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole text has to be a number: for "85%" strtol stops at the '%', which is not the end of
// the text, and the result is false. value may have been overwritten even then.
bool toNumber(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 12) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

} // namespace

bool CAdbBattery::parse(const std::string& output, std::string& error)
{
    // Nothing of a broken answer is kept.
    if (!parseLines(output, error)) {
        m_values.clear();
        return false;
    }
    return true;
}

bool CAdbBattery::parseLines(const std::string& output, std::string& error)
{
    m_values.clear();
    bool inState = false;
    bool seenState = false;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        // After a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        if (line.size() > MaxLineSize) {
            error = "a line is too long";
            return false;
        }
        const std::string text = trimmed(line);
        if (text.empty()) {
            continue;
        }
        // The untrimmed line is tested, since the indentation is what tells a value from a
        // heading.
        if (!line.empty() && line[0] != ' ' && line[0] != '\t') {
            // A heading: only the battery state counts ("Current Battery Service state:");
            // other blocks (an "unplugged" override note, say) are skipped.
            inState = text == "Current Battery Service state:";
            seenState = seenState || inState;
            continue;
        }
        if (!inState) {
            continue;
        }
        // Only the first colon splits, so a value may itself contain colons.
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos || colon == 0) {
            continue;
        }
        if (m_values.size() == MaxValues) {
            error = "more than " + std::to_string(MaxValues) + " values";
            return false;
        }
        m_values.emplace_back(trimmed(text.substr(0, colon)), trimmed(text.substr(colon + 1)));
    }
    if (!seenState) {
        error = "no battery state";
        return false;
    }
    return true;
}

std::string CAdbBattery::value(const std::string& name) const
{
    for (const auto& entry : m_values) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return std::string();
}

int CAdbBattery::percent() const
{
    long level = 0;
    long scale = 100;
    if (!toNumber(value("level"), level)) {
        return -1;
    }
    const std::string scaleText = value("scale");
    if (!scaleText.empty() && !toNumber(scaleText, scale)) {
        return -1;
    }
    if (scale <= 0 || level < 0 || level > scale) {
        return -1;
    }
    // Multiplied before dividing, since level / scale alone would be 0 below a full charge: level
    // 43 of scale 50 gives 4300 / 50 = 86. Fractions are dropped, so 1 of 3 gives 33.
    return int(level * 100 / scale);
}
