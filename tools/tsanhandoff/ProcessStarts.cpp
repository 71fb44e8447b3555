// Linked into every program of the ThreadSanitizer build with the rest of
// this library (CMakeLists.txt).
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, on the parent's thread state, until it
// execs. The sanitizer intercepts clone (its interceptor comes first and
// calls this one as the "real" clone) and does its fork bookkeeping in the
// child as it would in a forked copy, but here the copy is the parent
// itself: the child marks every other thread of the parent as gone, leaves
// the parent's thread ignoring what it synchronises on and believing it
// forked from many threads, and pushes the frames of the calls it makes
// before exec onto the parent's stack record, never popped. After one
// start a race on the starting thread went unreported, or was reported
// with frames of some other moment, and a thread started later ended the
// process ("starting new threads after multi-threaded fork").
//
// The child is given a copy of the parent's memory instead, as fork gives
// it, and the parent goes on without waiting for the exec. Qt's start
// works the same way over a copy: the child tells a failed exec or
// working folder through Qt's pipe, not through shared memory. Everything
// else that calls clone passes through untouched.
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) noexcept
{
    va_list rest;
    va_start(rest, argument);
    void* parentTid = va_arg(rest, void*);
    void* tls = va_arg(rest, void*);
    void* childTid = va_arg(rest, void*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto libcClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kSharedUntilExec = CLONE_VM | CLONE_VFORK;
    if ((flags & kSharedUntilExec) == kSharedUntilExec)
        flags &= ~kSharedUntilExec;
    return libcClone(function, stack, flags, argument, parentTid, tls, childTid);
}
