/*
 * Keeps the reader's places in the store: one ReadHistory row per comic with its last chapter and
 * page, and Bookmark and RecentReadInfo rows that each hold a comic plus a chapter-and-page place.
 * Unlike the download records, these methods hand out the managed rows themselves, and the change
 * and delete methods take such a row back. Bookmarks and recent reads are built by insertPlace and
 * setChapterPlace, so both store a place from the same PagePlace fields. An insert drops its row
 * when the save fails, and changes save through saveOrForgetChanges.
 */
#include "store/VEXODatabaseManager.h"

#include "store/VEXODatabaseRows.h"

// The places the reader keeps in the store: each comic's last read page, the bookmarks and the recent reads.

using databaserows::kId;
using databaserows::nowInSeconds;
using databaserows::saveOrDropInserted;

// Read history --------------------------------------------------------------

ReadHistory* VEXODatabaseManager::getReadHistoryWithComic(const QString& comicId)
{
    // Returns the managed row itself, which the caller may later pass to changeReadHistory.
    return firstRow<ReadHistory>(QStringLiteral("GetReadHistoryByComicId"), { { kId, comicId } });
}

bool VEXODatabaseManager::insertReadHistory(const QString& comicId, const QString& chapterId, const QString& pageId)
{
    // Adds a new row whether or not the comic already has one.
    ReadHistory* row = m_context->insertNewObject<ReadHistory>();
    row->setComicId(comicId);
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return saveOrDropInserted(*m_context, { row });
}

bool VEXODatabaseManager::changeReadHistory(ReadHistory* row, const QString& chapterId, const QString& pageId)
{
    // A null row, as getReadHistoryWithComic answers when nothing matches, gives false without a
    // save.
    if (!row)
        return false;
    row->setChapterId(chapterId);
    row->setPageId(pageId);
    return saveOrForgetChanges(row);
}

// Bookmarks -----------------------------------------------------------------

// A bookmark and a recent read hold a place the same way.
void VEXODatabaseManager::setChapterPlace(PagePlaceRow& row, const PagePlace& place)
{
    // Comic id and name are not set here, so changeRecentReadInfo moves a read within its comic
    // without touching them.
    row.setChapterId(place.chapterId);
    row.setChapterName(place.chapterName);
    row.setChapterIndex(place.chapterIndex);
    row.setPageId(place.pageId);
    row.setPageIndex(place.pageIndex);
}

template <typename Row>
Row* VEXODatabaseManager::insertPlace(const PagePlace& place)
{
    // Returns the row unsaved, because each caller still sets its own cover field and time field
    // before saving.
    Row* row = m_context->insertNewObject<Row>();
    row->setComicId(place.comicId);
    row->setComicName(place.comicName);
    setChapterPlace(*row, place);
    return row;
}

QList<Bookmark*> VEXODatabaseManager::getBookmark()
{
    // Sorted on addBookmarkTime, which insertBookmark stamps with the current time.
    return fetchRows<Bookmark>(QStringLiteral("GetBookmark"), {}, { { QStringLiteral("addBookmarkTime"), false } });
}

QList<Bookmark*> VEXODatabaseManager::getBookmarkWithComic(const QString& comicId)
{
    return fetchRows<Bookmark>(QStringLiteral("GetBookmarkByComicId"), { { kId, comicId } },
        { { QStringLiteral("addBookmarkTime"), false } });
}

Bookmark* VEXODatabaseManager::insertBookmark(const PagePlace& place)
{
    Bookmark* row = insertPlace<Bookmark>(place);
    row->setComicCover(place.coverUrl);
    row->setAddBookmarkTime(nowInSeconds());
    // On failure the row is dropped and null is returned, so the caller is never handed a row the
    // store did not keep.
    if (!saveOrDropInserted(*m_context, { row }))
        return nullptr;
    return row;
}

bool VEXODatabaseManager::deleteBookmark(Bookmark* row)
{
    if (!row)
        return false;
    return deleteRowsAndSave({ row });
}

// Recent reads --------------------------------------------------------------

QList<RecentReadInfo*> VEXODatabaseManager::getRecentReadInfo()
{
    return fetchRows<RecentReadInfo>(QStringLiteral("GetRecentReadInfo"), {}, { { QStringLiteral("readTime"), false } });
}

RecentReadInfo* VEXODatabaseManager::getRecentReadInfoWithComic(const QString& comicId)
{
    // Gives the first row matching comicId, or null, which changeRecentReadInfo and
    // deleteRecentReadInfo turn into false.
    return firstRow<RecentReadInfo>(QStringLiteral("getRecentReadInfoByComicId"), { { kId, comicId } });
}

RecentReadInfo* VEXODatabaseManager::insertRecentReadInfo(const PagePlace& place)
{
    RecentReadInfo* row = insertPlace<RecentReadInfo>(place);
    row->setCoverUrl(place.coverUrl);
    row->setReadTime(nowInSeconds());
    if (!saveOrDropInserted(*m_context, { row }))
        return nullptr;
    return row;
}

bool VEXODatabaseManager::changeRecentReadInfo(RecentReadInfo* row, const PagePlace& place)
{
    if (!row)
        return false;
    setChapterPlace(*row, place);
    // The read time moves with each change, so getRecentReadInfo's sort on readTime follows the
    // latest read.
    row->setReadTime(nowInSeconds());
    return saveOrForgetChanges(row);
}

bool VEXODatabaseManager::deleteRecentReadInfo(RecentReadInfo* row)
{
    if (!row)
        return false;
    return deleteRowsAndSave({ row });
}
