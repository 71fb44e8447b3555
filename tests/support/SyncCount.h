#pragma once

// Counts the disk syncs (fsync and fdatasync) of the files in one folder,
// and how many of them the main thread made. The suite that includes this
// header takes the C library's place for these two calls in its whole
// program (each call is noted, then handed on): include it in exactly one
// file of a suite. Under the sanitizers, which take these calls themselves,
// nothing is counted and available() is false.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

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

inline void stop()
{
    std::lock_guard lock(state().mutex);
    state().folder.clear();
}

inline void note(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    const QString path = n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
    std::lock_guard lock(state().mutex);
    if (state().folder.isEmpty() || !path.startsWith(state().folder))
        return;
    ++state().counts.all;
    if (pthread_equal(pthread_self(), state().mainThread))
        ++state().counts.onMainThread;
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
