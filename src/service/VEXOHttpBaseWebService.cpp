/*
 * Carries a request from its fields to its delegate. The constructor or an asynchronous start
 * copies the common items. getRequest checks the base and path and adds queryText. The platform
 * client, or a blocking run, returns a result, which handleResult stores and hands to the subclass
 * parser. notifyDelegate then reports on the main thread. A generation counter, raised by every
 * cancelRequest, lets the callbacks of a run that was replaced see that they are stale and drop
 * themselves. The error text is the one field guarded by a mutex, so other threads can read it.
 */
#include "service/VEXOHttpBaseWebService.h"

#include "platform/MainThread.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {

// Every query key and value goes through this one encoder, so the common items and the subclass
// parameters are escaped the same way and exactly once.
QString encoded(const QString& text)
{
    return QString::fromLatin1(platform::percentEncode(text));
}

// For example, an empty base URL leaves only "ios/pad/search.php", which has no scheme and no host
// and is refused here.
bool isSendableUrl(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

VEXOHttpBaseWebService::VEXOHttpBaseWebService()
{
    // A request made on the main thread carries the common items of that
    // moment, so it can be handed to a worker as it is.
    if (platform::isMainThread())
        m_commonItems = CommonItems::current();
}

VEXOHttpBaseWebService::~VEXOHttpBaseWebService()
{
    cancelRequest();
    // m_receiver goes with the object; the client drops whatever it still
    // holds for it.
}

QString VEXOHttpBaseWebService::baseUrl() const
{
    return m_commonItems.webServiceUrlBase;
}

// ---- Callers ----

void VEXOHttpBaseWebService::asynchronousRequestWithDelegate(VEXOHttpBaseWebServiceDelegate* delegate)
{
    // Release builds drop the assertion, so the check below is what refuses the call there.
    Q_ASSERT_X(platform::isMainThread(), "VEXOHttpBaseWebService",
        "asynchronous runs belong to the main thread");
    if (!platform::isMainThread()) {
        qCritical("request base: an asynchronous run off the main thread is refused");
        return;
    }

    // Cancelling first raises the generation, so a late callback from an older transfer fails its
    // check and leaves the new results alone. reset then clears the fields of the last run.
    cancelRequest();
    reset();
    setDelegate(delegate);
    // The items are copied again here, so a run started after a sign-in or sign-out carries the
    // key of that moment.
    m_commonItems = CommonItems::current();

    // The generation is taken after cancelRequest has raised it, so it names this run alone.
    const quint64 generation = m_generation;
    const std::optional<platform::HttpRequest> request = getRequest();
    if (!request) {
        setError(unformableUrlError());
        // A zero-delay timer keeps the failure report out of this call. The receiver owns the
        // timer, so destroying this object drops it, and a later start or cancel makes the
        // captured generation stale.
        QTimer::singleShot(0, receiver(), [this, generation] {
            if (generation == m_generation)
                notifyDelegate();
        });
        return;
    }

    m_requestId = platform::HttpClient::shared().start(*request, receiver(),
        [this, generation](const platform::HttpResult& result) {
            if (generation != m_generation)
                return;
            // The id is cleared before parsing and notifying, so isRunning is false while the
            // delegate runs. A new start from inside the callback then has no finished transfer to
            // cancel.
            m_requestId = 0;
            handleResult(result);
            notifyDelegate(); // may release this object: nothing after it
        });
}

void VEXOHttpBaseWebService::synchronousRequest()
{
    // Neither the generation nor the request id is touched, so cancelRequest has no hold on a
    // blocking run.
    reset();
    const std::optional<platform::HttpRequest> request = getRequest();
    if (!request) {
        setError(unformableUrlError());
        return;
    }
    handleResult(platform::HttpClient::runBlocking(*request));
}

void VEXOHttpBaseWebService::cancelRequest()
{
    ++m_generation;
    // The client is touched only on the main thread. Elsewhere, the raised generation alone keeps
    // a late callback from acting.
    if (m_requestId != 0 && platform::isMainThread())
        platform::HttpClient::shared().cancel(m_requestId, true);
    m_requestId = 0;
}

void VEXOHttpBaseWebService::cancel()
{
    // Unlike cancelRequest, this leaves the generation as it is, so the client's failure callback
    // passes its check and reaches the delegate, which also clears the id.
    if (m_requestId != 0 && platform::isMainThread())
        platform::HttpClient::shared().cancel(m_requestId, false);
}

QString VEXOHttpBaseWebService::error() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_error;
}

