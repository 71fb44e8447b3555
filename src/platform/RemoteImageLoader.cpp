#include "platform/RemoteImageLoader.h"

#include "platform/StandardFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcRemoteImage, "inkfox.remoteimage")

QString keyOf(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}
}

RemoteImageLoader* RemoteImageLoader::shared()
{
    static QPointer<RemoteImageLoader> loader;
    if (!loader)
        loader = new RemoteImageLoader(QCoreApplication::instance());
    return loader;
}

RemoteImageLoader::RemoteImageLoader(QObject* parent)
    : QObject(parent)
{
    m_memory.setMaxCost(64 * 1024); // kilobytes of decoded pictures
    m_manager.setTransferTimeout(15000);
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

QImage RemoteImageLoader::readDisk(const QUrl& url)
{
    QFile file(diskPathFor(url));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage image = QImage::fromData(file.readAll());
    if (!image.isNull())
        remember(url, image);
    return image;
}

QImage RemoteImageLoader::cachedImage(const QUrl& url)
{
    if (!isFetchable(url))
        return {};
    if (const QImage* hit = m_memory.object(keyOf(url)))
        return *hit;
    return readDisk(url);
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
    const QImage cached = cachedImage(url);
    if (!cached.isNull()) {
        m_transfers[key].waiters.append(waiter);
        QTimer::singleShot(0, this, [this, key, cached] { deliver(key, cached); });
        return ticket;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_manager.get(request);
    Transfer& transfer = m_transfers[key];
    transfer.reply = reply;
    transfer.waiters.append(waiter);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
    return ticket;
}

void RemoteImageLoader::cancel(quint64 ticket)
{
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        QList<Waiter>& waiters = it->waiters;
        for (int i = 0; i < waiters.size(); ++i) {
            if (waiters[i].ticket != ticket)
                continue;
            waiters.removeAt(i);
            // The transfer goes on for the cache even without waiters.
            return;
        }
    }
}

void RemoteImageLoader::finished(const QString& key, QNetworkReply* reply)
{
    reply->deleteLater();
    const QUrl url(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray body = reply->readAll();
        if (body.size() <= kMaxBytes)
            image = QImage::fromData(body);
        if (!image.isNull()) {
            remember(url, image);
            const QString path = diskPathFor(url);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size())
                file.commit();
            else
                qCWarning(lcRemoteImage) << "could not store a picture in the disk cache";
        }
    } else {
        // The URL may carry private parameters: log the host only.
        qCInfo(lcRemoteImage) << "picture transfer failed from" << url.host() << "status" << status << reply->error();
    }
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
