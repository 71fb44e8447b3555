#pragma once

#include <QString>

#include <limits>

// Counts from the server as the screens show them. A count below 0 (a fault
// of the server's) reads 0; a count too large for its place reads as the
// largest number that the place's frame holds in its font, so the text is
// never cut or wrapped out of its frame. Each place names its format and its
// largest number.
class VEXOCountText {
public:
    VEXOCountText() = delete;

    // A chapter row of the comic page, "%ldP/%.2fM": pages, and the size in
    // megabytes from kilobytes. The largest text takes one line of the
    // landscape row's 150 points and two of the portrait row's 100, which
    // its 45-point height holds. No real chapter comes near either number.
    static constexpr qint64 kMostChapterPages = 999;
    static constexpr double kMostChapterMegabytes = 999.99;
    static QString chapterPagesAndSize(qint64 pages, qint64 kilobytes);

    // The counters of the comic page's header, plain decimals on one line:
    // views and monthly tickets in 90 points; page comments and comments,
    // whose labels end at the page's edge, in 74 points (portrait; the same
    // number in landscape, so a count does not change when the device turns).
    static constexpr qint64 kMostHeaderCount = 999999999;
    static constexpr qint64 kMostHeaderEdgeCount = 9999999;
    static QString headerCount(qint64 count);
    static QString headerEdgeCount(qint64 count);

    // A comment row's reply count, "回复（%ld）", one line in 100 points.
    static constexpr qint64 kMostReplyCount = 99999;
    static QString replyCount(qint64 count);

    // The rating panel's raters, "当前评分人数 : %ld人", one line in 400 points.
    static constexpr qint64 kMostRaters = 999999999;
    static QString raterCount(qint64 count);

    // The ticket panel's balance, "%ld张", one line in 50 points.
    static constexpr qint64 kMostTicketBalance = 999;
    static QString ticketBalance(qint64 tickets);

    // A row of the reader's chapter list, "(%ldP)", right of the title. The
    // title takes at most 189 points from x 25, which leaves the page label
    // 166 points of the portrait panel's 384: every page count the chapter
    // record holds fits, so only a negative one changes.
    static constexpr qint64 kMostListedPages = std::numeric_limits<int>::max();
    static QString listedPages(qint64 pages);

    // The page-comment count on the reader's comment button, a plain
    // decimal right-aligned in 36 points.
    static constexpr qint64 kMostPageCommentCount = 9999;
    static QString pageCommentCount(qint64 count);

    // A comic row of the download screen, "共%ld章/%ldP/%.2fM": chapters,
    // pages and the size in megabytes from kilobytes, one line of 200 points.
    static constexpr qint64 kMostDownloadChapters = 9999;
    static constexpr qint64 kMostDownloadPages = 99999;
    static constexpr double kMostDownloadMegabytes = 99999.99;
    static QString downloadCounts(qint64 chapters, qint64 pages, qint64 kilobytes);

    // The totals line of the download detail panel, "共%d章/%dP/" and the
    // size in kilobytes below 1024 of them ("%.2fKB"), else in megabytes
    // below 1024 ("%.2fMB"), else in gigabytes ("%.2fGB"). The same comic's
    // largest numbers as its download row (the size up to 99999.99
    // megabytes, 97.66 gigabytes); its 200 points hold them at 12 points,
    // the smallest face the panel's line takes.
    static QString downloadTotals(qint64 chapters, qint64 pages, qint64 kilobytes);

    // A chapter row of the download detail panel, "%ldP/%.2fM", one line in
    // the 80 points of its column at the smallest face the column takes (10).
    static constexpr qint64 kMostDownloadChapterPages = 999;
    static constexpr double kMostDownloadChapterMegabytes = 99.99;
    static QString downloadChapterPagesAndSize(qint64 pages, qint64 kilobytes);

    // A download's progress, "%ld%%", between 0 and 100.
    static constexpr qint64 kMostPercent = 100;
    static QString downloadPercent(qint64 percent);

    // Counts of the user's account as plain decimals: the user centre's
    // tickets, level and coins (359 points, Helvetica 15), the purchase
    // screen's level (360 points, Helvetica 14) and the ticket records'
    // counts (135 points, Helvetica 11). Every count the records hold fits,
    // so only a negative one changes.
    static constexpr qint64 kMostAccountCount = std::numeric_limits<int>::max();
    static QString accountCount(qint64 count);

    // The count between 0 and `most`.
    static qint64 bounded(qint64 count, qint64 most);
};
