/*
 * Maps the store's download rows to and from their record types: a DownloadComic row per
 * downloaded comic, holding its description and eight counters, and a DownloadChapter row per
 * queued chapter, holding its description and progress. The file-local copy templates name each
 * shared field group once, and copyOf, the add methods and the update methods each pick which
 * groups they copy. Reads bind the ID or ID_LIST variable of a named fetch template and hand back
 * records built by copyOf, not the rows. Adds insert rows and save through saveOrDropInserted.
 * Updates look the row up by id first and answer false when there is none.
 */
#include "store/VEXODatabaseManager.h"

#include "store/VEXODatabaseRows.h"

// The download rows in the store: the downloaded comics and their queued chapters.

using databaserows::kId;
using databaserows::kIdList;
using databaserows::nowInSeconds;
using databaserows::saveOrDropInserted;

namespace {

// A downloaded comic's description texts, which a DownloadComic row and its
// record name alike.
template <typename From, typename To>
void copyComicDescription(const From& from, To& to)
{
    // It works in both directions because it only calls getters on From and setters on To:
    // addDownlaodComicWithComic copies record to row, and copyOf copies row to record.
    to.setComicId(from.comicId());
    to.setComicName(from.comicName());
    to.setCoverUrl(from.coverUrl());
    to.setAuthorName(from.authorName());
    to.setTheme(from.theme());
}

// The eight download counters, which a DownloadComic row and its record
// name alike.
template <typename From, typename To>
void copyDownloadCounters(const From& from, To& to)
{
    // copyOf reads these from the row, updateDownlaodComicWithComic writes a record's counters
    // over the row's, and addDownlaodComicWithComic copies a default-built record's counters.
    to.setDownloadChapterCount(from.downloadChapterCount());
    to.setDownloadPageCount(from.downloadPageCount());
    to.setDownloadPageSize(from.downloadPageSize());
    to.setDownloadingChapterCount(from.downloadingChapterCount());
    to.setDownloadingPageCount(from.downloadingPageCount());
    to.setDownloadingPageSize(from.downloadingPageSize());
    to.setDownloadingCompletePageCount(from.downloadingCompletePageCount());
    to.setDownloadingCompleteTucaoCount(from.downloadingCompleteTucaoCount());
}

// A queued chapter as the comic page describes it, and how far its download
// has come; a DownloadChapter row and its record name them alike.
template <typename From, typename To>
void copyChapterDescription(const From& from, To& to)
{
    // copyOf copies row to record and addDownlaodChapterList copies record to row.
    // updateDownloadChapter does not call it, so an update never changes a chapter's comic, index
    // or sizes.
    to.setChapterId(from.chapterId());
    to.setChapterName(from.chapterName());
    to.setComicId(from.comicId());
    to.setChapterIndex(from.chapterIndex());
    to.setImageCount(from.imageCount());
    to.setImageSize(from.imageSize());
}
template <typename From, typename To>
void copyChapterProgress(const From& from, To& to)
{
    // The progress half of a chapter: updateDownloadChapter copies only this group, and
    // addDownlaodChapterList sets these three fields itself instead of copying them.
    to.setPageCompleteIds(from.pageCompleteIds());
    to.setTucaoCompleteIds(from.tucaoCompleteIds());
    to.setIsFinishDownload(from.isFinishDownload());
}

} // namespace

// Download comics -----------------------------------------------------------

VEXODownloadComicInfoDTO VEXODatabaseManager::copyOf(const DownloadComic& row)
{
    VEXODownloadComicInfoDTO c;
    copyComicDescription(row, c);
    // Only the serial states the download screens know are copied.
    const int serial = row.comicSerial();
    // For example, a stored serial of 2 or -1 reaches the record as 0, while 0 and 1 pass
    // unchanged.
    c.setComicSerial(serial == 0 || serial == 1 ? serial : 0);
    copyDownloadCounters(row, c);
    return c;
}

DownloadComic* VEXODatabaseManager::downloadComicRow(const QString& comicId)
{
    // Gives the first row the template yields with ID bound to comicId. Callers treat a null
    // result as no row.
    return firstRow<DownloadComic>(QStringLiteral("GetDownloadComicByComicId"), { { kId, comicId } });
}

std::optional<VEXODownloadComicInfoDTO> VEXODatabaseManager::getDownloadComicWithComic(const QString& comicId)
{
    if (const DownloadComic* row = downloadComicRow(comicId))
        return copyOf(*row);
    return std::nullopt;
}

