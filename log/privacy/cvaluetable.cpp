#include "log/privacy/cvaluetable.h"

namespace {

// A free slot has no value; any key, zero among them, may be stored.
constexpr std::int32_t Free = -1;

std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

} // namespace

CValueTable::CValueTable()
    : m_keys(256, 0)
    , m_values(256, Free)
{
}

std::int32_t CValueTable::find(std::uint64_t key) const
{
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        if (m_values[slot] == Free)
            return -1;
        if (m_keys[slot] == key)
            return m_values[slot];
    }
}

void CValueTable::insert(std::uint64_t key, std::int32_t value)
{
    // At most half full, so that a look-up ends after a probe or two.
    if (2 * (m_count + 1) > m_keys.size())
        grow();
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = slotOf(key, mask);
    while (m_values[slot] != Free)
        slot = (slot + 1) & mask;
    m_keys[slot] = key;
    m_values[slot] = value;
    ++m_count;
}

void CValueTable::grow()
{
    std::vector<std::uint64_t> keys(m_keys.size() * 2, 0);
    std::vector<std::int32_t> values(keys.size(), Free);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_values[i] == Free)
            continue;
        std::size_t slot = slotOf(m_keys[i], mask);
        while (values[slot] != Free)
            slot = (slot + 1) & mask;
        keys[slot] = m_keys[i];
        values[slot] = m_values[i];
    }
    m_keys.swap(keys);
    m_values.swap(values);
}
