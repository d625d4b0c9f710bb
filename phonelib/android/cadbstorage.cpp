/*
 * Extracts total space, free space and the mount point from the text of df. The parser skips lines
 * up to the heading, then collects words until it has the six columns of one file system. Members
 * are set only after every check has passed, so a failed parse keeps the earlier values.
 */
#include "phonelib/android/cadbstorage.h"

#include <sstream>
#include <vector>

namespace {

// Blocks of 1 KiB in bytes, refused when it does not fit (a phone never has 2^54 KiB).
bool toBytes(const std::string& text, std::uint64_t& bytes)
{
    // Sixteen digits are at most 10^16 - 1, and times 1024 that is about 1.02 * 10^19, below the
    // 1.84 * 10^19 a 64-bit number holds. The multiplications below therefore cannot overflow.
    if (text.empty() || text.size() > 16) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + std::uint64_t(c - '0');
    }
    bytes = value * 1024;
    return true;
}

} // namespace

bool CAdbStorage::parse(const std::string& output, std::string& error)
{
    if (output.size() > 64 * 1024) {
        error = "output too long";
        return false;
    }
    std::istringstream lines(output);
    std::string line;
    bool heading = false;
    std::vector<std::string> fields;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) {
            parts.push_back(word);
        }
        if (parts.empty()) {
            continue;
        }
        if (!heading) {
            heading = parts[0] == "Filesystem" && parts.size() >= 2 && parts[1] == "1K-blocks";
            continue;
        }
        // A long file system name may stand alone on its line, its numbers on the next.
        fields.insert(fields.end(), parts.begin(), parts.end());
        // A name alone on its line gives one field and the next line the other five, so six fields
        // complete the entry in either layout.
        if (fields.size() >= 6) {
            break;
        }
    }
    if (!heading || fields.size() < 6) {
        error = "no file system line of 1K blocks";
        return false;
    }
    std::uint64_t total = 0;
    std::uint64_t used = 0;
    std::uint64_t available = 0;
    // The columns are name, total, used, available, percentage and mount point. The used number is
    // only checked for being a number. More available than total means the columns were misread.
    if (!toBytes(fields[1], total) || !toBytes(fields[2], used) ||
        !toBytes(fields[3], available) || available > total) {
        error = "the numbers of the file system line do not fit";
        return false;
    }
    m_total = total;
    m_free = available;
    m_mountPoint = fields[5];
    return true;
}
