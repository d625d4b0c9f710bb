/*
 * Turns the text of a udev export into device records and hardware database entries, and answers
 * look-ups from them. load() does all the parsing at once: it fills one record line by line,
 * stores it when its block ends, and links parents after the last block, when all paths are known.
 * The look-ups then scan the stored lists in order and hand out copies. While m_failing is set
 * they return false, and the loaded data stays for later.
 */
#include "tests/support/platform/cfixtureudevdatabase.h"

#include <algorithm>
#include <sstream>

#include <fnmatch.h>

namespace {

// Only the first separator counts: "A=b=c" gives "A" and "b=c". Text without one becomes the name,
// with an empty value.
std::pair<std::string, std::string> splitAt(const std::string& text, char separator)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, at), text.substr(at + 1)};
}

} // namespace

CFixtureUdevDatabase::CFixtureUdevDatabase(const std::string& text)
{
    load(text);
}

void CFixtureUdevDatabase::load(const std::string& text)
{
    m_records.clear();
    m_hwdb.clear();
    std::istringstream lines(text);
    std::string line;
    Platform::UdevRecord record;
    // A record without a "P:" line is dropped, so several blank lines in a row, or a block of "H:"
    // lines only, add no device. The reset keeps fields from leaking into the next block.
    const auto finish = [&] {
        if (!record.syspath.empty())
            m_records.push_back(record);
        record = Platform::UdevRecord();
    };
    while (std::getline(lines, line)) {
        // Any line not shaped "X: ..." ends the block, not just a blank one. The length is tested
        // first so that the two index accesses stay inside the line.
        if (line.size() < 3 || line[1] != ':' || line[2] != ' ') {
            finish();
            continue;
        }
        const std::string value = line.substr(3);
        switch (line[0]) {
        case 'P':
            // The value brings its own leading slash: "/devices/usb1/1-2" gives
            // "/sys/devices/usb1/1-2" and the name "1-2".
            record.syspath = "/sys" + value;
            record.sysname = value.substr(value.rfind('/') + 1);
            break;
        case 'N':
            record.devnode = "/dev/" + value;
            break;
        case 'U':
            record.subsystem = value;
            break;
        case 'T':
            record.devtype = value;
            break;
        case 'E': {
            const auto pair = splitAt(value, '=');
            // The driver is kept twice, as a field and among the properties.
            if (pair.first == "DRIVER")
                record.driver = pair.second;
            record.properties.push_back(pair);
            break;
        }
        case 'A':
            record.attributes.push_back(splitAt(value, '='));
            break;
        case 'H': {
            // The pattern ends at the first space, while the value may hold more: "usb:v05AC*
            // ID_X=Some Maker" gives the pattern "usb:v05AC*", the name "ID_X" and the value "Some
            // Maker".
            const auto patternAndEntry = splitAt(value, ' ');
            const auto entry = splitAt(patternAndEntry.second, '=');
            m_hwdb.push_back({patternAndEntry.first, entry.first, entry.second});
            break;
        }
        default:
            break;
        }
    }
    // The last block may end with the text, without a blank line to close it.
    finish();
    // The parent is the nearest device above in the path.
    for (Platform::UdevRecord& child : m_records) {
        // The longest matching path wins, so a port comes before its hub's controller. The added
        // slash keeps ".../1-1" from being taken for the parent of ".../1-10", and a device from
        // being its own.
        std::size_t best = 0;
        for (const Platform::UdevRecord& other : m_records) {
            const std::string prefix = other.syspath + "/";
            if (other.syspath.size() > best && child.syspath.compare(0, prefix.size(), prefix) == 0) {
                best = other.syspath.size();
                child.parentSyspath = other.syspath;
            }
        }
    }
}

Platform::UdevRecord CFixtureUdevDatabase::asked(const Platform::UdevRecord& record,
                                                 const std::vector<std::string>& attributes) const
{
    // Like libudev, only the attributes asked for are read.
    Platform::UdevRecord copy = record;
    copy.attributes.clear();
    for (const auto& attribute : record.attributes) {
        if (std::find(attributes.begin(), attributes.end(), attribute.first) != attributes.end())
            copy.attributes.push_back(attribute);
    }
    return copy;
}

bool CFixtureUdevDatabase::devices(const std::string& subsystem, const std::string& devtype,
                                   const std::vector<std::string>& attributes,
                                   std::vector<Platform::UdevRecord>& found)
{
    // An empty result still returns true; false means only that the listing failed. An empty
    // devtype matches all types.
    found.clear();
    if (m_failing)
        return false;
    for (const Platform::UdevRecord& record : m_records) {
        if (record.subsystem == subsystem && (devtype.empty() || record.devtype == devtype))
            found.push_back(asked(record, attributes));
    }
    return true;
}

bool CFixtureUdevDatabase::device(const std::string& syspath,
                                  const std::vector<std::string>& attributes,
                                  Platform::UdevRecord& found)
{
    if (m_failing)
        return false;
    // The path must match exactly, including "/sys". When nothing matches, found is left as it
    // was.
    for (const Platform::UdevRecord& record : m_records) {
        if (record.syspath == syspath) {
            found = asked(record, attributes);
            return true;
        }
    }
    return false;
}

bool CFixtureUdevDatabase::hardwareDatabase(const std::string& modalias,
                                            Platform::UdevPairs& properties)
{
    properties.clear();
    if (m_failing)
        return false;
    // Each matching pattern adds its entry in the order loaded, so a name can occur twice. A
    // pattern has to cover the whole modalias, hence the usual "*" at its end. No match at all
    // returns false.
    for (const CHwdbEntry& entry : m_hwdb) {
        if (fnmatch(entry.pattern.c_str(), modalias.c_str(), 0) == 0)
            properties.emplace_back(entry.name, entry.value);
    }
    return !properties.empty();
}
