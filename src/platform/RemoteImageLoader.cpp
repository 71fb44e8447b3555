#include "platform/RemoteImageLoader.h"

#include "platform/FirstFrame.h"
#include "platform/HttpRequest.h"
#include "platform/PoolEnd.h"
#include "platform/StandardFolders.h"
#include "platform/ThreadHandOff.h"
#include "platform/TimeOutScale.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QTimer>

#include <utility>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcRemoteImage, "inkfox.remoteimage")

QString keyOf(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

// What the network thread may hand over before the loader has read it: the
// reply's own buffer stays this small whatever the server sends.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// The picture in `bytes`, or none; a picture that would take more than the
// loader's allocation limit is refused before its pixels are allocated.
QImage decodePicture(const QByteArray& bytes)
{
    QByteArray data(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // By the size the picture's header gives: the reader's own allocation
    // limit is one for the whole app (set here it held for every picture
    // read anywhere after, a picked wallpaper among them).
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() * 4 > (qint64(RemoteImageLoader::kMaxDecodedMegabytes) << 20))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
}

RemoteImageLoader* RemoteImageLoader::shared()
{
    static QPointer<RemoteImageLoader> loader;
    if (!loader) {
        loader = new RemoteImageLoader(QCoreApplication::instance());
        // Gone as the application object begins to go, not as one of its
        // children: those are deleted only after Qt's core has shut down,
        // and a picture transfer still running then leaves behind what the
        // manager's network thread holds for it.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { delete loader.data(); });
    }
    return loader;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent)
{
    m_memory.setMaxCost(64 * 1024); // kilobytes of decoded pictures
    m_manager.setTransferTimeout(scaledTimeOut(15000));
    m_workers->setMaxThreadCount(2);
    m_workers->setObjectName(QStringLiteral("remote-image-workers"));
}

RemoteImageLoader::~RemoteImageLoader()
{
    endPool(m_workers);
}

bool RemoteImageLoader::isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString RemoteImageLoader::diskPathFor(const QUrl& url) const
{
    const QByteArray hash = QCryptographicHash::hash(keyOf(url).toUtf8(), QCryptographicHash::Sha1).toHex();
    return folderPath(Folder::Caches) + QLatin1Char('/') + bundleIdentifier() + QStringLiteral("/images/")
        + QString::fromLatin1(hash);
}

void RemoteImageLoader::clearMemoryCache()
{
    m_memory.clear();
}

void RemoteImageLoader::remember(const QUrl& url, const QImage& image)
{
    m_memory.insert(keyOf(url), new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

QImage RemoteImageLoader::cachedImage(const QUrl& url)
{
    if (!isFetchable(url))
        return {};
    if (const QImage* hit = m_memory.object(keyOf(url)))
        return *hit;
    return {};
}

void RemoteImageLoader::runOffMainThread(std::function<QImage()> work, std::function<void(const QImage&)> done)
{
    // The queued call's context is the loader: when it is gone, the call
    // is dropped. The pool is waited for before the loader goes.
    // `work` and `done` are made whole here before the pool takes them, and
    // the pool thread keeps nothing of the call it posts back: both
    // hand-offs go through Qt's own queue locks, unseen by ThreadSanitizer
    // in Debian's Qt, and are told to it (handedOff).
    //
    // No picture is in the app's first frame: until that frame is on the
    // screen the jobs wait, so that reading, decoding and the transfers
    // that follow them do not compete with it.
    FirstFrame::whenShown([loader = QPointer<RemoteImageLoader>(this), work = std::move(work),
                              done = std::move(done)]() mutable {
        if (!loader)
            return;
        loader->m_workers->start(handedOff([self = loader.data(), work = std::move(work), done = std::move(done)] {
            const QImage image = work();
            QMetaObject::invokeMethod(self, handedOff([done, image] { done(image); }), Qt::QueuedConnection);
        }));
    });
}

bool RemoteImageLoader::isCurrent(const QString& key, quint64 generation) const
{
    const auto it = m_transfers.constFind(key);
    return it != m_transfers.constEnd() && it->generation == generation;
}

quint64 RemoteImageLoader::load(const QUrl& url, QObject* context, Callback callback)
{
    const quint64 ticket = m_nextTicket++;
    Waiter waiter { ticket, context, context != nullptr, std::move(callback) };
    const QString key = keyOf(url);
    if (!isFetchable(url)) {
        // Not a web address: fail, later, like a failed transfer.
        QTimer::singleShot(0, this, [waiter] {
            if ((!waiter.hadContext || waiter.context) && waiter.callback)
                waiter.callback(QImage());
        });
        return ticket;
    }
    auto it = m_transfers.find(key);
    if (it != m_transfers.end()) {
        it->waiters.append(waiter);
        return ticket;
    }
    Transfer& transfer = m_transfers[key];
    transfer.generation = m_nextGeneration++;
    transfer.waiters.append(waiter);
    const QImage cached = cachedImage(url);
    if (!cached.isNull()) {
        QTimer::singleShot(0, this, [this, key, cached] { deliver(key, cached); });
        return ticket;
    }
    // The disk cache first, read and decoded off the main thread.
    const quint64 generation = transfer.generation;
    const QString path = diskPathFor(url);
    runOffMainThread([path] { return readDisk(path); },
        [this, key, generation](const QImage& image) { diskRead(key, generation, image); });
    return ticket;
}

QImage RemoteImageLoader::readDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kMaxBytes)
        return {};
    return decodePicture(file.readAll());
}

void RemoteImageLoader::diskRead(const QString& key, quint64 generation, const QImage& image)
{
    if (!isCurrent(key, generation))
        return;
    if (!image.isNull()) {
        remember(QUrl(key), image);
        deliver(key, image);
        return;
    }
    startTransfer(key);
}

void RemoteImageLoader::startTransfer(const QString& key)
{
    QNetworkRequest request { QUrl(key) };
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply* reply = m_manager.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    m_transfers[key].reply = reply;
    // A body declared longer than the cap is refused before it comes.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, key, reply] { received(key, reply); });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
}

void RemoteImageLoader::received(const QString& key, QNetworkReply* reply)
{
    const auto it = m_transfers.find(key);
    if (it == m_transfers.end() || it->reply != reply)
        return;
    it->body += reply->readAll();
    // Cut off as soon as it is known to be too long: nothing more is read
    // and what came is dropped.
    if (it->body.size() > kMaxBytes) {
        it->body = QByteArray();
        reply->abort();
    }
}

void RemoteImageLoader::cancel(quint64 ticket)
{
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        QList<Waiter>& waiters = it->waiters;
        for (int i = 0; i < waiters.size(); ++i) {
            if (waiters[i].ticket != ticket)
                continue;
            waiters.removeAt(i);
            // The load goes on for the cache even without waiters.
            return;
        }
    }
}

