#pragma once

#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The base of every web-service request. A subclass names its path, its
// method, its parameters and how it reads the reply; the base builds the URL
// with the items every request carries, sends it through platform::HttpClient,
// decodes the reply and tells one delegate.
//
// Asynchronous runs belong to the main thread and answer there. Blocking runs
// (synchronousRequest) belong to worker threads; they never read the current
// user, the app status or the configuration: the request works from its
// CommonItems, a copy taken on the main thread when the object is made there
// (or handed to it with setCommonItems) and taken again at every
// asynchronous start.
//
// URL: baseUrl() + path() + "?", then "key=" (only while signed in),
// "version=", "android_id=", "time=", then for GET each parameter, every item
// followed by "&". Every value (the common ones included) is percent-encoded
// once here, as UTF-8 with only the unreserved characters left as they are,
// so ids and numbers go out unchanged and subclasses hand raw values. A POST
// sends its parameters form-encoded in the body instead.
//
// Nothing of the URL, the parameters or the reply is ever logged: they carry
// the login key and passwords.
class VEXOHttpBaseWebService {
public:
    // What every request needs besides its own fields. (The payment server's
    // base URL is no part of it: the two payment requests read it from the
    // configuration, which any thread may do.)
    struct CommonItems {
        QString webServiceUrlBase;    // the application server, ending in "/"
        std::optional<QString> key;   // the login key, present while signed in
        QString version;              // the web-service version
        QString deviceId;             // the install's device id

        // Taken from the configuration, the current user and the app status.
        // Main thread only.
        static CommonItems current();
        bool operator==(const CommonItems&) const = default;
    };

    enum Method { GET = 0, POST = 1 };

    VEXOHttpBaseWebService();
    // Detaches a running transfer: no callback follows. Release an object
    // that was started asynchronously on the main thread.
    virtual ~VEXOHttpBaseWebService();
    VEXOHttpBaseWebService(const VEXOHttpBaseWebService&) = delete;
    VEXOHttpBaseWebService& operator=(const VEXOHttpBaseWebService&) = delete;

    // ---- What a subclass overrides ----

    // The path under the base URL, without a leading "/".
    virtual QString path() const { return {}; }
    // The base URL, ending in "/": the application server of commonItems().
    virtual QString baseUrl() const;
    // GET (0) or POST (1); any other value is sent as GET.
    virtual int inkfoxHttpMethod() const { return GET; }
    // The request's own parameters: raw texts or numbers (written in
    // decimal); an invalid QVariant is not sent.
    virtual QVariantMap parameter() const { return {}; }
    // Fills the result fields from the reply text; a null text when the reply
    // bytes were not valid UTF-8.
    virtual void parseResponseString(const QString& text) { Q_UNUSED(text); }

    // ---- What callers use ----

    // Starts the request (main thread only) and returns at once. A transfer
    // of this object still running is detached and cancelled first, so an
    // older answer can never overwrite a newer one. The delegate hears of
    // the end exactly once, on the main thread, and never from inside this
    // call; a URL that cannot be formed is reported as a failure.
    void asynchronousRequestWithDelegate(VEXOHttpBaseWebServiceDelegate* delegate);
    // Runs the request on the calling worker thread until it ends (refused
    // on the main thread: `error` then says so). A reply is parsed; a failure
    // (an unformable URL included) is kept in `error`. No delegate call.
    void synchronousRequest();
    // Detaches and cancels the running transfer: no callback follows.
    // Harmless when nothing runs. Main thread.
    void cancelRequest();
    // Cancels the running transfer; the delegate then hears of a failure with
    // the client's cancel error. Main thread.
    void cancel();

    // The error of the last failed run, empty after a reply. May be read from
    // any thread.
    QString error() const;
    VEXOHttpBaseWebServiceDelegate* delegate() const;
    void setDelegate(VEXOHttpBaseWebServiceDelegate* delegate);
    // The reply bytes of the last finished transfer.
    QByteArray responseData() const { return m_responseData; }
    // The HTTP status of the last reply; 0 after a failed transfer.
    int statusCode() const { return m_statusCode; }
    // The last run brought an answer a screen can use: a reply with a 2xx
    // status that the subclass's parser found to have the shape it reads
    // (see markReplyUnusable). A list screen shows its failure for any
    // other end, as it does for a failed transfer: an HTML error page, a
    // cut-off or wrongly shaped JSON answer is the server's fault, not an
    // empty list.
    bool hasUsableReply() const { return error().isEmpty() && m_replyUsable; }

    // The largest reply a request takes. The site's largest answers (a
    // comic with all its chapters, a whole web shelf) stay well under a
    // few hundred KB; a longer one is cut off while it arrives and counts
    // as a failed transfer, so that it never sits whole in memory.
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;
    // An asynchronous transfer of this object is waiting or running.
    bool isRunning() const { return m_requestId != 0; }

    const CommonItems& commonItems() const { return m_commonItems; }
    // For a blocking run on a worker: the copy taken on the main thread.
    void setCommonItems(const CommonItems& items) { m_commonItems = items; }

    // Percent-escapes a text as UTF-8 for a query value, escaping also
    // "!*'();:@&=+$,/?%#[]". The base does this for every GET value itself.
    static QString urlParameterEscape(const QString& text);

    // ---- The steps of a run (public for the download engine and tests) ----

    // The URL text as a run would send it now.
    QString getRequestUrl() const;
    // The HTTP request of a run; none when the URL cannot be formed.
    std::optional<platform::HttpRequest> getRequest() const;
    // The whole seconds since 1970 that go into "time".
    static qint64 timestamp();
    // The reply bytes as text: UTF-8 whatever charset the reply declares;
    // a null text when the bytes are not valid UTF-8.
    static QString decodeResponseData(const QByteArray& bytes);

    static QString unformableUrlError();

protected:
    // The standard parse: the text read as JSON, kept only when it is an
    // object.
    static std::optional<QJsonObject> jsonObjectFromText(const QString& text);
    // Any JSON value (object, array, text, number, boolean or null); an
    // undefined value for text that is not JSON.
    static QJsonValue jsonValueFromText(const QString& text);
    // Called by a parser that did not find what it reads (no JSON object,
    // a list field that is not a list): hasUsableReply() then says no.
    void markReplyUnusable() { m_replyUsable = false; }
    // Marks the reply unusable unless it is a JSON object whose field
    // `listKey` (when one is named) holds a JSON array.
    void expectObjectReply(const std::optional<QJsonObject>& reply, const QString& listKey = QString());
    // Marks the reply unusable when its list offered items and none of them
    // was kept (all null, or none with the id a record needs): that is no
    // list, not an empty one.
    void expectKeptItems(qsizetype offered, qsizetype kept);

private:
    void reset();
    void setError(const QString& error);
    void handleResult(const platform::HttpResult& result);
    void notifyDelegate();
    QObject* receiver();
    QString parameterText(const QVariant& value) const;
    QString queryText() const;

    CommonItems m_commonItems;
    QByteArray m_responseData;
    int m_statusCode = 0;
    bool m_replyUsable = false;

    mutable QMutex m_errorMutex;
    QString m_error;

    VEXOHttpBaseWebServiceDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;

    // Asynchronous runs: the client's id (0 when none), the owner of the
    // client's callbacks (they end with it) and the run they belong to.
    platform::HttpClient::RequestId m_requestId = 0;
    std::unique_ptr<QObject> m_receiver;
    quint64 m_generation = 0;
};
