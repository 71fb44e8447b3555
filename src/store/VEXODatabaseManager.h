#pragma once

#include "model/Bookmark.h"
#include "model/Bookshelf.h"
#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
#include "model/ReadHistory.h"
#include "model/RecentReadInfo.h"
#include "model/VEXOBookShelf.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXODownloadComicInfoDTO.h"
#include "platform/ManagedObjectContext.h"
#include "platform/ObjectStoreModel.h"
#include "platform/PersistentStoreCoordinator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The local library in the object store: shelf, bookmarks, recent reads, the
// last reading position per comic, and the download state of comics and
// chapters.
//
// One manager per thread: it opens its own context (and SQLite connection)
// on the thread that makes it, and must be used and destroyed there. The
// file store's main manager serves the screens on the main thread; each
// download task makes its own. Saves of other threads' managers reach the
// main manager's rows through StoreChangeAnnouncer on the main thread.
//
// The store lock: callers hold persistentStoreCoordinator()->lock() ...
// unlock() (recursive) around each read-modify-write of download rows.
//
// Operations that end with a save return its result: false when the save
// failed (logged; the changes stay pending in the context) or, for updates,
// when there was no row to change.
class VEXODatabaseManager {
public:
    // A manager on the app's store file (VEXOPersistenceManager::dbFile()),
    // for a worker thread; the screens use the file store's main manager.
    VEXODatabaseManager();
    explicit VEXODatabaseManager(const QString& databasePath);
    ~VEXODatabaseManager();
    VEXODatabaseManager(const VEXODatabaseManager&) = delete;
    VEXODatabaseManager& operator=(const VEXODatabaseManager&) = delete;

    // Prepares the store file (fresh schema, migrations, a damaged file moved
    // aside). Start-up calls initializeDB() on the app's store file before
    // any other use of the store; a manager made first does it as well.
    static bool initializeDB();
    static bool initializeDB(const QString& databasePath);
    static const platform::ManagedObjectModel& managedObjectModel();
    // The one coordinator of the process; also the store lock.
    static platform::PersistentStoreCoordinator* persistentStoreCoordinator();

    platform::ManagedObjectContext* managedObjectContext() const { return m_context.get(); }
    bool save();
    // Drops the row's unsaved changes; it is read again from the store.
    void faultWithObject(platform::ManagedObject* row);

    // Read history ------------------------------------------------------
    // The add and the update are false when they could not be saved: an
    // added row is dropped again, an updated one reads its stored values.
    ReadHistory* getReadHistoryWithComic(const QString& comicId);
    template <typename Comic, typename Chapter, typename Page>
    bool addReadHistoryWithComic(const Comic& comic, const Chapter& chapter, const Page& page)
    {
        return insertReadHistory(comic.comicId(), chapter.chapterId(), page.pageId());
    }
    template <typename Chapter, typename Page>
    bool updateReadHistory(ReadHistory* row, const Chapter& chapter, const Page& page)
    {
        return changeReadHistory(row, chapter.chapterId(), page.pageId());
    }

    // Bookshelf ---------------------------------------------------------
    // All rows, newest updateTime first.
    QList<Bookshelf*> getAllBookshelf();
    QList<Bookshelf*> getBookshelfWithComicIdList(const QStringList& comicIds);
    Bookshelf* getBookshelfWithComicId(const QString& comicId);
    // False when the rows could not be saved; they are then not kept in the
    // context either (so do the other add operations).
    bool addBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries);
    // Each entry updates the first row of its comic id; entries without a
    // row are skipped. False when the rows could not be saved; they then
    // keep their stored values.
    bool updateBookshelfWithBookshelfList(const QList<VEXOBookShelf>& entries);
    // Deletes the row of the record's comic id (anything with comicId()).
    template <typename Record>
    bool deleteBookshelf(const Record& record)
    {
        return deleteBookshelfOfComic(record.comicId());
    }

    // Bookmarks ---------------------------------------------------------
    // All rows, newest addBookmarkTime first.
    QList<Bookmark*> getBookmark();
    QList<Bookmark*> getBookmarkWithComic(const QString& comicId);
    // The comic record gives comicId, name and coverUrl, the chapter record
    // chapterId, name and index, the page record pageId and index. None
    // when the bookmark could not be saved.
    template <typename Comic, typename Chapter, typename Page>
    Bookmark* addBookmarkWithComic(const Comic& comic, const Chapter& chapter, const Page& page)
    {
        return insertBookmark(placeOf(comic, chapter, page));
    }
    // Deletes the row and saves; when the save fails the row stays, as the
    // next start would read it (no later save removes it after all).
    bool deleteBookmark(Bookmark* row);

    // Recent reads ------------------------------------------------------
    // All rows, newest readTime first. The add is none and the update false
    // when they could not be saved, with the row as the read history's.
    QList<RecentReadInfo*> getRecentReadInfo();
    RecentReadInfo* getRecentReadInfoWithComic(const QString& comicId);
    template <typename Comic, typename Chapter, typename Page>
    RecentReadInfo* addRecentReadInfoWithComic(const Comic& comic, const Chapter& chapter, const Page& page)
    {
        return insertRecentReadInfo(placeOf(comic, chapter, page));
    }
    template <typename Chapter, typename Page>
    bool updateRecentReadInfo(RecentReadInfo* row, const Chapter& chapter, const Page& page)
    {
        return changeRecentReadInfo(row, chapterPlaceOf(chapter, page));
    }
    // As deleteBookmark.
    bool deleteRecentReadInfo(RecentReadInfo* row);

    // Download comics (copies, never rows) -----------------------------
    std::optional<VEXODownloadComicInfoDTO> getDownloadComicWithComic(const QString& comicId);
    // Oldest createComicDate first.
    QList<VEXODownloadComicInfoDTO> getAllDownloadComic();
    bool addDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic);
    // Copies the eight counters into the comic's row.
    bool updateDownlaodComicWithComic(const VEXODownloadComicInfoDTO& comic);
    // Saves when the comic has a row; the row keeps its creation date, so a
    // comic queued again keeps its place in the download list.
    bool updateDownlaodComicWithCreateDate(const VEXODownloadComicInfoDTO& comic);

    // Download chapters (copies, never rows) ---------------------------
    QList<VEXODownloadChapterInfoDTO> getAllDownloadChapter();
    QList<VEXODownloadChapterInfoDTO> getDownloadChapterWithComicId(const QString& comicId);
    QList<VEXODownloadChapterInfoDTO> getDownloadChapterWithChapterIdList(const QStringList& chapterIds);
    std::optional<VEXODownloadChapterInfoDTO> getDownloadChapterWithChapterId(const QString& chapterId);
    bool addDownlaodChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters);
    bool addDownlaodChapter(const VEXODownloadChapterInfoDTO& chapter);
    // Copies pageCompleteIds, tucaoCompleteIds and isFinishDownload into the
    // chapter's row.
    bool updateDownloadChapter(const VEXODownloadChapterInfoDTO& chapter);
    bool deleteDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters);
    bool deleteDownloadChapter(const VEXODownloadChapterInfoDTO& chapter);

    // Deletes the rows and saves. When the save fails the deletions are
    // taken back: the rows stay, as the next start would read them, and no
    // later save (of anything else) removes them after all.
    bool deleteRowsAndSave(const QList<platform::ManagedObject*>& rows);

    // The rows of a named fetch template with its variables ("ID": a text,
    // "ID_LIST": a QStringList), sorted as given.
    QList<platform::ManagedObject*> fetchWithTemplate(const QString& templateName,
        const QVariantMap& variables = {}, const QList<platform::SortDescriptor>& sort = {});

