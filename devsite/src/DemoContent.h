#pragma once

#include "SiteContext.h"
#include "devsite/DevSite.h"

#include <QList>
#include <QString>

namespace devsite {

// The site's tables and the demo content made once per data folder from a
// seed. Everything drawn from the seed is the same on every run; times are
// kept as ages before the site's anchor (see SiteContext).
class DemoContent {
public:
    // Creates the tables and the content when the database is new; keeps an
    // existing one (and its seed). Sets ctx.seed to the folder's seed.
    static bool ensure(SiteContext& ctx, quint32 seed, QString* error);

    static QList<DemoAccount> accounts();
    static QList<OpenIdentity> identities(quint32 seed);
    // The partner service's own login (its login page), which leads to the
    // "partner" account.
    static QString partnerUsername() { return QStringLiteral("tianlu"); }
    static QString partnerPassword() { return QStringLiteral("tianlu123"); }

    // Texts the lazily drawn page comments use.
    static const QStringList& tucaoTexts();
    static QList<qint64> commenterIds();

private:
    static bool createSchema(SiteContext& ctx);
    static void generate(SiteContext& ctx, quint32 seed);
};

} // namespace devsite
