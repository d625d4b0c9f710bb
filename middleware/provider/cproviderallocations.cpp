/*
 * Hands out zeroed heap copies of texts and byte arrays and keeps their addresses in m_blocks,
 * which release() consults before it frees.
 */
#include "middleware/provider/cproviderallocations.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

char16_t* CProviderAllocations::string(const std::u16string& text)
{
    // Room for the terminating zero too: three units take 8 bytes.
    auto* copy = static_cast<char16_t*>(block((text.size() + 1) * sizeof(char16_t)));
    if (copy) {
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    return copy;
}

std::uint8_t* CProviderAllocations::bytes(const std::vector<std::uint8_t>& data)
{
    // Empty data still gets a one-byte block, so null means only that the allocation failed.
    auto* copy = static_cast<std::uint8_t*>(block(data.empty() ? 1 : data.size()));
    if (copy && !data.empty()) {
        std::memcpy(copy, data.data(), data.size());
    }
    return copy;
}

bool CProviderAllocations::release(const void* pointer)
{
    if (!pointer) {
        return true;
    }
    {
        std::lock_guard<Platform::CNativeMutex> lock(m_mutex);
        // Erasing under the lock lets just one of two releases of a pointer go on to free it.
        // Freeing first could let block() reuse the address and lose its new entry here.
        if (m_blocks.erase(pointer) == 0) {
            return false;
        }
    }
    std::free(const_cast<void*>(pointer));
    return true;
}

bool CProviderAllocations::owns(const void* pointer)
{
    std::lock_guard<Platform::CNativeMutex> lock(m_mutex);
    return m_blocks.count(pointer) != 0;
}

int CProviderAllocations::outstanding()
{
    std::lock_guard<Platform::CNativeMutex> lock(m_mutex);
    return int(m_blocks.size());
}

void* CProviderAllocations::block(std::size_t size)
{
    void* memory = std::calloc(1, size);
    if (memory) {
        std::lock_guard<Platform::CNativeMutex> lock(m_mutex);
        m_blocks.insert(memory);
    }
    return memory;
}
