/*
 * Builds the mutex on an SRWLOCK in the object's storage, taken only in exclusive mode so that one
 * holder shuts out all others.
 */
#include "platform/native/cnativemutex.h"

#include <windows.h>

namespace Platform {

namespace {
static_assert(sizeof(SRWLOCK) <= 64, "mutex storage too small");

SRWLOCK* native(unsigned char* storage)
{
    return reinterpret_cast<SRWLOCK*>(storage);
}
} // namespace

CNativeMutex::CNativeMutex()
{
    InitializeSRWLock(native(m_storage));
}

// An SRWLOCK owns no system resource, so nothing needs releasing.
CNativeMutex::~CNativeMutex() = default;

void CNativeMutex::lock()
{
    AcquireSRWLockExclusive(native(m_storage));
}

void CNativeMutex::unlock()
{
    ReleaseSRWLockExclusive(native(m_storage));
}

bool CNativeMutex::try_lock()
{
    return TryAcquireSRWLockExclusive(native(m_storage)) != 0;
}

} // namespace Platform
