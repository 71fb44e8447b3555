/*
 * Implements form decoding, parameter lookup and the reply builders. Handlers build a SiteReply
 * through the static constructors. JSON replies keep their value and become bytes only when
 * finalize runs, just before writing. reasonPhrase supplies the text of the status line.
 */
#include "SiteRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devsite {

QMap<QString, QString> decodeForm(const QByteArray& encoded)
{
    QMap<QString, QString> out;
    const QList<QByteArray> pairs = encoded.split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty())
            continue;
        // Only the first '=' splits the pair, so "a=b=c" gives name "a" and value "b=c". A pair
        // without '=' gets an empty value.
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // '+' is replaced before percent decoding, so an encoded %2B stays a literal plus.
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString n = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
        // A name that decodes empty is dropped. The contains check keeps the earlier value, since
        // insert would overwrite it.
        if (n.isEmpty() || out.contains(n))
            continue;
        out.insert(n, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

QString SiteRequest::param(const QString& name) const
{
    const auto it = form.constFind(name);
    if (it != form.constEnd())
        return it.value();
    // A name found in neither map gives an empty string, which is QMap::value's default.
    return query.value(name);
}

bool SiteRequest::has(const QString& name) const
{
    return form.contains(name) || query.contains(name);
}

SiteReply SiteReply::fromJson(const QJsonValue& value, int status)
{
    SiteReply r;
    r.status = status;
    r.isJson = true;
    r.json = value;
    r.contentType = "application/json; charset=utf-8";
    return r;
}

SiteReply SiteReply::html(const QString& html, int status)
{
    SiteReply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = html.toUtf8();
    return r;
}

SiteReply SiteReply::bytes(const QByteArray& data, const QByteArray& mime)
{
    SiteReply r;
    r.contentType = mime;
    r.body = data;
    return r;
}

SiteReply SiteReply::redirect(const QByteArray& location)
{
    // The location is HTML-escaped only for the link text; the Location header carries it
    // unescaped.
    SiteReply r = html(QStringLiteral("<html><body><a href=\"%1\">继续</a></body></html>")
                           .arg(QString::fromUtf8(location).toHtmlEscaped()),
                       302);
    r.headers.append({"Location", location});
    return r;
}

SiteReply SiteReply::notFound()
{
    return html(QStringLiteral("<html><head><title>404 Not Found</title></head>"
                               "<body><h1>Not Found</h1></body></html>"),
                404);
}

void SiteReply::finalize()
{
    if (!isJson)
        return;
    if (json.isArray())
        body = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    else if (json.isObject())
        body = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    else
        body = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    // Cleared so that a second finalize returns early and keeps the body.
    isJson = false;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    // Codes not listed still get a status line, with a generic phrase.
    default: return "Status";
    }
}

} // namespace devsite
