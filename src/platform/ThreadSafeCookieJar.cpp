/*
 * Makes one cookie jar usable from several threads by wrapping each overridden QNetworkCookieJar
 * accessor in a single recursive mutex. attachTo hooks a manager up to the jar while keeping the
 * jar with its own parent.
 */
#include "platform/ThreadSafeCookieJar.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>

namespace platform {

ThreadSafeCookieJar::ThreadSafeCookieJar(QObject* parent)
    : QNetworkCookieJar(parent)
{
}

void ThreadSafeCookieJar::attachTo(QNetworkAccessManager* manager)
{
    // Read before setCookieJar so it can be put back afterwards; a null parent is restored too,
    // which leaves the jar unowned.
    QObject* owner = parent();
    manager->setCookieJar(this);
    // setCookieJar() re-parents the jar to a manager of the same thread.
    if (parent() != owner)
        setParent(owner);
}

QList<QNetworkCookie> ThreadSafeCookieJar::cookiesForUrl(const QUrl& url) const
{
    // The mutex is recursive, so a base method calling back into another locked override on the
    // same thread does not deadlock.
    QMutexLocker lock(&m_mutex);
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool ThreadSafeCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    QMutexLocker lock(&m_mutex);
    return QNetworkCookieJar::setCookiesFromUrl(cookies, url);
}

bool ThreadSafeCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    QMutexLocker lock(&m_mutex);
    return QNetworkCookieJar::insertCookie(cookie);
}

bool ThreadSafeCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    QMutexLocker lock(&m_mutex);
    return QNetworkCookieJar::updateCookie(cookie);
}

bool ThreadSafeCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    QMutexLocker lock(&m_mutex);
    return QNetworkCookieJar::deleteCookie(cookie);
}

QList<QNetworkCookie> ThreadSafeCookieJar::cookies() const
{
    QMutexLocker lock(&m_mutex);
    // allCookies() is the base class's own list, read under the same lock as every change.
    return allCookies();
}

void ThreadSafeCookieJar::clear()
{
    QMutexLocker lock(&m_mutex);
    setAllCookies({});
}

} // namespace platform
