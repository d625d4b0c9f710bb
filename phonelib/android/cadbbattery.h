#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

/** The battery of a phone, from the output of "dumpsys battery": "  name: value" lines below
 *  "Current Battery Service state:", kept in the phone's order (level, scale, status, health,
 *  voltage, temperature, technology, charge counter, and whatever else the phone gives).
 *
 *  Limits: at most 128 values of at most 256 bytes each; beyond them the output is a bad answer. */
class CAdbBattery
{
public:
    static constexpr std::size_t MaxValues = 128;
    static constexpr std::size_t MaxLineSize = 256;

    /** False with \a error when the output breaks a limit or has no battery state. */
    bool parse(const std::string& output, std::string& error);

    const std::vector<std::pair<std::string, std::string>>& values() const { return m_values; }
    /** The value named \a name, empty when the phone gave none. */
    std::string value(const std::string& name) const;
    /** The charge in percent (level of scale), -1 when the phone gave none. */
    int percent() const;

private:
    bool parseLines(const std::string& output, std::string& error);

    std::vector<std::pair<std::string, std::string>> m_values;
};
