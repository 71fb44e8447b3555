/*
 * Works out the limits and paths one run of a request uses from its fields. A zero size limit or
 * deadline takes a default only for a reply kept in memory, and a file download's temporary path
 * and resume size follow from its destination.
 */
#include "platform/HttpRequest.h"

#include <QFileInfo>

namespace platform {

HttpRequest HttpRequest::get(const QUrl& url)
{
    HttpRequest r;
    r.url = url;
    return r;
}

HttpRequest HttpRequest::postForm(const QUrl& url, const HttpFormFields& fields)
{
    HttpRequest r;
    r.url = url;
    r.method = Method::Post;
    r.body = formEncode(fields);
    return r;
}

QString HttpRequest::effectiveTemporaryPath() const
{
    if (downloadDestinationPath.isEmpty())
        return {};
    if (!temporaryFileDownloadPath.isEmpty())
        return temporaryFileDownloadPath;
    // Example: destination "a/page.jpg" with no temporary path gives "a/page.jpg.download".
    return downloadDestinationPath + QStringLiteral(".download");
}

qint64 HttpRequest::partialDownloadSize() const
{
    if (!allowResumeForFileDownloads || downloadDestinationPath.isEmpty())
        return 0;
    // A missing temporary file or a directory at that path gives 0, so the run starts from byte 0.
    const QFileInfo info(effectiveTemporaryPath());
    return info.isFile() ? info.size() : 0;
}

qint64 HttpRequest::effectiveMaxBodyBytes() const
{
    if (maxBodyBytes > 0)
        return maxBodyBytes;
    // A negative limit, or 0 on a file download, means no limit, returned as 0.
    if (maxBodyBytes < 0 || !downloadDestinationPath.isEmpty())
        return 0;
    return kDefaultMaxBodyBytes;
}

int HttpRequest::effectiveDeadlineMs(int clientDeadlineMs) const
{
    if (deadlineMs > 0)
        return deadlineMs;
    if (deadlineMs < 0 || !downloadDestinationPath.isEmpty())
        return 0;
    // A negative client deadline is held at 0, meaning none.
    return qMax(0, clientDeadlineMs);
}

QByteArray HttpResult::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QByteArray percentEncode(const QString& text)
{
    // QUrl's default exclusion set is exactly the unreserved characters.
    return QUrl::toPercentEncoding(text);
}

QByteArray formEncode(const HttpFormFields& fields)
{
    QByteArray out;
    for (const auto& field : fields) {
        // After the first pair, out holds at least "=", so every later pair gets a leading "&"; an
        // empty list gives an empty body.
        if (!out.isEmpty())
            out += '&';
        out += percentEncode(field.first);
        out += '=';
        out += percentEncode(field.second);
    }
    return out;
}

} // namespace platform
