#include "PageImages.h"

#include "platform/ThreadHandOff.h"

#include <QMutexLocker>
#include <QSemaphore>

namespace devsite {

PageImages::PageImages(QObject* parent) : QObject(parent), m_cache(256 * 1024)
{
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    m_pool.setExpiryTimeout(-1); // threads keep their font caches
}

PageImages::~PageImages()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void PageImages::fetch(const QString& key, Render render, Done done)
{
    {
        QMutexLocker lock(&m_mutex);
        if (const QByteArray* hit = m_cache.object(key)) {
            const QByteArray bytes = *hit;
            lock.unlock();
            done(bytes);
            return;
        }
    }
    auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->append(std::move(done));
        return;
    }
    m_waiting.insert(key, {std::move(done)});
    draw(key, std::move(render));
}

void PageImages::draw(const QString& key, Render render)
{
    // The destructor waits for the pool, so `this` outlives every job.
    // `render` is made whole on the server's thread before the pool takes
    // it (the pool's queue lock, inside Qt, orders the two; ThreadSanitizer
    // cannot see it: handedOff tells it).
    m_pool.start(platform::handedOff([key, render = std::move(render), this] {
        const QByteArray bytes = render();
        {
            QMutexLocker lock(&m_mutex);
            if (!bytes.isEmpty())
                m_cache.insert(key, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
        }
        // Handed to the main thread through Qt's event queue (its lock is
        // invisible to ThreadSanitizer: handedOff tells it); this job keeps
        // nothing of it.
        QMetaObject::invokeMethod(
            this, platform::handedOff([this, key, bytes] { finished(key, bytes); }), Qt::QueuedConnection);
    }));
}

void PageImages::finished(const QString& key, const QByteArray& bytes)
{
    const QList<Done> callbacks = m_waiting.take(key);
    for (const Done& done : callbacks)
        done(bytes);
}

QByteArray PageImages::get(const QString& key, const Render& render)
{
    {
        QMutexLocker lock(&m_mutex);
        if (const QByteArray* hit = m_cache.object(key))
            return *hit;
    }
    const QByteArray bytes = render();
    QMutexLocker lock(&m_mutex);
    if (!bytes.isEmpty())
        m_cache.insert(key, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
    return bytes;
}

void PageImages::warm(const QList<QPair<QString, Render>>& jobs)
{
    // On the long-lived pool: its threads keep their font caches, which a
    // new thread would build again for every drawing batch.
    QSemaphore done;
    int started = 0;
    for (const auto& job : jobs) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_cache.contains(job.first))
                continue;
        }
        ++started;
        m_pool.start(platform::handedOff([this, job, &done] {
            const QByteArray bytes = job.second();
            {
                QMutexLocker lock(&m_mutex);
                if (!bytes.isEmpty())
                    m_cache.insert(job.first, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
            }
            done.release();
        }));
    }
    done.acquire(started);
}

void PageImages::clear()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}

} // namespace devsite
