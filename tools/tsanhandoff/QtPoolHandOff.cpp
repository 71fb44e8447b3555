// Linked into every program of the ThreadSanitizer build (CMakeLists.txt),
// first of its libraries, so that the dynamic linker finds these functions
// before Qt's own.
//
// Qt's drawing, scaling and format conversion split a large picture into
// bands and hand them to the global thread pool (QThreadPool::start with a
// function), then wait on a QSemaphore until every band is done: each
// paint of a screen, each picture converted into the format the screen
// paints, each smooth scale. Debian's Qt is not built for the sanitizer:
// the pool's queue and the semaphore hand over inside Qt, out of its sight,
// so every band looked to it as racing the main thread that made it (the
// job allocated there, freed on the pool's thread), some two thousand
// reports in a part of the run, every one costing the painting thread the
// time of a report. These stand in front of Qt's functions of the same
// names, which libQt6Gui calls through the dynamic linker (as our own code
// does), and tell the sanitizer of the two hand-overs as Qt makes them:
// what the giving thread did before it gave the job happens before the
// job runs, and what a thread did before it released a semaphore happens
// before what the thread that acquired it does next. Nothing else changes:
// the job still runs on Qt's pool, the semaphore is still Qt's.
#include "platform/ThreadHandOff.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <utility>

// The sanitizer's own annotations, as in platform/ThreadHandOff.h.
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);

namespace {

template <typename Function>
Function qtOwn(const char* symbol)
{
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, symbol, "Qt_6"));
}

// Whether a wait of Qt's saw what it waited for (a thread's end, a
// semaphore's count); if it did, this thread takes what was given there.
bool takenIf(bool seen, const void* key)
{
    if (seen)
        platform::handOffTaken(key);
    return seen;
}

// A function given to a pool: taken by the thread that runs it before it
// runs, and by the thread that deletes it (the pool's thread after the run,
// or the one that clears the pool's queue without running it).
class HandedJob : public QRunnable {
public:
    explicit HandedJob(std::function<void()> function)
        : m_function(std::move(function))
    {
    }
    // What the job captured is dropped here, on the pool's thread, after
    // the run, watched as any code of ours: a destructor it runs is seen.
    // Counted data of Qt's among it (texts, byte arrays, a record made of
    // them) whose last owner frees it later inside Qt is told as ordered
    // at that free (CountedFrees.cpp).
    ~HandedJob() override { platform::handOffTaken(this); }
    void run() override
    {
        platform::handOffTaken(this);
        m_function();
    }

private:
    std::function<void()> m_function;
};

} // namespace

// As Qt's own: the function wrapped in a runnable the pool deletes after
// the run, given at that runnable's address once it is whole. The pool's
// queue is Qt's alone, kept under a lock of its own out of the sanitizer's
// sight: a queue page this thread adds is dropped by the pool's thread that
// empties it. This thread's accesses inside the pool's start (Qt's code
// only: the job is whole already and runs elsewhere) are hidden from it.
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun)
        return;
    auto* job = new HandedJob(std::move(functionToRun));
    platform::handOffGiven(job);
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    start(job, priority);
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}

// A thread of Qt's ends inside Qt: it emits finished, then marks itself
// done under a lock of its own and wakes those waiting for it, all out of
// the sanitizer's sight. What the thread did is told as given when it
// emits finished (on its own thread, before it is marked done), and taken
// by the thread that saw it end, through wait or isFinished: a suite that
// reads what a finished thread wrote, or starts another thread on the same
// objects, is then seen as ordered after it, as it is.
void QThread::start(QThread::Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread*, QThread::Priority)>("_ZN7QThread5startENS_8PriorityE");
    // The slot holds nothing: its slot object is read on this thread as it
    // ends and freed on whichever deletes the thread object (a deleteLater
    // on the main thread), ordered only by Qt's event queue. The thread
    // that emits finished is this one.
    QObject::connect(this, &QThread::finished, this, [] { platform::handOffGiven(QThread::currentThread()); },
        Qt::DirectConnection);
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    return takenIf(own(this, deadline), this);
}

bool QThread::isFinished() const
{
    static const auto own = qtOwn<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    return takenIf(own(this), this);
}

void QSemaphore::release(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    platform::handOffGiven(this);
    own(this, n);
}

void QSemaphore::acquire(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    own(this, n);
    platform::handOffTaken(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto own = qtOwn<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    return takenIf(own(this, n), this);
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto own = qtOwn<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    return takenIf(own(this, n, timeout), this);
}

namespace {

// Qt ends its global pool in the application object's destructor
// (waitForDone), deleting the pool's threads with the wait conditions they
// last woke as they went idle, inside Qt, out of the sanitizer's sight.
// Ended a little earlier here, first thing in that destructor (a post
// routine), with this thread's accesses hidden as endPool hides them: only
// Qt's code runs on this thread there; a job still queued runs on the
// pool's threads, watched, and drops its captures there.
void endGlobalPool()
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    QThreadPool::globalInstance()->waitForDone();
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}

void endGlobalPoolWithTheApplication()
{
    qAddPostRoutine(endGlobalPool);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endGlobalPoolWithTheApplication)
