#pragma once

#include "Accounts.h"
#include "Content.h"
#include "Envelope.h"
#include "Router.h"
#include "SiteContext.h"
#include "Tucao.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <variant>

namespace devsite {

// What every group of request handlers shares.
struct Api {
    SiteContext& ctx;
    Content& content;
    Tucao& tucao;

    Accounts& accounts() const { return *ctx.accounts; }
    std::optional<UserRow> user(const SiteRequest& r) const { return accounts().userForKey(r.key()); }
    // A whole number parameter; none when missing or not a number.
    static std::optional<qint64> number(const SiteRequest& r, const QString& name)
    {
        bool ok = false;
        const qint64 v = r.param(name).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
};

struct ImageJob {
    QString key;
    QByteArray mime;
    std::function<QByteArray()> render; // safe on a worker thread
};
// The page image of `pageId` in "png", "jpg" or "webp"; none for an unknown page.
std::optional<ImageJob> pageImageJob(const Api& api, qint64 pageId, const QString& format);
ImageJob pageImageJob(const Api& api, const ComicRow& comic, const ChapterRow& chapter, int index, const QString& format);

// Credits a pending order (coins, or membership with its tickets); false
// when there is no such pending order.
bool payPendingOrder(SiteContext& ctx, const QString& orderId);
// The app's own URL that the payment page hands back: the scheme, "://" and
// the percent-encoded JSON {"code":N}.
QString paymentReturnUrl(const SiteContext& ctx, int code);

// Stores a comment (parentId 0) or a reply as the newest of its list, as
// given; none for an unknown comic, comment or user.
std::optional<qint64> storeComment(const Api& api, qint64 comicId, qint64 userId, const QString& content,
                                   qint64 parentId);

void registerComicApi(Router& router, const Api& api);
void registerReaderApi(Router& router, const Api& api);
void registerCatalogueApi(Router& router, const Api& api);
void registerCommentApi(Router& router, const Api& api);
void registerAccountApi(Router& router, const Api& api);
void registerPaymentApi(Router& router, const Api& api);
void registerWebPages(Router& router, const Api& api);
void registerImageRoutes(Router& router, const Api& api);

} // namespace devsite
