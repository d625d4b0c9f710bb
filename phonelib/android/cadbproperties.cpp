/*
 * Parses getprop output into a map of names and values. parseLines() walks the text line by line,
 * carrying one piece of state between lines: the name of a value that is still open. parse() wraps
 * it and empties the map on failure, so readers see a complete result or none, and each new parse
 * replaces the previous one.
 */
#include "phonelib/android/cadbproperties.h"

namespace {

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

bool CAdbProperties::parse(const std::string& output, std::string& error)
{
    // Nothing of a broken answer is kept.
    if (!parseLines(output, error)) {
        m_values.clear();
        return false;
    }
    return true;
}

bool CAdbProperties::parseLines(const std::string& output, std::string& error)
{
    m_values.clear();
    std::string openName; // a value that has not seen its closing bracket yet
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(start, end - start);
        start = end + 1;
        // The '\r' has to go first, or the closing bracket would not be the last character and the
        // value would be taken as still open.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // While a value is open, a line belongs to it even when empty or shaped like a property,
        // until one ends in "]". The lines "[a]: [x" and "y]" give a the value "x\ny".
        if (!openName.empty()) {
            std::string& value = m_values[openName];
            const bool closes = endsWith(line, "]");
            if (closes) {
                line.pop_back();
                openName.clear();
            }
            // The 1 counts the newline that joins this line to the value.
            if (value.size() + 1 + line.size() > MaxValueSize) {
                error = "a value is too long";
                return false;
            }
            value += '\n';
            value += line;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        // In "[ro.x]: [1]" the separator is at 5: the name is the 4 characters from 1, and the
        // value starts at 9 as "1]", whose bracket is removed below.
        const std::size_t separator = line.find("]: [");
        if (line[0] != '[' || separator == std::string::npos) {
            // Not a property line (a warning of the shell, say): skipped.
            continue;
        }
        std::string name = line.substr(1, separator - 1);
        std::string value = line.substr(separator + 4);
        if (name.empty() || name.size() > MaxNameSize) {
            error = "a property name is empty or too long";
            return false;
        }
        if (endsWith(value, "]")) {
            value.pop_back();
        } else {
            openName = name;
        }
        if (value.size() > MaxValueSize) {
            error = "a value is too long";
            return false;
        }
        // A full map still accepts a name it already holds; the later value replaces the earlier
        // one.
        if (m_values.size() == MaxProperties && !m_values.count(name)) {
            error = "more than " + std::to_string(MaxProperties) + " properties";
            return false;
        }
        m_values[name] = std::move(value);
    }
    if (m_values.empty()) {
        error = "no properties";
        return false;
    }
    return true;
}

// A missing property and one with an empty value look the same here; contains() tells them apart.
std::string CAdbProperties::value(const std::string& name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? std::string() : found->second;
}
