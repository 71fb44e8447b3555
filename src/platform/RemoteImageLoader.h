#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;

namespace platform {

// Fetches remote pictures (http and https only) and keeps them in a memory
// cache and a disk cache in the cache folder. Bodies that are not 2xx, too
// large or not a picture are failures and are never cached. Disk file names
// are hashes of the URL, never URL text.
//
// The transfers run on the main thread's network manager; reading the disk
// cache, decoding and writing the disk cache run on the loader's own worker
// pool, whose results come back to the main thread by a queued call and
// carry the generation of the load they belong to. No picture is in the
// app's first frame: while platform::FirstFrame holds, loads wait.
class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QImage& image)>; // a null image: failed

    static RemoteImageLoader* shared();

    // The picture at once when it is in the memory cache, else a null image.
    // Never reads the disk: load() does, off the main thread.
    QImage cachedImage(const QUrl& url);
    // Gets the picture from the memory cache, else from the disk cache, else
    // from the network; `callback` runs later on the main thread unless
    // `context` is gone by then or the ticket was cancelled. Requests for
    // one URL share one load.
    quint64 load(const QUrl& url, QObject* context, Callback callback);
    void cancel(quint64 ticket);

    static bool isFetchable(const QUrl& url);
    QString diskPathFor(const QUrl& url) const;
    void clearMemoryCache();
    // Largest body accepted, in bytes: covers, banner slides and faces are
    // pictures of a few hundred points, a few hundred KB as the site sends
    // them. A body past it is cut off as it arrives and never kept.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    // Most memory a decoded picture may take, in MB (2048x2048 at four bytes
    // a pixel): a small body claiming a huge picture is refused before its
    // pixels are allocated.
    static constexpr int kMaxDecodedMegabytes = 16;

    ~RemoteImageLoader() override;

private:
    explicit RemoteImageLoader(QObject* parent);
    struct Waiter {
        quint64 ticket;
        QPointer<QObject> context;
        bool hadContext;
        Callback callback;
    };
    // One load of one URL, shared by its waiters.
    struct Transfer {
        quint64 generation = 0;
        QNetworkReply* reply = nullptr;
        // The body as it arrives, read out of the reply so that the reply
        // never buffers more than its small read buffer.
        QByteArray body;
        QList<Waiter> waiters;
    };
    // Off the main thread: the disk cache's picture, or none.
    static QImage readDisk(const QString& path);
    // Off the main thread: the picture in `body` (stored in the disk cache
    // at `path` when it decodes), or none.
    static QImage decodeAndStore(const QByteArray& body, const QString& path);
    // Runs `work` on the pool (once the app's first frame is out) and hands
    // its picture to `done` on the main thread, if the loader still exists.
    void runOffMainThread(std::function<QImage()> work, std::function<void(const QImage&)> done);
    bool isCurrent(const QString& key, quint64 generation) const;
    void diskRead(const QString& key, quint64 generation, const QImage& image);
    void startTransfer(const QString& key);
    void received(const QString& key, QNetworkReply* reply);
    void finished(const QString& key, QNetworkReply* reply);
    void decoded(const QString& key, quint64 generation, const QImage& image);
    void deliver(const QString& key, const QImage& image);
    void remember(const QUrl& url, const QImage& image);

    QNetworkAccessManager m_manager;
    QCache<QString, QImage> m_memory;
    QHash<QString, Transfer> m_transfers;
    quint64 m_nextTicket = 1;
    quint64 m_nextGeneration = 1;
    // Ended first of all in the destructor (endPool): it waits for its jobs
    // while the loader is still whole.
    std::unique_ptr<QThreadPool> m_workers = std::make_unique<QThreadPool>();
};

} // namespace platform