QList<VEXODownloadComicInfoDTO> VEXODatabaseManager::getAllDownloadComic()
{
    // Sorted on createComicDate, the time addDownlaodComicWithComic stamps.
    return copiesOf(fetchRows<DownloadComic>(QStringLiteral("GetAllDownloadComic"), {},
        { { QStringLiteral("createComicDate"), true } }));
}

bool VEXODatabaseManager::addDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    // The row is in the context before anything is saved. saveOrDropInserted takes it out again
    // when the save fails, so a failed add leaves no row behind.
    DownloadComic* row = m_context->insertNewObject<DownloadComic>();
    copyComicDescription(comic, *row);
    row->setComicSerial(comic.comicSerial());
    // Stamped here rather than taken from the record, so the creation time is the moment of the
    // add.
    row->setCreateComicDate(nowInSeconds());
    // A fresh record's counters are all 0.
    copyDownloadCounters(VEXODownloadComicInfoDTO(), *row);
    return saveOrDropInserted(*m_context, { row });
}

bool VEXODatabaseManager::updateDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic)
{
    // Only the counters are written. The comic's name, cover, author, theme and serial stay as
    // they were added.
    DownloadComic* row = downloadComicRow(comic.comicId());
    if (!row)
        return false;
    copyDownloadCounters(comic, *row);
    return save();
}

bool VEXODatabaseManager::updateDownlaodComicWithCreateDate(const VEXODownloadComicInfoDTO& comic)
{
    if (!downloadComicRow(comic.comicId()))
        return false;
    return save();
}

// Download chapters ---------------------------------------------------------

VEXODownloadChapterInfoDTO VEXODatabaseManager::copyOf(const DownloadChapter& row)
{
    VEXODownloadChapterInfoDTO c;
    copyChapterDescription(row, c);
    copyChapterProgress(row, c);
    return c;
}

DownloadChapter* VEXODatabaseManager::downloadChapterRow(const QString& chapterId)
{
    // The chapter-id template takes an id list, so the single id is wrapped in a one-element list.
    return firstRow<DownloadChapter>(
        QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, QStringList { chapterId } } });
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getAllDownloadChapter()
{
    return copiesOf(fetchRows<DownloadChapter>(QStringLiteral("GetAllDownloadChapter")));
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithComicId(const QString& comicId)
{
    return copiesOf(fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByComicId"), { { kId, comicId } }));
}

QList<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithChapterIdList(
    const QStringList& chapterIds)
{
    // An empty list matches no row.
    return copiesOf(
        fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, chapterIds } }));
}

std::optional<VEXODownloadChapterInfoDTO> VEXODatabaseManager::getDownloadChapterWithChapterId(
    const QString& chapterId)
{
    if (const DownloadChapter* row = downloadChapterRow(chapterId))
        return copyOf(*row);
    return std::nullopt;
}

bool VEXODatabaseManager::addDownlaodChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    // All rows of the list go into one save. When it fails, every row of this call is dropped, so
    // the list is added all or nothing.
    QList<platform::ManagedObject*> inserted;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters) {
        DownloadChapter* row = m_context->insertNewObject<DownloadChapter>();
        copyChapterDescription(chapter, *row);
        // Nothing of it is stored yet, whatever the record says.
        row->setPageCompleteIds(QStringLiteral(""));
        row->setTucaoCompleteIds(QStringLiteral(""));
        row->setIsFinishDownload(false);
        inserted << row;
    }
    return saveOrDropInserted(*m_context, inserted);
}

bool VEXODatabaseManager::addDownlaodChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    // Goes through the list path, so a single add gets the same reset progress and the same drop
    // on failure.
    return addDownlaodChapterList({ chapter });
}

bool VEXODatabaseManager::updateDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    DownloadChapter* row = downloadChapterRow(chapter.chapterId());
    if (!row)
        return false;
    // Only the progress is written. The description stays as it was added.
    copyChapterProgress(chapter, *row);
    return save();
}

bool VEXODatabaseManager::deleteDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    // Ids of chapters that have no row simply match nothing, and are skipped without error.
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters)
        ids << chapter.chapterId();
    QList<platform::ManagedObject*> rows;
    // The fetch is skipped for an empty list, since it would match no row anyway.
    // deleteRowsAndSave still runs, with no rows.
    if (!ids.isEmpty()) {
        for (DownloadChapter* row :
            fetchRows<DownloadChapter>(QStringLiteral("GetDownloadChapterByChapterId"), { { kIdList, ids } }))
            rows << row;
    }
    return deleteRowsAndSave(rows);
}

bool VEXODatabaseManager::deleteDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    return deleteDownloadChapterList({ chapter });
}
