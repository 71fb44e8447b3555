// Linked into every program of the ThreadSanitizer build (CMakeLists.txt).
//
// Debian's Qt is not built for the sanitizer. A QMutex is locked and
// unlocked inline, in our own (instrumented) code, while nobody else wants
// it; the sanitizer sees those atomic operations and knows the lock. When
// two threads want it at once, the waiting and the hand-over happen inside
// Qt's lockInternal() and unlockInternal(), which the sanitizer cannot see:
// it then reports what the mutex protects (ImageLibrary's pictures, the
// request queue's lists) as raced on. These two functions stand in front of
// Qt's own, which our code calls through the dynamic linker, and tell the
// sanitizer of the hand-over: what the last holder did before it let go
// happens before what the next one does after it took the lock.
#include <dlfcn.h>

#include <QMutex>

extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

namespace {

template <typename Function>
Function qtOwn(const char* symbol)
{
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, symbol, "Qt_6"));
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    own(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto own = qtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    own(this);
}