void VEXOHttpBaseWebService::setError(const QString& error)
{
    QMutexLocker lock(&m_errorMutex);
    m_error = error;
}

VEXOHttpBaseWebServiceDelegate* VEXOHttpBaseWebService::delegate() const
{
    // A QObject delegate is tracked by the QPointer and reads as null once destroyed. Any other
    // delegate has only its raw pointer, so m_delegateIsObject tells the two cases apart.
    if (m_delegateIsObject && m_delegateObject.isNull())
        return nullptr;
    return m_delegate;
}

void VEXOHttpBaseWebService::setDelegate(VEXOHttpBaseWebServiceDelegate* delegate)
{
    m_delegate = delegate;
    // The dynamic_cast finds the QObject in a delegate that also inherits from QObject, so that
    // delegate can be tracked.
    QObject* object = dynamic_cast<QObject*>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

QString VEXOHttpBaseWebService::urlParameterEscape(const QString& text)
{
    return encoded(text);
}

QString VEXOHttpBaseWebService::unformableUrlError()
{
    return QStringLiteral("the request address could not be formed");
}

// ---- Steps of a run ----

void VEXOHttpBaseWebService::reset()
{
    // The delegate and the common items survive a reset; only the results of the last run go.
    m_responseData.clear();
    m_statusCode = 0;
    m_replyUsable = false;
    setError(QString());
}

QString VEXOHttpBaseWebService::parameterText(const QVariant& value) const
{
    // Bools become "1" or "0", and integers are written in decimal. A double keeps 17 significant
    // digits so it reads back exactly: 0.1 goes out as "0.10000000000000001". Anything else, a
    // QString included, uses QVariant's own text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString VEXOHttpBaseWebService::queryText() const
{
    QString query;
    query.reserve(160);
    // Each item ends with "&", so a finished query always ends with one. While signed out, the
    // "key=" item is left out entirely.
    if (m_commonItems.key)
        query += QLatin1String("key=") + encoded(*m_commonItems.key) + QLatin1Char('&');
    query += QLatin1String("version=") + encoded(m_commonItems.version) + QLatin1Char('&');
    query += QLatin1String("android_id=") + encoded(m_commonItems.deviceId) + QLatin1Char('&');
    query += QLatin1String("time=") + QString::number(timestamp()) + QLatin1Char('&');
    // Parameters come out in key order because QVariantMap is sorted, so the search sends "from",
    // "page", then "q". A POST keeps them for its body, though its query still carries the common
    // items.
    if (inkfoxHttpMethod() != POST) {
        const QVariantMap parameters = parameter();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            if (!it.value().isValid())
                continue;
            query += encoded(it.key()) + QLatin1Char('=') + encoded(parameterText(it.value()))
                + QLatin1Char('&');
        }
    }
    return query;
}

QString VEXOHttpBaseWebService::getRequestUrl() const
{
    return baseUrl() + path() + QLatin1Char('?') + queryText();
}

std::optional<platform::HttpRequest> VEXOHttpBaseWebService::getRequest() const
{
    // What may be malformed is the base URL and the path; the query is made
    // of percent-encoded items and separators only, so it needs no second
    // strict check.
    QUrl url(baseUrl() + path(), QUrl::StrictMode);
    // A base or path that already holds "?" or "#" is refused, because setQuery below would
    // replace that query.
    if (!isSendableUrl(url) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Tolerant mode takes the text as it is: every part of it is already percent-encoded.
    url.setQuery(queryText(), QUrl::TolerantMode);
    if (inkfoxHttpMethod() != POST) {
        platform::HttpRequest request = platform::HttpRequest::get(url);
        request.maxBodyBytes = kMaxReplyBytes;
        return request;
    }

    // The form fields follow the map's key order and skip invalid values, just as queryText does
    // for a GET.
    platform::HttpFormFields fields;
    const QVariantMap parameters = parameter();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it.value().isValid())
            fields.append({ it.key(), parameterText(it.value()) });
    }
    platform::HttpRequest request = platform::HttpRequest::postForm(url, fields);
    request.maxBodyBytes = kMaxReplyBytes;
    return request;
}

