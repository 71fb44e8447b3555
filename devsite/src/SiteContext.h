#pragma once

#include "Store.h"

#include <QDateTime>
#include <QMap>
#include <QSize>
#include <QString>
#include <QUrl>

namespace devsite {

class Accounts;
class PageImages;

struct SiteSettings {
    bool purchasesOff = false;
    QString newestVersion = QStringLiteral("1.2.0");
    QString updateContent = QStringLiteral("修复了一些问题，阅读更流畅。");
    int autoUpdate = 1;
    QSize pageSize; // empty: each page's own size
    // Bytes served in place of a page's drawn image, by page id (tests:
    // crafted, oversized or damaged pages).
    QMap<qint64, QByteArray> pageBytes;
    QString returnScheme = QStringLiteral("inkfox");
    // The home banner: how many slides the list answers (-1: the stored
    // ones) and whether it answers "slide_data" at all.
    int slideCount = -1;
    bool slideData = true;
};

// What every handler shares: the database, the clock, the base address and
// the settings. Lives as long as the running site.
struct SiteContext {
    Store store;
    quint32 seed = 1;
    QUrl base; // http://127.0.0.1:P/
    QString dataDir;
    qint64 startWall = 0;   // wall clock when the site started
    qint64 clockOffset = 0; // test control
    SiteSettings settings;
    Accounts* accounts = nullptr;
    PageImages* images = nullptr;

    // The site's clock.
    qint64 now() const { return QDateTime::currentSecsSinceEpoch() + clockOffset; }
    // Demo content keeps its times as ages before this moment, so release
    // times stay fresh on every start and move with the clock offset.
    qint64 anchor() const { return startWall + clockOffset; }
    QString url(const QString& path) const { return base.toString() + path; }
};

} // namespace devsite
