/*
 * Test controls for the dev site. Most setters store the value in d->settings or d->clockOffset,
 * and also copy it into the running site's context when there is one, so values set before start()
 * carry over and later ones take effect at once. setNewestVersion and setSlides write only one
 * copy: the running site's if there is one, else the stored one. The request log, faults and read
 * log exist only while the site runs; without a running site they read as empty and changes to
 * them are dropped.
 */
#include "DevSitePrivate.h"

#include <QJsonDocument>
#include <QSqlQuery>

// The site's settings, request log, faults and clock, which tests set and read.
namespace devsite {

void DevSite::setReturnScheme(const QString& scheme)
{
    d->settings.returnScheme = scheme;
    // Copies the value into the running context, so the next reply uses the new scheme without a
    // restart.
    if (d->site)
        d->site->ctx.settings.returnScheme = scheme;
}

QString DevSite::returnUrl(int code) const
{
    if (d->site)
        return paymentReturnUrl(d->site->ctx, code);
    // With no running site, the URL comes from a temporary context that holds only the stored
    // settings, so it reflects what was set before start().
    SiteContext ctx;
    ctx.settings = d->settings;
    return paymentReturnUrl(ctx, code);
}

void DevSite::setPurchasesOff(bool off)
{
    d->settings.purchasesOff = off;
    if (d->site)
        d->site->ctx.settings.purchasesOff = off;
}

void DevSite::setNewestVersion(const QString& name, const QString& updateContent, int autoUpdate)
{
    // The value goes into one copy only: the running site's settings when there is one, else the
    // stored settings.
    SiteSettings& st = d->site ? d->site->ctx.settings : d->settings;
    st.newestVersion = name;
    st.updateContent = updateContent;
    st.autoUpdate = autoUpdate;
}

void DevSite::setPageImageBytes(const QString& pageId, const QByteArray& bytes)
{
    const qint64 id = pageId.toLongLong();
    // An empty array removes the override for that page. A pageId that is not a number converts to
    // 0 and is stored under that key.
    if (bytes.isEmpty())
        d->settings.pageBytes.remove(id);
    else
        d->settings.pageBytes.insert(id, bytes);
    // The whole map is copied, so the running site ends up with exactly the stored overrides.
    if (d->site)
        d->site->ctx.settings.pageBytes = d->settings.pageBytes;
}

void DevSite::setPageImageSize(const QSize& size)
{
    d->settings.pageSize = size;
    if (d->site) {
        d->site->ctx.settings.pageSize = size;
        // Clears every cached image in the running site, not only page images.
        d->site->images->clear();
    }
}

void DevSite::setSlides(int count, bool withSlideData)
{
    SiteSettings& st = d->site ? d->site->ctx.settings : d->settings;
    st.slideCount = count;
    st.slideData = withSlideData;
}

QList<RequestRecord> DevSite::requestLog() const
{
    return d->site ? d->site->server->requestLog() : QList<RequestRecord>();
}

void DevSite::clearRequestLog()
{
    if (d->site)
        d->site->server->clearRequestLog();
}

void DevSite::setFault(const QString& path, const FaultRule& fault)
{
    if (d->site)
        d->site->server->faults().set(path, fault);
}

void DevSite::clearFaults()
{
    if (d->site)
        d->site->server->faults().clear();
}

void DevSite::setClockOffset(qint64 seconds)
{
    d->clockOffset = seconds;
    if (d->site)
        d->site->ctx.clockOffset = seconds;
}

qint64 DevSite::clockOffset() const
{
    return d->site ? d->site->ctx.clockOffset : d->clockOffset;
}

qint64 DevSite::now() const
{
    // Site time is the wall clock in seconds plus the offset; an offset of 3600 makes the site run
    // one hour ahead.
    return QDateTime::currentSecsSinceEpoch() + clockOffset();
}

QList<QJsonObject> DevSite::readLogBatches() const
{
    QList<QJsonObject> out;
    if (!d->site)
        return out;
    QSqlQuery q = d->site->ctx.store.run(QStringLiteral("SELECT payload FROM read_log ORDER BY id"));
    // A failed query is inactive and gives an empty list. A payload that is not a JSON object
    // becomes an empty object.
    while (q.isActive() && q.next())
        out.append(QJsonDocument::fromJson(q.value(0).toByteArray()).object());
    return out;
}

} // namespace devsite
