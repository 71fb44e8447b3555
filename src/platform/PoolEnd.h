#pragma once

#include "platform/ThreadHandOff.h"

#include <QThread>
#include <QThreadPool>

#include <memory>

#ifdef INKFOX_THREAD_SANITIZER
// The sanitizer's own annotations, as in ThreadHandOff.h.
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace platform {

// Waits for every job of a pool of ours, then deletes the pool. Qt's
// waitForDone deletes the pool's threads once their jobs are done, each
// with the wait condition it idled on, and the pool's own wait condition
// (which the last job's thread woke as it went idle) goes with the pool:
// each thread's last touch of them is told to this thread through Qt's own
// lock, which ThreadSanitizer in Debian's Qt cannot see, so their deletion
// would look to it as racing those touches. Only this thread's accesses
// while the pool ends are hidden from it, and they are Qt's alone: the
// jobs, our code, ran on the pool's threads, and nothing of ours runs in
// the pool's end.
// Runs Qt's end of something of ours with this thread's reads and writes
// hidden from ThreadSanitizer (nothing in other builds).
template <typename Fn>
void whileQtEnds(Fn&& end)
{
#ifdef INKFOX_THREAD_SANITIZER
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    end();
#ifdef INKFOX_THREAD_SANITIZER
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

inline void endPool(std::unique_ptr<QThreadPool>& pool)
{
    whileQtEnds([&pool] {
        pool->waitForDone();
        pool.reset();
    });
}

// Deletes a thread of ours that has ended (its wait returned). The thread
// woke its waiters on Qt's wait condition as its last act, after all of
// ours, and the wait saw it through Qt's own lock; the wait condition goes
// with the thread object. As in endPool, only this thread's accesses while
// the object goes are hidden, and they are Qt's alone: what the thread's
// function held is dropped by the thread as it ends.
inline void endThread(std::unique_ptr<QThread>& thread)
{
    Q_ASSERT(thread->isFinished());
    whileQtEnds([&thread] { thread.reset(); });
}

} // namespace platform
