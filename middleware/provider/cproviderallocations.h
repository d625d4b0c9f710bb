#pragma once

#include "platform/native/cnativemutex.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

/** Every block the library hands to its caller (strings, record arrays, file data). A free
 *  function frees only blocks found here, so a wrong or repeated free is refused instead of
 *  corrupting memory, and tests can count what was not freed. */
class CProviderAllocations
{
public:
    CProviderAllocations() = default;
    CProviderAllocations(const CProviderAllocations&) = delete;
    CProviderAllocations& operator=(const CProviderAllocations&) = delete;

    /** A zero-terminated copy of \a text. */
    char16_t* string(const std::u16string& text);
    /** \a count zeroed records of type \a T (at least one, so that the address is never null). */
    template <typename T>
    T* array(std::size_t count)
    {
        return static_cast<T*>(block(sizeof(T) * (count ? count : 1)));
    }
    /** A copy of \a data (one byte at least). */
    std::uint8_t* bytes(const std::vector<std::uint8_t>& data);

    /** Frees \a pointer if it is one of ours; false (and nothing freed) otherwise. Null is
     *  fine and gives true. */
    bool release(const void* pointer);
    /** Whether \a pointer is one of ours. */
    bool owns(const void* pointer);
    int outstanding();

private:
    void* block(std::size_t size);

    Platform::CNativeMutex m_mutex;
    std::set<const void*> m_blocks;
};
