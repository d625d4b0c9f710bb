/*
 * Runs each operation on a pthread mutex that lives inside the object's own byte storage, with
 * default attributes.
 */
#include "platform/native/cnativemutex.h"

#include <pthread.h>

namespace Platform {

namespace {
static_assert(sizeof(pthread_mutex_t) <= 64, "mutex storage too small");

pthread_mutex_t* native(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}
} // namespace

CNativeMutex::CNativeMutex()
{
    pthread_mutex_init(native(m_storage), nullptr);
}

CNativeMutex::~CNativeMutex()
{
    pthread_mutex_destroy(native(m_storage));
}

void CNativeMutex::lock()
{
    pthread_mutex_lock(native(m_storage));
}

void CNativeMutex::unlock()
{
    pthread_mutex_unlock(native(m_storage));
}

bool CNativeMutex::try_lock()
{
    // A mutex that is already held gives EBUSY, not 0, so the caller gets false at once.
    return pthread_mutex_trylock(native(m_storage)) == 0;
}

} // namespace Platform
