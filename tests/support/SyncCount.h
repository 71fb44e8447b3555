#pragma once

// Counts the disk syncs (fsync and fdatasync) of the files in one folder,
// and how many of them the main thread made; and holds them on request, as
// a disk that takes seconds to flush does (hold()). The suite that includes
// this header takes the C library's place for these two calls in its whole
// program (each call is noted, then handed on): include it in exactly one
// file of a suite. Under the sanitizers, which take these calls themselves,
// nothing is counted or held and available() is false.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define INKFOX_SYNC_COUNT 0
#else
#define INKFOX_SYNC_COUNT 1
#endif

namespace testsupport::syncs {

struct Counts {
    int all = 0;
    int onMainThread = 0;
};

struct State {
    std::mutex mutex;
    QString folder; // counted while not empty, with its trailing '/'
    pthread_t mainThread {};
    Counts counts;
    // A hold: the watched folder's syncs wait until release() or `until`,
    // but the first `passing` of them.
    std::condition_variable holdChanged;
    bool holding = false;
    int passing = 0;
    std::chrono::steady_clock::time_point until;
    int heldNow = 0;
    bool holdExpired = false;
};

inline State& state()
{
    static State s;
    return s;
}

inline bool available()
{
    return INKFOX_SYNC_COUNT != 0;
}

// Counts from now on the syncs of files in `folder`; call it on the main
// thread.
inline void watch(const QString& folder)
{
    std::lock_guard lock(state().mutex);
    state().folder = QDir::cleanPath(folder) + u'/';
    state().mainThread = pthread_self();
    state().counts = {};
}

inline Counts counts()
{
    std::lock_guard lock(state().mutex);
    return state().counts;
}

// The held syncs go on, and no more wait.
inline void release()
{
    {
        std::lock_guard lock(state().mutex);
        state().holding = false;
    }
    state().holdChanged.notify_all();
}

inline void stop()
{
    release();
    std::lock_guard lock(state().mutex);
    state().folder.clear();
}

// From now on every sync of the watched folder's files, of any thread,
// but the first `passFirst`, waits until release() or stop(), or for
// `limitMs` at most: code that waits for such a sync ends, late, instead of
// hanging the suite.
inline void hold(int limitMs, int passFirst = 0)
{
    std::lock_guard lock(state().mutex);
    state().holding = true;
    state().passing = passFirst;
    state().until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    state().holdExpired = false;
}

// Syncs that wait for the hold now.
inline int heldNow()
{
    std::lock_guard lock(state().mutex);
    return state().heldNow;
}

// The hold's limit ended it, before release().
inline bool holdExpired()
{
    std::lock_guard lock(state().mutex);
    return state().holdExpired;
}

inline void note(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    const QString path = n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
    std::unique_lock lock(state().mutex);
    if (state().folder.isEmpty() || !path.startsWith(state().folder))
        return;
    ++state().counts.all;
    if (pthread_equal(pthread_self(), state().mainThread))
        ++state().counts.onMainThread;
    if (!state().holding)
        return;
    if (state().passing > 0) {
        --state().passing;
        return;
    }
    ++state().heldNow;
    while (state().holding) {
        if (state().holdChanged.wait_until(lock, state().until) == std::cv_status::timeout && state().holding) {
            state().holding = false;
            state().holdExpired = true;
        }
    }
    --state().heldNow;
}

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace testsupport::syncs

#if INKFOX_SYNC_COUNT
extern "C" int fsync(int fd)
{
    static const auto real = testsupport::syncs::next<int (*)(int)>("fsync");
    testsupport::syncs::note(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = testsupport::syncs::next<int (*)(int)>("fdatasync");
    testsupport::syncs::note(fd);
    return real(fd);
}
#endif
