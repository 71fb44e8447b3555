/*
 * Turns counts from the server into the text each screen shows. Every method clamps each count to
 * between 0 and its place's largest number through bounded, then fills the place's pattern. Sizes
 * go through VEXOSizeText::megabytesFromKilobytes with a megabyte ceiling, except downloadTotals,
 * which picks its own KB, MB or GB unit. All members are static and share no state.
 */
#include "common/VEXOCountText.h"

#include "common/VEXOSizeText.h"

qint64 VEXOCountText::bounded(qint64 count, qint64 most)
{
    // qBound needs 0 to be no larger than most, which every constant in the header keeps. For
    // example, -5 gives 0, and 1234 with most 999 gives 999.
    return qBound(qint64(0), count, most);
}

QString VEXOCountText::chapterPagesAndSize(qint64 pages, qint64 kilobytes)
{
    // The two-string arg fills %1 and %2 in one pass, so text put in for %1 is never searched
    // again for a marker.
    return QStringLiteral("%1P/%2M")
        .arg(QString::number(bounded(pages, kMostChapterPages)),
            VEXOSizeText::megabytesFromKilobytes(kilobytes, kMostChapterMegabytes));
}

QString VEXOCountText::headerCount(qint64 count)
{
    return QString::number(bounded(count, kMostHeaderCount));
}

QString VEXOCountText::headerEdgeCount(qint64 count)
{
    return QString::number(bounded(count, kMostHeaderEdgeCount));
}

QString VEXOCountText::replyCount(qint64 count)
{
    // For example, 123456 replies read "回复（99999）".
    return QStringLiteral("回复（%1）").arg(bounded(count, kMostReplyCount));
}

QString VEXOCountText::raterCount(qint64 count)
{
    return QStringLiteral("当前评分人数 : %1人").arg(bounded(count, kMostRaters));
}

QString VEXOCountText::ticketBalance(qint64 tickets)
{
    return QStringLiteral("%1张").arg(bounded(tickets, kMostTicketBalance));
}

QString VEXOCountText::listedPages(qint64 pages)
{
    return QStringLiteral("(%1P)").arg(bounded(pages, kMostListedPages));
}

QString VEXOCountText::pageCommentCount(qint64 count)
{
    return QString::number(bounded(count, kMostPageCommentCount));
}

QString VEXOCountText::downloadCounts(qint64 chapters, qint64 pages, qint64 kilobytes)
{
    return QStringLiteral("共%1章/%2P/%3M")
        .arg(QString::number(bounded(chapters, kMostDownloadChapters)),
            QString::number(bounded(pages, kMostDownloadPages)),
            VEXOSizeText::megabytesFromKilobytes(kilobytes, kMostDownloadMegabytes));
}

QString VEXOCountText::downloadTotals(qint64 chapters, qint64 pages, qint64 kilobytes)
{
    // Each chained arg replaces the lowest marker left. The numbers put in hold no '%', so the
    // second arg still finds %2.
    const QString head = QStringLiteral("共%1章/%2P/")
                             .arg(bounded(chapters, kMostDownloadChapters))
                             .arg(bounded(pages, kMostDownloadPages));
    // The ceiling is in kilobytes: 99999.99 × 1024 is 102399989.76. A negative size becomes 0 and
    // reads "0.00KB".
    const double kb = qBound(0.0, double(kilobytes), kMostDownloadMegabytes * 1024);
    if (kb < 1024)
        return head + QString::asprintf("%.2fKB", kb);
    // For example, 1536 KB gives 1.5 and "1.50MB", while 2097152 KB gives 2048 MB, which is not
    // below 1024, so it reads "2.00GB".
    if (kb / 1024 < 1024)
        return head + QString::asprintf("%.2fMB", kb / 1024);
    return head + QString::asprintf("%.2fGB", kb / 1024 / 1024);
}

QString VEXOCountText::downloadChapterPagesAndSize(qint64 pages, qint64 kilobytes)
{
    return QStringLiteral("%1P/%2M")
        .arg(QString::number(bounded(pages, kMostDownloadChapterPages)),
            VEXOSizeText::megabytesFromKilobytes(kilobytes, kMostDownloadChapterMegabytes));
}

QString VEXOCountText::downloadPercent(qint64 percent)
{
    // A percent of 150 reads "100%", and -3 reads "0%".
    return QStringLiteral("%1%").arg(bounded(percent, kMostPercent));
}

QString VEXOCountText::accountCount(qint64 count)
{
    return QString::number(bounded(count, kMostAccountCount));
}
