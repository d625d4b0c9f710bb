#pragma once

#include <cstdint>
#include <vector>

/** A table from 64-bit keys (hashes of values) to small numbers, for the placeholders a
 *  report gives out: open addressing in two flat arrays, so that a million values cost a
 *  million slots and no allocation each. Plain value object for one thread. */
class CValueTable
{
public:
    CValueTable();

    /** The number stored under \a key, or -1. */
    std::int32_t find(std::uint64_t key) const;
    /** Stores \a value under \a key (which must not be there yet). */
    void insert(std::uint64_t key, std::int32_t value);

private:
    void grow();

    std::vector<std::uint64_t> m_keys;
    std::vector<std::int32_t> m_values;
    std::size_t m_count = 0;
};
