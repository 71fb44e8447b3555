#pragma once

#include "Content.h"
#include "SiteContext.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace devsite {

struct TucaoItem {
    qint64 id = 0;
    qint64 pageId = 0;
    qint64 userId = 0;
    QString content;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int color = 0;
    int back = 0;
    qint64 createTime = 0;
};

// Page comments. The demo ones are drawn from the seed and the page id when
// asked for (ids = page id * 10 + n); moves and deletions of those are kept
// as changes. Comments added through the site are rows with ids from
// 60000000 on.
class Tucao {
public:
    Tucao(SiteContext& ctx, Content& content) : m_ctx(ctx), m_content(content) {}

    // The page's comments, highest id first.
    QList<TucaoItem> forPage(qint64 pageId) const;
    // Comments per page of a whole chapter, in three queries.
    QHash<qint64, int> countsForChapter(const ChapterRow& chapter) const;
    std::optional<TucaoItem> find(qint64 tucaoId) const;

    qint64 add(const TucaoItem& item) const;
    bool move(const TucaoItem& item, int x, int y, int w, int h) const;
    bool remove(const TucaoItem& item) const;

    static bool isDrawn(qint64 tucaoId) { return tucaoId < 60000000; }

private:
    QList<TucaoItem> drawn(qint64 pageId) const;
    int drawnCount(qint64 pageId) const;

    SiteContext& m_ctx;
    Content& m_content;
};

} // namespace devsite
