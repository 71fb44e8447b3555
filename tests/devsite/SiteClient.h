#pragma once

// A small blocking HTTP client for the stand-in site's own tests: it builds
// URLs the way the app's request base does (common items first, every item
// followed by "&") and sends real requests over loopback.

#include "devsite/DevSite.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

struct SiteAnswer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
    QJsonObject json; // empty unless the body is a JSON object
    bool isJsonObject = false;

    QJsonObject data() const { return json.value(QStringLiteral("data")).toObject(); }
    int code() const { return json.value(QStringLiteral("code")).toInt(-999); }
    int stateCode() const { return data().value(QStringLiteral("stateCode")).toInt(-999); }
    QJsonValue returnData() const { return data().value(QStringLiteral("returnData")); }
};

class SiteClient {
public:
    explicit SiteClient(QUrl base) : m_base(std::move(base)), m_manager(std::make_shared<QNetworkAccessManager>()) {}

    QString key;

    // Own parameters in the order given; values are written as they are
    // (callers percent-escape free text, as the app's requests do).
    SiteAnswer get(const QString& path, const QList<QPair<QString, QString>>& params = {}) const
    {
        QString url = m_base.toString() + path + QLatin1Char('?') + commonItems();
        for (const auto& p : params)
            url += p.first + QLatin1Char('=') + p.second + QLatin1Char('&');
        return send(QNetworkRequest(QUrl::fromEncoded(url.toUtf8())), QByteArray(), false);
    }

    // Own parameters as an application/x-www-form-urlencoded body.
    SiteAnswer post(const QString& path, const QList<QPair<QString, QString>>& fields = {}) const
    {
        QByteArray body;
        for (const auto& f : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
        }
        QNetworkRequest request(QUrl::fromEncoded((m_base.toString() + path + QLatin1Char('?') + commonItems()).toUtf8()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        return send(request, body, true);
    }

    // A plain fetch of an absolute URL (images, pages).
    SiteAnswer fetch(const QUrl& url) const { return send(QNetworkRequest(url), QByteArray(), false); }
    SiteAnswer postTo(const QUrl& url, const QByteArray& body) const
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        return send(request, body, true);
    }

    QString commonItems() const
    {
        QString items;
        if (!key.isEmpty())
            items += QStringLiteral("key=%1&").arg(key);
        items += QStringLiteral("version=120&android_id=test-device-0001&time=%1&").arg(QDateTime::currentSecsSinceEpoch());
        return items;
    }

    QNetworkAccessManager& manager() const { return *m_manager; }

private:
    SiteAnswer send(QNetworkRequest request, const QByteArray& body, bool post) const
    {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(15000);
        QNetworkReply* reply = post ? m_manager->post(request, body) : m_manager->get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        SiteAnswer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        a.body = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.location = reply->rawHeader("Location");
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(a.body, &parseError);
        a.isJsonObject = parseError.error == QJsonParseError::NoError && doc.isObject();
        if (a.isJsonObject)
            a.json = doc.object();
        reply->deleteLater();
        return a;
    }

    QUrl m_base;
    std::shared_ptr<QNetworkAccessManager> m_manager;
};

// A running site on a free port in a fresh data folder.
struct SiteFixture {
    QTemporaryDir dir;
    devsite::DevSite site;

    bool start(quint32 seed = 1, bool controls = true)
    {
        return dir.isValid() && site.start(0, dir.path(), seed, controls);
    }
    SiteClient client(const QString& role = {})
    {
        SiteClient c(site.appBaseUrl());
        if (!role.isEmpty())
            c.key = site.loginKey(role);
        return c;
    }
};
