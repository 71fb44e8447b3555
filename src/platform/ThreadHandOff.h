#pragma once

#include <QEvent>
#include <QMutex>
#include <QWaitCondition>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define INKFOX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define INKFOX_THREAD_SANITIZER 1
#endif
#endif

#ifdef INKFOX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>

// The sanitizer's own annotations (its runtime defines them; no header
// declares them).
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
// The build's own library (tools/tsanhandoff/QtAloneMemory.cpp).
extern "C" void inkfoxTellQtAlone(const void* begin, unsigned long bytes);
#endif

namespace platform {

// Hand-offs from one thread to another that happen inside Qt, told to
// ThreadSanitizer at our side. Debian's Qt is not built for the sanitizer:
// the locks of its thread pools' queues, of its event queue and of its wait
// conditions are invisible to it, so what one thread made and handed over
// through them looks to it as racing the other thread's use. Only a hand-off
// that really orders the two threads is told here; in a build without the
// sanitizer every function is empty.

// Before this thread hands what it made to another thread through Qt (a
// job given to a pool, a call queued to another thread): everything it did
// so far is ordered before the other thread's handOffTaken of the same key.
inline void handOffGiven(const void* key)
{
#ifdef INKFOX_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#else
    Q_UNUSED(key);
#endif
}

// First thing on the thread that was handed the work, before it touches it.
inline void handOffTaken(const void* key)
{
#ifdef INKFOX_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#else
    Q_UNUSED(key);
#endif
}

#ifdef INKFOX_THREAD_SANITIZER
// A callable that one thread makes and Qt hands to another thread to run (a
// job given to a pool, a call queued to another thread's objects). Qt moves
// it into its own storage (the pool's job, the queued call's object) inside
// the code the sanitizer cannot see, and the other thread runs or drops it
// there. Each copy and move gives the hand-off at the copy's own address,
// made last, so that the storage around it is covered too; the run and the
// destruction take it at that address first. The address is the key: the
// other thread must not read anything handed over (not even a key kept
// inside) before it has taken the hand-off.
template <typename Fn>
class HandedOff {
public:
    explicit HandedOff(Fn fn)
        : m_fn(std::move(fn))
    {
    }
    HandedOff(const HandedOff& other)
        : m_fn(other.m_fn)
    {
        handOffGiven(this);
    }
    HandedOff(HandedOff&& other) noexcept
        : m_fn(std::move(other.m_fn))
    {
        handOffGiven(this);
    }
    HandedOff& operator=(const HandedOff&) = delete;
    HandedOff& operator=(HandedOff&&) = delete;
    ~HandedOff() { handOffTaken(this); }
    // The run is handed back in turn: Qt may destroy the callable on the
    // thread that gave it, when that thread drops the last count of Qt's
    // own on it (a queued call's object is counted so) after the run.
    template <typename... Args>
    decltype(auto) operator()(Args&&... args)
    {
        handOffTaken(this);
        const GiveBack giveBack { this };
        return m_fn(std::forward<Args>(args)...);
    }

private:
    struct GiveBack {
        const HandedOff* callable;
        ~GiveBack() { handOffGiven(callable); }
    };
    Fn m_fn;
};

template <typename Fn>
HandedOff<std::decay_t<Fn>> handedOff(Fn&& fn)
{
    return HandedOff<std::decay_t<Fn>>(std::forward<Fn>(fn));
}
#else
template <typename Fn>
std::decay_t<Fn> handedOff(Fn&& fn)
{
    return std::forward<Fn>(fn);
}
#endif

// The last member of a value that a signal hands to another thread's
// receiver: Qt copies the argument into the queued call on the emitting
// thread and hands the call over through its event queue, unseen by the
// sanitizer. Each copy and assignment gives the hand-off at the mark's own
// address, after the members before it are made; the receiver calls
// taken() before it reads the value, and the mark, destroyed first of the
// members, takes it before they go (Qt destroys the call's copy on the
// receiving thread, or on the emitting one when nothing took the call).
class HandOffMark {
public:
    HandOffMark() = default;
    HandOffMark(const HandOffMark&) noexcept { handOffGiven(this); }
    HandOffMark& operator=(const HandOffMark&) noexcept
    {
        handOffGiven(this);
        return *this;
    }
    ~HandOffMark() { handOffTaken(this); }
    void taken() const { handOffTaken(this); }
};

// The type of an event, read by a filter installed on the application: it
// sees every event the main thread's loop delivers, also the queued calls
// other threads posted, which Qt allocated on the posting thread and handed
// over through its event queue's lock, unseen by ThreadSanitizer. Only this
// read is hidden from the sanitizer; a filter goes on to read more only of
// the input events the main thread itself receives.
inline QEvent::Type deliveredEventType(const QEvent* event)
{
#ifdef INKFOX_THREAD_SANITIZER
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const QEvent::Type type = event->type();
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    return type;
#else
    return event->type();
#endif
}

// Runs `work` with every read and write of its thread hidden from
// ThreadSanitizer (its locks and its atomics' ordering are still told), for
// work that shares memory with other threads only inside Qt's own calls:
// a connection made to an object of another thread (Qt's slot object), a
// call queued to the main thread. Everything
// the work runs is hidden, destructors included: nothing of ours may be
// made, read or dropped in it beyond what Qt is handed. A drop of Qt's
// counted data needs nothing of this: its free inside Qt is told as
// ordered after every owner's drop (tools/tsanhandoff/CountedFrees.cpp).
template <typename Fn>
decltype(auto) unseenAccesses(Fn&& work)
{
#ifdef INKFOX_THREAD_SANITIZER
    struct Hidden {
        Hidden() { AnnotateIgnoreWritesBegin(__FILE__, __LINE__); }
        ~Hidden() { AnnotateIgnoreWritesEnd(__FILE__, __LINE__); }
        Hidden(const Hidden&) = delete;
        Hidden& operator=(const Hidden&) = delete;
    } const hidden;
#endif
    return std::forward<Fn>(work)();
}

// The pixels of a picture that only Qt reads and writes, from threads of
// its own beside ours, ordered by its own locks and semaphores (a window's
// backing store, which Qt's painting pool fills beside the main thread):
// the sanitizer is told its races are not to be handled. It prints only the
// first race at a place, but it handles every one at every frame, and that
// work grows with the run until a long run's painting nearly stops. The
// sanitizer cannot take a told range back, so the range is never given to
// anything else once the picture goes (resized, its window closed): see
// tools/tsanhandoff/QtAloneMemory.cpp. `begin` is the picture's own block,
// as QImage::constBits() gives it.
inline void touchedByQtAlone(const void* begin, qsizetype bytes)
{
#ifdef INKFOX_THREAD_SANITIZER
    if (begin && bytes > 0)
        inkfoxTellQtAlone(begin, static_cast<unsigned long>(bytes));
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}

// condition.wait(&mutex) on a mutex of ours. QMutex's own lock and unlock
// are told to the sanitizer (Qt's header does it inline), but the wait
// unlocks the mutex and locks it again inside Qt, unseen: the sanitizer
// would take the waiting thread to hold the mutex all along, report the
// thread that wakes it as locking a mutex another thread holds ("double
// lock of a mutex") and see nothing that orders the waker's work before
// the waiter's. The wait's unlock and lock are told here as they happen.
inline bool waitReleasing(QWaitCondition& condition, QMutex& mutex)
{
#ifdef INKFOX_THREAD_SANITIZER
    __tsan_mutex_pre_unlock(&mutex, 0);
    __tsan_mutex_post_unlock(&mutex, 0);
#endif
    const bool woken = condition.wait(&mutex);
#ifdef INKFOX_THREAD_SANITIZER
    __tsan_mutex_pre_lock(&mutex, 0);
    __tsan_mutex_post_lock(&mutex, 0, 0);
#endif
    return woken;
}

} // namespace platform