void RemoteImageLoader::finished(const QString& key, QNetworkReply* reply)
{
    reply->deleteLater();
    const QUrl url(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        received(key, reply); // what is still buffered
        const auto it = m_transfers.find(key);
        if (it != m_transfers.end())
            body = std::exchange(it->body, QByteArray());
    } else {
        // The URL may carry private parameters: log the host only.
        qCInfo(lcRemoteImage) << "picture transfer failed from" << url.host() << "status" << status << reply->error();
    }
    if (body.isEmpty() || body.size() > kMaxBytes) {
        deliver(key, QImage());
        return;
    }
    const quint64 generation = m_transfers.value(key).generation;
    const QString path = diskPathFor(url);
    runOffMainThread([body, path] { return decodeAndStore(body, path); },
        [this, key, generation](const QImage& image) { decoded(key, generation, image); });
}

QImage RemoteImageLoader::decodeAndStore(const QByteArray& body, const QString& path)
{
    const QImage image = decodePicture(body);
    if (image.isNull())
        return image;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeWholeFile(path, body))
        qCWarning(lcRemoteImage) << "could not store a picture in the disk cache";
    return image;
}

void RemoteImageLoader::decoded(const QString& key, quint64 generation, const QImage& image)
{
    if (!isCurrent(key, generation))
        return;
    if (!image.isNull())
        remember(QUrl(key), image);
    deliver(key, image);
}

void RemoteImageLoader::deliver(const QString& key, const QImage& image)
{
    const QList<Waiter> waiters = m_transfers.take(key).waiters;
    for (const Waiter& w : waiters) {
        if (w.hadContext && !w.context)
            continue;
        if (w.callback)
            w.callback(image);
    }
}

} // namespace platform
