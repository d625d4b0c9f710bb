/*
 * Steps from a key's hashed slot, wrapping at the end, to the key or a free slot; since entries
 * are never removed, a free slot proves the key absent.
 */
#include "log/privacy/cvaluetable.h"

namespace {

std::size_t slotOf(std::uint64_t key, std::size_t mask)
{
    // The shift drops the product's weakest low bits; the mask needs a power-of-two table size.
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
}

} // namespace

CValueTable::CValueTable()
    : m_slots(256)
{
}

std::int32_t CValueTable::find(std::uint64_t key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        const Slot& here = m_slots[slot];
        if (here.value < 0)
            return -1;
        if (here.key == key)
            return here.value;
    }
}

std::int32_t CValueTable::findOrInsert(std::uint64_t key, std::int32_t value)
{
    // At most half full, so that a look-up ends after a probe or two.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    // Taken after grow(), which changes the size: at 128 of 256 slots any call doubles them (2 *
    // 129 > 256).
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
        Slot& here = m_slots[slot];
        if (here.value < 0) {
            // The value must not be negative, or the slot would still read as free.
            here = Slot{key, value};
            ++m_count;
            return value;
        }
        if (here.key == key)
            return here.value;
    }
}

void CValueTable::grow()
{
    std::vector<Slot> slots(m_slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& old : m_slots) {
        if (old.value < 0)
            continue;
        // The wider mask can move entries; keys are distinct, so the first free slot will do.
        std::size_t slot = slotOf(old.key, mask);
        while (slots[slot].value >= 0)
            slot = (slot + 1) & mask;
        slots[slot] = old;
    }
    m_slots.swap(slots);
}
