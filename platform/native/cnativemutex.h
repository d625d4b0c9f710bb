#pragma once

#include <cstdint>

namespace Platform {

/** A non-recursive mutex usable with std::lock_guard, also where the standard library of the
 *  Windows cross compiler has no std::mutex. */
class CNativeMutex
{
public:
    CNativeMutex();
    ~CNativeMutex();
    CNativeMutex(const CNativeMutex&) = delete;
    CNativeMutex& operator=(const CNativeMutex&) = delete;

    void lock();
    void unlock();
    bool try_lock();

private:
    // Storage for the system's mutex object (pthread_mutex_t or SRWLOCK).
    alignas(8) unsigned char m_storage[64];
};

} // namespace Platform
