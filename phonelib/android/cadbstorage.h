#pragma once

#include <cstdint>
#include <string>

/** Free and total space of a phone's storage, from the output of "df -k FOLDER" (toybox, on
 *  every Android since 6): a heading and one line of the file system with 1 KiB blocks. */
class CAdbStorage
{
public:
    /** False with \a error when the output has no such line or its numbers do not fit. */
    bool parse(const std::string& output, std::string& error);

    std::uint64_t totalBytes() const { return m_total; }
    std::uint64_t freeBytes() const { return m_free; }
    const std::string& mountPoint() const { return m_mountPoint; }

private:
    std::uint64_t m_total = 0;
    std::uint64_t m_free = 0;
    std::string m_mountPoint;
};
