/*
 * Writes each post to a local outbox instead of a network. postSNS builds one JSON record from the
 * platforms, the text and any extra data set for those platforms, stores the picture as its own
 * PNG file beside the outbox, then appends the record as one line. The setters only keep their
 * values in members. handleOpenURL compares a URL's scheme with the registered WeChat id and with
 * the QQ id written in hexadecimal. The completion is always posted to the event loop and never
 * called from inside postSNS.
 */
#include "platform/ShareClient.h"

#include "platform/FileAppend.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

namespace platform {

ShareClient& ShareClient::shared()
{
    // Made on the heap and never deleted, so no exit-time destructor runs for it.
    static ShareClient* client = new ShareClient; // lives for the whole run
    return *client;
}

ShareClient::ShareClient(QObject* parent)
    : QObject(parent)
{
}

QString ShareClient::outboxFilePath()
{
    return OutsideServiceSettings::storageFolder() + QStringLiteral("share-outbox.jsonl");
}

void ShareClient::setSinaSsoOpen(bool on, const QString& redirectUrl)
{
    m_sinaSso = on;
    m_sinaRedirect = redirectUrl;
}

void ShareClient::setWXAppId(const QString& appId, const QString& appSecret, const QString& url)
{
    m_weChatAppId = appId;
    m_weChatAppSecret = appSecret;
    m_weChatUrl = url;
}

void ShareClient::setQQAppId(const QString& appId, const QString& appKey, const QString& url)
{
    m_qqAppId = appId;
    m_qqAppKey = appKey;
    m_qqUrl = url;
}

void ShareClient::setExtraData(const QString& platformName, const QVariantMap& data)
{
    m_extra.insert(platformName, data);
}

void ShareClient::postSNS(const QStringList& platforms, const QString& text, const QImage& image, Completion completion)
{
    const QString outbox = outboxFilePath();
    const QString folder = QFileInfo(outbox).absolutePath();
    // When the folder cannot be made, ok stays false: no picture and no outbox line are written,
    // and the completion hears 500.
    bool ok = QDir().mkpath(folder);

    QJsonObject record {
        { QStringLiteral("time"), QDateTime::currentSecsSinceEpoch() },
        { QStringLiteral("platforms"), QJsonArray::fromStringList(platforms) },
        { QStringLiteral("text"), text },
    };
    QJsonObject extras;
    // Only the extra data of the platforms named in this post goes into the record, and an empty
    // "extra" object is never written.
    for (const QString& name : platforms) {
        if (m_extra.contains(name))
            extras.insert(name, QJsonObject::fromVariantMap(m_extra.value(name)));
    }
    if (!extras.isEmpty())
        record.insert(QStringLiteral("extra"), extras);
    if (ok && !image.isNull()) {
        // A fresh 128-bit id gives each picture a file name of its own, so posts never overwrite
        // one another's pictures.
        const QString name = QStringLiteral("share-%1.png").arg(QUuid::createUuid().toString(QUuid::Id128));
        QByteArray png;
        QBuffer buffer(&png);
        ok = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")
            && writeWholeFile(folder + QLatin1Char('/') + name, png);
        // The picture's name is added even when saving it failed; ok is then false, so the record
        // is never appended.
        record.insert(QStringLiteral("image"), name);
    }
    if (ok) {
        ok = appendWhole(outbox, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    }
    const int code = ok ? 200 : 500;
    // A zero timer runs the completion from the event loop on this object's thread after postSNS
    // returns; an empty completion is skipped.
    QTimer::singleShot(0, this, [completion, code] {
        if (completion)
            completion(code);
    });
}

bool ShareClient::handleOpenURL(const QUrl& url) const
{
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return false;
    // The WeChat id must equal the whole scheme, ignoring case.
    if (!m_weChatAppId.isEmpty() && scheme.compare(m_weChatAppId, Qt::CaseInsensitive) == 0)
        return true;
    if (!m_qqAppId.isEmpty()) {
        bool isNumber = false;
        // The QQ id is read as decimal; its scheme is "QQ" and the id in hexadecimal, zero-padded
        // to at least 8 digits, e.g. id 100 gives "QQ00000064". A non-numeric id never matches.
        const qulonglong id = m_qqAppId.toULongLong(&isNumber);
        if (isNumber && scheme.compare(QStringLiteral("QQ%1").arg(id, 8, 16, QLatin1Char('0')), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace platform
