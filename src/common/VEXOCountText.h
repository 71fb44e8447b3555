#pragma once

#include <QString>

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

    // The count between 0 and `most`.
    static qint64 bounded(qint64 count, qint64 most);
};
