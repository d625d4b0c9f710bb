/*
 * Reports hand-overs to the ThreadSanitizer runtime when __SANITIZE_THREAD__ is defined, and
 * otherwise supplies empty functions, so callers need no conditions. A release pairs with a later
 * acquire on the same address, so both threads must pass the same pointer.
 */
#include "platform/native/nativehandover.h"

#if defined(__SANITIZE_THREAD__)
extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
void __tsan_mutex_pre_unlock(void* address, unsigned flags);
void __tsan_mutex_post_unlock(void* address, unsigned flags);
void __tsan_mutex_pre_lock(void* address, unsigned flags);
void __tsan_mutex_post_lock(void* address, unsigned flags, int recursion);
}
#endif

namespace Platform {

#if defined(__SANITIZE_THREAD__)

void handOver(const void* object)
{
    __tsan_release(const_cast<void*>(object));
}

void takeOver(const void* object)
{
    __tsan_acquire(const_cast<void*>(object));
}

void mutexReleasedByWait(void* mutex)
{
    // Only the bookkeeping changes here; the wait itself does the real unlock.
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
}

void mutexRetakenByWait(void* mutex)
{
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
}

#else

void handOver(const void*)
{
}
void takeOver(const void*)
{
}
void mutexReleasedByWait(void*)
{
}
void mutexRetakenByWait(void*)
{
}

#endif

} // namespace Platform
