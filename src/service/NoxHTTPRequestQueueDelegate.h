#pragma once

#include "platform/HttpRequest.h"

// A listener of one request of a NoxHTTPRequestQueue. Every operation is
// optional. `request` is the queue's copy of the request, with its
// identifier and its state in userInfo under "Enum_Request_State". A listener
// that is a QObject is dropped by the queue once it is destroyed; any other
// listener removes itself before it goes away.
class NoxHTTPRequestQueueDelegate {
public:
    virtual ~NoxHTTPRequestQueueDelegate() = default;

    virtual void requestStarted(const platform::HttpRequest& request) { Q_UNUSED(request); }
    virtual void requestDidReceiveResponseHeaders(const platform::HttpRequest& request, int status,
        const platform::HttpHeaderList& headers)
    {
        Q_UNUSED(request);
        Q_UNUSED(status);
        Q_UNUSED(headers);
    }
    // A redirect is about to be followed to `url`.
    virtual void requestWillRedirectToURL(const platform::HttpRequest& request, const QUrl& url)
    {
        Q_UNUSED(request);
        Q_UNUSED(url);
    }
    // The address a redirect led to has answered.
    virtual void requestRedirected(const platform::HttpRequest& request) { Q_UNUSED(request); }
    // A piece of the reply body as it arrives.
    virtual void requestDidReceiveData(const platform::HttpRequest& request, const QByteArray& data)
    {
        Q_UNUSED(request);
        Q_UNUSED(data);
    }
    // A reply arrived (whatever its HTTP status).
    virtual void requestFinished(const platform::HttpRequest& request, const platform::HttpResult& result)
    {
        Q_UNUSED(request);
        Q_UNUSED(result);
    }
    // No reply: refused, time-out, no host, a download file that could not
    // be written.
    virtual void requestFailed(const platform::HttpRequest& request, const platform::HttpResult& result)
    {
        Q_UNUSED(request);
        Q_UNUSED(result);
    }
    // Fraction of the download done, counting bytes resumed from a partial
    // file.
    virtual void setProgress(const platform::HttpRequest& request, double fraction)
    {
        Q_UNUSED(request);
        Q_UNUSED(fraction);
    }
    virtual void requestDidReceiveBytes(const platform::HttpRequest& request, qint64 bytes)
    {
        Q_UNUSED(request);
        Q_UNUSED(bytes);
    }
    virtual void requestDidSendBytes(const platform::HttpRequest& request, qint64 bytes)
    {
        Q_UNUSED(request);
        Q_UNUSED(bytes);
    }
    virtual void requestIncrementDownloadSizeBy(const platform::HttpRequest& request, qint64 bytes)
    {
        Q_UNUSED(request);
        Q_UNUSED(bytes);
    }
    virtual void requestIncrementUploadSizeBy(const platform::HttpRequest& request, qint64 bytes)
    {
        Q_UNUSED(request);
        Q_UNUSED(bytes);
    }
};
