#pragma once

#include <cstdint>
#include <vector>

/** A table from 64-bit keys (hashes of values) to small numbers, for the placeholders a
 *  report gives out: open addressing in one flat array of slots, key and number side by side,
 *  so that a million values cost a million slots, no allocation each and one cache line per
 *  look-up. Plain value object for one thread. */
class CValueTable
{
public:
    CValueTable();

    /** The number stored under \a key, or -1. */
    std::int32_t find(std::uint64_t key) const;
    /** The number stored under \a key; when there is none, stores \a value there and returns
     *  it. One search for both. */
    std::int32_t findOrInsert(std::uint64_t key, std::int32_t value);

private:
    struct Slot
    {
        std::uint64_t key = 0;
        std::int32_t value = -1; // -1: free
    };

    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};
