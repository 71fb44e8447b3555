#include "reader/VEXOReadHistorySaver.h"

#include "model/ReadHistory.h"
#include "model/RecentReadInfo.h"
#include "store/VEXODatabaseManager.h"

bool VEXOReadHistorySaver::saveReadHistoryInfo(VEXODatabaseManager& db, const VEXOComicInfoDTO& comic,
    const VEXOChapterInfoDTO& chapter, const VEXOPageInfoDTO& page)
{
    bool stored = false;
    if (ReadHistory* row = db.getReadHistoryWithComic(comic.comicId()))
        stored = db.updateReadHistory(row, chapter, page);
    else
        stored = db.addReadHistoryWithComic(comic, chapter, page);

    const QList<RecentReadInfo*> rows = db.getRecentReadInfo();
    bool matched = false;
    for (RecentReadInfo* row : rows) {
        if (row->comicId() == comic.comicId()) {
            stored = db.updateRecentReadInfo(row, chapter, page) && stored;
            matched = true;
        }
    }
    if (matched)
        return stored;
    if (!db.addRecentReadInfoWithComic(comic, chapter, page))
        return false; // nothing to make room for
    // The list as it was before the addition, newest first: its last row is
    // the oldest.
    if (rows.size() >= kMaxRecentReads)
        db.deleteRecentReadInfo(rows.last());
    return stored;
}

VEXOBookShelf VEXOReadHistorySaver::updatedShelfEntry(VEXOBookShelf entry, const QString& chapterId,
    const QString& chapterName, const std::optional<VEXOComicInfoDTO>& comic)
{
    // Kept as the shelf has always compared: ids by their integer value, so a
    // text id reads 0 and never moves the mark.
    if (chapterId.toInt() > entry.latestReadChapterId().toInt()) {
        entry.setLatestReadChapterId(chapterId);
        entry.setLatestReadChapterName(chapterName);
        if (comic && !comic->chapterList().isEmpty() && comic->chapterList().last().chapterId() == chapterId) {
            entry.setIsNotRead(false);
            entry.setIsHasUpdate(false);
        }
    }
    return entry;
}
