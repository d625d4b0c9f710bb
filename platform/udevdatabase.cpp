/*
 * Looks up a device record's properties and attributes by a linear search in which the first match
 * wins and a missing name gives an empty text.
 */
#include "platform/udevdatabase.h"

namespace Platform {

namespace {

std::string valueOf(const UdevPairs& pairs, const std::string& name)
{
    for (const auto& pair : pairs) {
        if (pair.first == name)
            return pair.second;
    }
    return std::string();
}

} // namespace

std::string UdevRecord::property(const std::string& name) const
{
    return valueOf(properties, name);
}

std::string UdevRecord::attribute(const std::string& name) const
{
    std::string value = valueOf(attributes, name);
    // "Acme\r\n" becomes "Acme".
    const std::size_t end = value.find_first_of("\r\n");
    if (end != std::string::npos)
        value.resize(end);
    return value;
}

} // namespace Platform
