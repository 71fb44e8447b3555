#pragma once

// The disk syncs (fdatasync, fsync, syncfs) the main thread makes, with the
// file of each: the thread that starts the count, also once the application
// object is gone (as the app quits). Included by exactly one source of a
// test program: that program's own three functions take the C library's
// place for every caller (Qt, SQLite and the app alike) and hand each call
// on. The sanitizers take these calls themselves: there, nothing is counted
// (countsSyncs is false).

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <dlfcn.h>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define INKFOX_COUNTS_SYNCS 0
#else
#define INKFOX_COUNTS_SYNCS 1
#endif

namespace testsupport::MainThreadSyncs {

constexpr bool countsSyncs = INKFOX_COUNTS_SYNCS;

inline std::atomic<bool>& counting()
{
    static std::atomic<bool> on { false };
    return on;
}

inline std::atomic<std::thread::id>& countedThread()
{
    static std::atomic<std::thread::id> id;
    return id;
}

inline QMutex& mutex()
{
    static QMutex m;
    return m;
}

// "fdatasync /path/of/the/file" for each sync of the main thread while
// counting.
inline QStringList& synced()
{
    static QStringList list;
    return list;
}

// Counts the syncs of the calling thread from now on.
inline void start()
{
    countedThread() = std::this_thread::get_id();
    counting() = countsSyncs;
}

inline void stop()
{
    counting() = false;
}

// What was synced since the last call.
inline QStringList take()
{
    QMutexLocker lock(&mutex());
    return std::exchange(synced(), {});
}

inline int countedSync(const char* name, int fd)
{
    using Fn = int (*)(int);
    const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
    if (counting() && std::this_thread::get_id() == countedThread()) {
        const QString file = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        QMutexLocker lock(&mutex());
        synced().append(QLatin1String(name) + u' ' + file);
    }
    return real(fd);
}

} // namespace testsupport::MainThreadSyncs

#if INKFOX_COUNTS_SYNCS
extern "C" int fdatasync(int fd)
{
    return testsupport::MainThreadSyncs::countedSync("fdatasync", fd);
}

extern "C" int fsync(int fd)
{
    return testsupport::MainThreadSyncs::countedSync("fsync", fd);
}

extern "C" int syncfs(int fd)
{
    return testsupport::MainThreadSyncs::countedSync("syncfs", fd);
}
#endif
