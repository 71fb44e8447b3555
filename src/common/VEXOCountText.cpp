#include "common/VEXOCountText.h"

#include "common/VEXOSizeText.h"

qint64 VEXOCountText::bounded(qint64 count, qint64 most)
{
    return qBound(qint64(0), count, most);
}

QString VEXOCountText::chapterPagesAndSize(qint64 pages, qint64 kilobytes)
{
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
