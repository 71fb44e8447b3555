#pragma once

#include "SiteContext.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace devsite {

struct ComicRow {
    qint64 id = 0;
    QString name;
    QString author;
    QString firstLetter;
    QString description;
    int cate = 1;
    QString themes; // "1,5,9"
    int serial = 0;
    int accredit = 0;
    int kind = 0; // is_vip
    int readOrder = 0;
    qint64 clickTotal = 0;
    qint64 weekly = 0;
    qint64 favourites = 0;
    qint64 tickets = 0;
    qint64 gradeSum = 0; // sum of grades on a 10-point scale
    qint64 gradeCount = 0;
    QString threadId;
    QString format; // "png" or "jpg" for its page images
};

struct ChapterRow {
    qint64 id = 0;
    qint64 comicId = 0;
    int position = 0;
    QString name;
    int pages = 0;
    int type = 0;
    int price = 0;
    int isView = 0;
    qint64 releaseAge = 0;          // seconds before the anchor; negative = in the future
    std::optional<qint64> passShift; // pass_time - release_time; none = null

    qint64 releaseTime(const SiteContext& ctx) const { return ctx.anchor() - releaseAge; }
    int sizeKb() const { return pages * 96; }
};

// Read access to the demo catalogue.
class Content {
public:
    explicit Content(SiteContext& ctx) : m_ctx(ctx) {}

    std::optional<ComicRow> comic(qint64 id) const;
    QList<ComicRow> comics(const QString& where = {}, const QVariantList& values = {}) const;
    std::optional<ChapterRow> chapter(qint64 id) const;
    QList<ChapterRow> chapters(qint64 comicId) const;
    std::optional<ChapterRow> lastChapter(qint64 comicId) const;
    int chapterCount(qint64 comicId) const;
    qint64 lastUpdateTime(const ComicRow& comic) const;
    QString score(const ComicRow& comic) const; // "8.6"

    // Page ids are the chapter id times 100 plus the page's position from 1.
    static qint64 pageId(qint64 chapterId, int index) { return chapterId * 100 + index + 1; }
    static qint64 chapterOfPage(qint64 pageId) { return pageId / 100; }
    static int indexOfPage(qint64 pageId) { return int(pageId % 100) - 1; }
    // The size a page is drawn and announced at.
    QSize pageSize(qint64 pageId) const;
    QString pageUrl(qint64 pageId, const QString& format) const;
    QString coverUrl(qint64 comicId) const;
    QString oriUrl(qint64 comicId) const;

    // Access: may this user (0 = none) have the page list of the chapter?
    bool boughtBy(qint64 userId, qint64 chapterId) const;
    bool isLockedForPurchase(const ComicRow& comic, const ChapterRow& chapter, qint64 userId) const;
    // Is the chapter sold to this user? Every paid chapter (type 2) of a paid
    // comic that the user does not own yet, also one readable for now or
    // priced 0: what the chapter list reports with "buyed" 0.
    bool isForSale(const ComicRow& comic, const ChapterRow& chapter, qint64 userId) const;

private:
    SiteContext& m_ctx;
};

} // namespace devsite
