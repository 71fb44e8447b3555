/*
 * Test-side access to account data, reading the running site's store and Accounts helper directly.
 * When no site is running, each method returns an empty or zero value, or -1 for order queries.
 */
#include "DevSitePrivate.h"

#include "DemoContent.h"

#include <QSqlQuery>

// The site's users as tests see them: demo accounts, sessions, wallets, shelves and orders.
namespace devsite {

QList<DemoAccount> DevSite::demoAccounts() const
{
    return DemoContent::accounts();
}

// Linear search over the demo list; an unknown role returns a default DemoAccount whose empty
// userId the callers check.
DemoAccount DevSite::account(const QString& role) const
{
    const QList<DemoAccount> all = DemoContent::accounts();
    for (const DemoAccount& a : all) {
        if (a.role == role)
            return a;
    }
    return {};
}

QString DevSite::loginKey(const QString& role)
{
    const DemoAccount a = account(role);
    // No session is made for an unknown role or while stopped.
    if (!d->site || a.userId.isEmpty())
        return {};
    return d->site->accounts->newSession(a.userId.toLongLong());
}

QList<OpenIdentity> DevSite::openIdentities() const
{
    // When stopped, identities are drawn from seed 1, so the list is still stable.
    return DemoContent::identities(d->site ? d->site->ctx.seed : 1);
}

QString DevSite::issuePartnerTicket()
{
    if (!d->site)
        return {};
    // The ticket is "ST-" followed by Accounts::randomToken(12). It is stored unused for user 1007
    // with the site's current time, so the partner login flow can redeem it.
    const QString ticket = QStringLiteral("ST-") + Accounts::randomToken(12);
    d->site->ctx.store.exec(
        QStringLiteral("INSERT INTO partner_tickets(ticket, user_id, used, created) VALUES(?, 1007, 0, ?)"),
        {ticket, d->site->ctx.now()});
    return ticket;
}

int DevSite::coins(const QString& userId) const
{
    if (!d->site)
        return 0;
    // A non-numeric id parses to 0, and the lookup then decides the result; a missing user counts
    // as zero coins.
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->coin : 0;
}

int DevSite::tickets(const QString& userId) const
{
    if (!d->site)
        return 0;
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->ticket : 0;
}

QString DevSite::memberMark(const QString& userId) const
{
    if (!d->site)
        return {};
    const auto u = d->site->accounts->user(userId.toLongLong());
    return u ? u->groupUser : QString();
}

bool DevSite::hasBought(const QString& userId, const QString& chapterId) const
{
    return d->site && d->site->content->boughtBy(userId.toLongLong(), chapterId.toLongLong());
}

QStringList DevSite::ticketMessages(const QString& userId) const
{
    QStringList out;
    if (!d->site)
        return out;
    // Only rows with kind 1 are returned, oldest first by id.
    QSqlQuery q = d->site->ctx.store.run(
        QStringLiteral("SELECT message FROM ticket_log WHERE user_id = ? AND kind = 1 ORDER BY id"), {userId.toLongLong()});
    // isActive guards against a failed query, which leaves the list empty.
    while (q.isActive() && q.next())
        out.append(q.value(0).toString());
    return out;
}

int DevSite::comicTickets(const QString& comicId) const
{
    if (!d->site)
        return 0;
    const auto comic = d->site->content->comic(comicId.toLongLong());
    return comic ? comic->tickets : 0;
}

QStringList DevSite::webShelf(const QString& userId) const
{
    QStringList out;
    if (!d->site)
        return out;
    QSqlQuery q = d->site->ctx.store.run(QStringLiteral("SELECT comic_id FROM shelf WHERE user_id = ? ORDER BY comic_id"),
                                         {userId.toLongLong()});
    while (q.isActive() && q.next())
        out.append(q.value(0).toString());
    return out;
}

QString DevSite::lastSmsCode(const QString& mobile) const
{
    if (!d->site)
        return {};
    // An invalid QVariant, returned when no code exists, converts to an empty string.
    return d->site->ctx.store.scalar(QStringLiteral("SELECT code FROM sms_codes WHERE mobile = ?"), {mobile}).toString();
}

bool DevSitePrivate::payOrder(const QString& orderId)
{
    if (!site)
        return false;
    // The ControlHooks payOrder lambda reaches this same path through DevSite::payOrder.
    return payPendingOrder(site->ctx, orderId);
}

bool DevSite::payOrder(const QString& orderId)
{
    return d->payOrder(orderId);
}

int DevSite::orderState(const QString& orderId) const
{
    if (!d->site)
        return -1;
    const QVariant state = d->site->ctx.store.scalar(QStringLiteral("SELECT state FROM orders WHERE id = ?"), {orderId});
    // -1 covers both a stopped site and an unknown order id.
    return state.isValid() ? state.toInt() : -1;
}

qint64 DevSite::orderPriceCents(const QString& orderId) const
{
    if (!d->site)
        return -1;
    const QVariant price =
        d->site->ctx.store.scalar(QStringLiteral("SELECT price_cents FROM orders WHERE id = ?"), {orderId});
    return price.isValid() ? price.toLongLong() : -1;
}

} // namespace devsite
