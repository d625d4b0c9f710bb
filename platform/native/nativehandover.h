#pragma once

// Hand-overs between threads that happen inside Qt's own code, told to ThreadSanitizer. Qt as
// the system ships it is not built with the sanitizer, so the order its event queue and its
// wait conditions give is invisible to it, and every posted event would look like a race. In
// any other build these calls do nothing.

namespace Platform {

/** Before \a object (an event about to be posted) goes to another thread. */
void handOver(const void* object);
/** On the thread that received \a object, before it reads it. */
void takeOver(const void* object);
/** Just before a wait condition of Qt's own unlocks \a mutex while it waits... */
void mutexReleasedByWait(void* mutex);
/** ...and once the wait returned with \a mutex locked again. */
void mutexRetakenByWait(void* mutex);

} // namespace Platform
