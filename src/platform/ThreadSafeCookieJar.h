#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <mutex>

class QNetworkAccessManager;

namespace platform {

// A cookie jar that managers on several threads may share: every access goes
// through one lock. The jar never logs a cookie.
//
// QNetworkAccessManager::setCookieJar() takes the jar as a child when both
// live on the same thread; use attachTo() instead, which hands the jar over
// and takes it back, so that the jar outlives every manager that uses it.
class ThreadSafeCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    explicit ThreadSafeCookieJar(QObject* parent = nullptr);

    // Makes `manager` use this jar without giving it ownership.
    void attachTo(QNetworkAccessManager* manager);

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Every cookie held, for a sign-out that clears them or a test.
    QList<QNetworkCookie> cookies() const;
    void clear();

private:
    // The standard library's: Qt's recursive mutex locks out of
    // ThreadSanitizer's sight (see PersistentStoreCoordinator).
    mutable std::recursive_mutex m_mutex;
};

} // namespace platform