private:
    struct PagePlace {
        QString comicId;
        QString comicName;
        QString coverUrl;
        QString chapterId;
        QString chapterName;
        int chapterIndex = 0;
        QString pageId;
        int pageIndex = 0;
    };
    // The chapter record gives chapterId, name and index, the page record
    // pageId and index; the comic record adds comicId, name and coverUrl.
    template <typename Chapter, typename Page>
    static PagePlace chapterPlaceOf(const Chapter& chapter, const Page& page)
    {
        PagePlace place;
        place.chapterId = chapter.chapterId();
        place.chapterName = chapter.name();
        place.chapterIndex = chapter.index();
        place.pageId = page.pageId();
        place.pageIndex = page.index();
        return place;
    }
    template <typename Comic, typename Chapter, typename Page>
    static PagePlace placeOf(const Comic& comic, const Chapter& chapter, const Page& page)
    {
        PagePlace place = chapterPlaceOf(chapter, page);
        place.comicId = comic.comicId();
        place.comicName = comic.name();
        place.coverUrl = comic.coverUrl();
        return place;
    }

    template <typename Row>
    QList<Row*> fetchRows(const QString& templateName, const QVariantMap& variables = {},
        const QList<platform::SortDescriptor>& sort = {})
    {
        QList<Row*> rows;
        for (platform::ManagedObject* object : fetchWithTemplate(templateName, variables, sort))
            rows.append(static_cast<Row*>(object));
        return rows;
    }
    // The first row of a template's fetch, or none.
    template <typename Row>
    Row* firstRow(const QString& templateName, const QVariantMap& variables)
    {
        const QList<Row*> rows = fetchRows<Row>(templateName, variables);
        return rows.isEmpty() ? nullptr : rows.first();
    }

    bool insertReadHistory(const QString& comicId, const QString& chapterId, const QString& pageId);
    bool changeReadHistory(ReadHistory* row, const QString& chapterId, const QString& pageId);
    bool saveOrForgetChanges(platform::ManagedObject* row);
    bool deleteBookshelfOfComic(const QString& comicId);
    Bookmark* insertBookmark(const PagePlace& place);
    RecentReadInfo* insertRecentReadInfo(const PagePlace& place);
    bool changeRecentReadInfo(RecentReadInfo* row, const PagePlace& place);
    // Inserts a row of the place's comic, chapter and page; the caller adds
    // the entity's cover and time.
    template <typename Row>
    Row* insertPlace(const PagePlace& place);
    static void setChapterPlace(PagePlaceRow& row, const PagePlace& place);
    DownloadComic* downloadComicRow(const QString& comicId);
    DownloadChapter* downloadChapterRow(const QString& chapterId);

    static VEXODownloadComicInfoDTO copyOf(const DownloadComic& row);
    static VEXODownloadChapterInfoDTO copyOf(const DownloadChapter& row);
    template <typename Row>
    static auto copiesOf(const QList<Row*>& rows)
    {
        QList<decltype(copyOf(*rows.first()))> copies;
        copies.reserve(rows.size());
        for (const Row* row : rows)
            copies.append(copyOf(*row));
        return copies;
    }

    std::unique_ptr<platform::ManagedObjectContext> m_context;
};
