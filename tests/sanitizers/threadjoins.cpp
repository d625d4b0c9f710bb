// Linked into every test; it holds something only in a ThreadSanitizer build. Qt as the system
// ships it is not built with the sanitizer, so the order between the end of a QThread and the
// return of QThread::wait (kept by Qt's own mutex and flags) is invisible to it, and everything a
// thread wrote looks like a race against the code that waited for it. These two definitions take
// the place of Qt's for the calls our code makes: start() has the thread announce its end from its
// finished() signal, on the thread itself, before Qt marks it finished; wait() takes that
// announcement over once it returned true.

#if defined(__SANITIZE_THREAD__)

#include <QThread>
#include <QVariant>

#include <dlfcn.h>

extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
}

namespace {

const char* const Announced = "diagnovaTsanAnnouncesEnd";

template <typename Function>
Function qtFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

void QThread::start(Priority priority)
{
    if (!property(Announced).toBool()) {
        setProperty(Announced, true);
        connect(
            this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    static const auto start =
        qtFunction<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    start(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto wait =
        qtFunction<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = wait(this, deadline);
    if (ended) {
        __tsan_acquire(this);
    }
    return ended;
}

#endif