qint64 VEXOHttpBaseWebService::timestamp()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString VEXOHttpBaseWebService::decodeResponseData(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The bytes are always decoded as UTF-8. A malformed sequence gives a null text, which both
    // JSON helpers below read as no JSON.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    // An empty body becomes an empty, non-null text, so a parser can still tell it apart from the
    // null text of bytes that failed to decode.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

void VEXOHttpBaseWebService::handleResult(const platform::HttpResult& result)
{
    // With no reply, the fields keep what reset left: no bytes, status 0, unusable. The parser is
    // never called.
    if (!result.hasReply()) {
        setError(result.error.isEmpty() ? QStringLiteral("the transfer failed") : result.error);
        return;
    }
    setError(QString());
    m_responseData = result.body;
    m_statusCode = result.status;
    // Parsed whatever the status (a server may explain its refusal in an
    // envelope); the parser marks a shape it cannot read.
    m_replyUsable = result.status >= 200 && result.status < 300;
    // The flag is set before this call because a parser can only lower it. For example, status 200
    // with a body missing its list ends false, and status 500 ends false whatever the parser
    // finds.
    parseResponseString(decodeResponseData(m_responseData));
}

void VEXOHttpBaseWebService::notifyDelegate()
{
    // delegate() checks the QPointer again at this moment, so a QObject delegate destroyed during
    // the transfer is skipped.
    if (VEXOHttpBaseWebServiceDelegate* d = delegate())
        d->requestDidFinishWithService(this, error());
}

QObject* VEXOHttpBaseWebService::receiver()
{
    // The receiver is made on first use and lives as long as this object; destroying it takes
    // every callback it owns with it.
    if (!m_receiver)
        m_receiver = std::make_unique<QObject>();
    return m_receiver.get();
}

// ---- Reply helpers ----

std::optional<QJsonObject> VEXOHttpBaseWebService::jsonObjectFromText(const QString& text)
{
    // The null text of a failed decode and an empty body both end here, with no object.
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A top-level array or number parses without error, but the isObject check refuses it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void VEXOHttpBaseWebService::expectObjectReply(const std::optional<QJsonObject>& reply, const QString& listKey)
{
    // With no listKey, only the object itself is checked. With "data", a reply whose "data" is an
    // object or a text is also marked unusable.
    if (!reply || (!listKey.isEmpty() && !reply->value(listKey).isArray()))
        markReplyUnusable();
}

void VEXOHttpBaseWebService::expectKeptItems(qsizetype offered, qsizetype kept)
{
    // Three items offered and none kept marks the reply unusable. Zero offered and zero kept stays
    // a usable empty list.
    if (offered > 0 && kept == 0)
        markReplyUnusable();
}

QJsonValue VEXOHttpBaseWebService::jsonValueFromText(const QString& text)
{
    // A reply made only of whitespace reads as undefined, just like an empty one.
    if (text.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // Wrapped in an array so that a bare text, number, boolean or null reads
    // as well as an object or a list.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray("[") + text.toUtf8() + QByteArray("\n]"), &error);
    // Exactly one element must come out. A reply such as "1, 2" parses as a two-element array and
    // is refused.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}
