#include "PageImages.h"

#include <QMutexLocker>

namespace devsite {

PageImages::PageImages(QObject* parent) : QObject(parent), m_cache(256 * 1024)
{
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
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
    // The destructor waits for the pool, so `this` outlives every job.
    m_pool.start([key, render = std::move(render), this] {
        const QByteArray bytes = render();
        {
            QMutexLocker lock(&m_mutex);
            if (!bytes.isEmpty())
                m_cache.insert(key, new QByteArray(bytes), qMax<qsizetype>(1, bytes.size() / 1024));
        }
        QMetaObject::invokeMethod(this, [this, key, bytes] { finished(key, bytes); }, Qt::QueuedConnection);
    });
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

void PageImages::clear()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}

} // namespace devsite
