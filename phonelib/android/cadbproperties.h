#pragma once

#include <cstddef>
#include <map>
#include <string>

/** The system properties of a phone, from the output of "getprop": one "[name]: [value]" line
 *  each; a value may run over several lines.
 *
 *  Limits: at most 8192 properties, names of at most 256 bytes, values of at most 8 KiB (the
 *  phone's own limits are far smaller); beyond them the output is a bad answer. */
class CAdbProperties
{
public:
    static constexpr std::size_t MaxProperties = 8192;
    static constexpr std::size_t MaxNameSize = 256;
    static constexpr std::size_t MaxValueSize = 8192;

    /** False with \a error when the output breaks a limit or holds no property at all. */
    bool parse(const std::string& output, std::string& error);

    /** The value of \a name; empty when the phone has no such property. */
    std::string value(const std::string& name) const;
    bool contains(const std::string& name) const { return m_values.count(name) != 0; }
    std::size_t size() const { return m_values.size(); }
    const std::map<std::string, std::string>& values() const { return m_values; }

private:
    bool parseLines(const std::string& output, std::string& error);

    std::map<std::string, std::string> m_values;
};
