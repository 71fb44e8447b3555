#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace platform {

inline bool isMainThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Queues `fn` to run on the main thread's event loop. It is dropped when
// `context` is destroyed first. Always queued, even on the main thread, so
// the caller's stack unwinds before `fn` runs.
template <typename Fn>
void runOnMainThread(QObject* context, Fn&& fn)
{
    QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

// Runs `fn` at once when already on the main thread, else queues it there.
template <typename Fn>
void runOnMainThreadNow(QObject* context, Fn&& fn)
{
    if (isMainThread())
        fn();
    else
        QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

} // namespace platform
