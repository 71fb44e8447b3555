#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

namespace devsite {

// Encoded images by key: drawn once on a worker pool, then served from a
// memory cache. Callers and callbacks are on the owner's thread; several
// requests for an image being drawn wait for the same drawing.
class PageImages : public QObject {
    Q_OBJECT
public:
    explicit PageImages(QObject* parent = nullptr);
    ~PageImages() override;

    using Render = std::function<QByteArray()>;
    using Done = std::function<void(const QByteArray&)>;

    void fetch(const QString& key, Render render, Done done);
    // Draws on the calling thread when not cached (for direct access in tests).
    QByteArray get(const QString& key, const Render& render);
    // Draws the ones not cached on the pool and returns when all are cached.
    void warm(const QList<QPair<QString, Render>>& jobs);
    void clear();

private:
    void draw(const QString& key, Render render);
    void finished(const QString& key, const QByteArray& bytes);

    mutable QMutex m_mutex;
    QCache<QString, QByteArray> m_cache; // cost in kilobytes
    QHash<QString, QList<Done>> m_waiting;
    QThreadPool m_pool;
};

} // namespace devsite
