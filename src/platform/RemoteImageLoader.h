#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace platform {

// Fetches remote pictures (http and https only) on the main thread and keeps
// them in a memory cache and a disk cache in the cache folder. Bodies that
// are not 2xx, too large or not a picture are failures and are never
// cached. Disk file names are hashes of the URL, never URL text.
class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QImage& image)>; // a null image: failed

    static RemoteImageLoader* shared();

    // The picture at once when it is in memory or on disk, else a null image.
    QImage cachedImage(const QUrl& url);
    // Fetches the picture; `callback` runs later on the main thread unless
    // `context` is gone by then or the ticket was cancelled. Requests for
    // one URL share one transfer.
    quint64 load(const QUrl& url, QObject* context, Callback callback);
    void cancel(quint64 ticket);

    static bool isFetchable(const QUrl& url);
    QString diskPathFor(const QUrl& url) const;
    void clearMemoryCache();
    // Largest body accepted, in bytes.
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;

private:
    explicit RemoteImageLoader(QObject* parent);
    struct Waiter {
        quint64 ticket;
        QPointer<QObject> context;
        bool hadContext;
        Callback callback;
    };
    struct Transfer {
        QNetworkReply* reply = nullptr;
        QList<Waiter> waiters;
    };
    void finished(const QString& key, QNetworkReply* reply);
    void deliver(const QString& key, const QImage& image);
    QImage readDisk(const QUrl& url);
    void remember(const QUrl& url, const QImage& image);

    QNetworkAccessManager m_manager;
    QCache<QString, QImage> m_memory;
    QHash<QString, Transfer> m_transfers;
    quint64 m_nextTicket = 1;
};

} // namespace platform
