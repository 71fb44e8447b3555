/*
 * Builds the comic page's chapter rows by pairing each chapter of the comic record with its stored
 * download row, matched by chapter id. Both functions hand out pointers into the caller's `stored`
 * list, so that list must outlive their use.
 */
#include "comic/VEXOComicChapterRows.h"

#include <QHash>

namespace VEXOComicChapterRows {

QList<VEXODownloadChapterDTO> merge(const VEXOComicInfoDTO& record,
    const QList<VEXODownloadChapterInfoDTO>& stored, const StatusOf& statusOf)
{
    // Points into `stored`, so the map is valid only while the caller's list is alive and
    // unchanged.
    QHash<QString, const VEXODownloadChapterInfoDTO*> byId;
    byId.reserve(stored.size());
    for (const VEXODownloadChapterInfoDTO& row : stored) {
        // Rows with an empty id never match. With duplicate ids the first stored row wins, the
        // same row `storedRow` would return.
        if (!row.chapterId().isEmpty() && !byId.contains(row.chapterId()))
            byId.insert(row.chapterId(), &row);
    }
    const QList<VEXOChapterInfoDTO> chapters = record.chapterList();
    QList<VEXODownloadChapterDTO> rows;
    rows.reserve(chapters.size());
    for (const VEXOChapterInfoDTO& chapter : chapters) {
        VEXODownloadChapterDTO row = VEXODownloadChapterDTO::fromChapterInfo(chapter);
        // A missing id yields a null pointer, so the row keeps the 0 state and 0 percent from
        // `fromChapterInfo`.
        if (const VEXODownloadChapterInfoDTO* match = byId.value(chapter.chapterId())) {
            row.setDownloadStatus(statusOf(*match));
            row.setDownloadPercent(match->downloadPercent());
        }
        rows.append(row);
    }
    return rows;
}

const VEXODownloadChapterInfoDTO* storedRow(const QList<VEXODownloadChapterInfoDTO>& stored,
    const QString& chapterId)
{
    for (const VEXODownloadChapterInfoDTO& row : stored) {
        if (row.chapterId() == chapterId)
            return &row;
    }
    return nullptr;
}

} // namespace VEXOComicChapterRows
