#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace devsite {

// Decodes an application/x-www-form-urlencoded text (a query string or a form
// body): pairs split at "&" and the first "=", "+" read as a space, then
// percent-decoded and read as UTF-8. Empty pairs (the trailing "&") are
// skipped; the first value of a repeated name wins.
QMap<QString, QString> decodeForm(const QByteArray& encoded);

// One request as the handlers see it.
struct SiteRequest {
    QString method; // "GET", "POST", ...
    QString path;   // decoded, without the leading "/"
    QMap<QString, QString> query;
    QMap<QString, QString> form;
    QByteArray body;
    QByteArray contentType;
    QByteArray acceptEncoding;
    bool closeAfter = false;

    // A parameter of the request: form fields first, then the query.
    QString param(const QString& name) const;
    bool has(const QString& name) const;
    // The login key of the common URL items ("key" in the query).
    QString key() const { return query.value(QStringLiteral("key")); }
};

// One answer. JSON answers keep their value until they are written, so that
// the test fault modes can change them.
struct SiteReply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool isJson = false;
    QJsonValue json;

    static SiteReply fromJson(const QJsonValue& value, int status = 200);
    static SiteReply html(const QString& html, int status = 200);
    static SiteReply bytes(const QByteArray& data, const QByteArray& mime);
    static SiteReply redirect(const QByteArray& location);
    static SiteReply notFound();

    // Serialises the JSON value (compact UTF-8) into `body`.
    void finalize();
};

QByteArray reasonPhrase(int status);

} // namespace devsite
