/*
 * Restores download rows from the comic-book folder tree at start-up, all under one store lock.
 * First it reads every chapter row; if that read fails, it stops before touching anything. Rows
 * whose chapter folder vanished from a comic folder that still exists are dropped, and their
 * comics' counters are recomputed. Then, for each comic folder, chapter folders with no row are
 * rebuilt from the comic record, the page list and the stored files, and stored in one save per
 * comic. Only after that save succeeds are the folders that could not be rebuilt deleted.
 */
#include "library/VEXODownloadRebuild.h"

#include "library/VEXODownloadCounters.h"
#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
#include "platform/DamagedFile.h"
#include "platform/ManagedObjectContext.h"
#include "state/VEXOFolderLayout.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOStoreLock.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPersistenceManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

using StoreLock = VEXOStoreLock;

// Symbolic links are excluded and names come sorted, so comics and chapters are visited in name
// order.
QStringList subfolders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

// A file that is there and not empty.
bool isStored(const QString& path)
{
    const QFileInfo info(path);
    // An empty path, a directory or a zero-byte file all count as not stored, so a page image cut
    // off at zero bytes is fetched again.
    return !path.isEmpty() && info.isFile() && info.size() > 0;
}

// The page list of a chapter folder when every id of it is usable (what the
// download tasks would accept); empty otherwise.
QList<VEXOPageInfoDTO> usablePageList(const QString& comicId, const QString& chapterId)
{
    // A missing or unreadable page list gives an empty list, and the caller treats an empty list
    // as not rebuildable.
    const QList<VEXOPageInfoDTO> pages = VEXOPersistenceManager::loadChapterInfoWithFile(
        VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId));
    QSet<QString> seen;
    for (const VEXOPageInfoDTO& page : pages) {
        const QString id = page.pageId();
        // One bad id rejects the whole list. An id that is not a usable path id, one with a comma
        // (which would split it inside the comma-joined done lists), or a repeated id would leave
        // a row the download tasks could not complete.
        if (!VEXOPersistenceManager::isValidPathId(id) || id.contains(QLatin1Char(',')) || seen.contains(id))
            return {};
        seen.insert(id);
    }
    return pages;
}

// The row of a chapter folder, or none when it cannot be rebuilt.
std::optional<VEXODownloadChapterInfoDTO> chapterRowOf(const VEXOComicInfoDTO& comic, const QString& chapterId)
{
    const QList<VEXOChapterInfoDTO> chapters = comic.chapterList();
    const auto chapter = std::find_if(chapters.begin(), chapters.end(),
        [&](const VEXOChapterInfoDTO& c) { return c.chapterId() == chapterId; });
    // The comic record has to name the chapter, because its name, index and image size come from
    // there.
    if (chapter == chapters.end())
        return std::nullopt;
    const QList<VEXOPageInfoDTO> pages = usablePageList(comic.comicId(), chapterId);
    if (pages.isEmpty())
        return std::nullopt;
    QStringList pageDone;
    QStringList tucaoDone;
    for (const VEXOPageInfoDTO& page : pages) {
        if (isStored(VEXOPersistenceManager::pageFileWithComicId(comic.comicId(), chapterId, page.pageId())))
            pageDone << page.pageId();
        if (isStored(VEXOPersistenceManager::tucaoFileWithComicId(comic.comicId(), chapterId, page.pageId())))
            tucaoDone << page.pageId();
    }
    VEXODownloadChapterInfoDTO row;
    row.setComicId(comic.comicId());
    row.setChapterId(chapterId);
    row.setChapterName(chapter->name());
    row.setChapterIndex(chapter->index());
    row.setImageSize(chapter->imageSize());
    // The page list decides completion, as it does for the download tasks.
    row.setImageCount(int(pages.size()));
    row.setPageCompleteIds(VEXODownloadProgressStore::joinIds(pageDone));
    row.setTucaoCompleteIds(VEXODownloadProgressStore::joinIds(tucaoDone));
    // A chapter counts as finished only when every page has both its image and its comment file.
    // For example, 20 pages with 20 images but 18 comment files gives an unfinished row, which is
    // shown paused.
    row.setIsFinishDownload(pageDone.size() == pages.size() && tucaoDone.size() == pages.size());
    return row;
}

// Copies only the eight counter fields and leaves the comic row's name, cover and dates as they
// are.
void setCounters(DownloadComic& row, const VEXODownloadComicInfoDTO& counters)
{
    row.setDownloadChapterCount(counters.downloadChapterCount());
    row.setDownloadPageCount(counters.downloadPageCount());
    row.setDownloadPageSize(counters.downloadPageSize());
    row.setDownloadingChapterCount(counters.downloadingChapterCount());
    row.setDownloadingPageCount(counters.downloadingPageCount());
    row.setDownloadingPageSize(counters.downloadingPageSize());
    row.setDownloadingCompletePageCount(counters.downloadingCompletePageCount());
    row.setDownloadingCompleteTucaoCount(counters.downloadingCompleteTucaoCount());
}

// Stores the rebuilt rows of one comic, with its comic row when it has none
// and its counters set from all its chapter rows, in one transaction.
bool storeComic(VEXODatabaseManager& db, const VEXOComicInfoDTO& comic,
    const QList<VEXODownloadChapterInfoDTO>& rebuilt)
{
    // The inserts stay in the context until db.save() at the end, so the chapter rows and the
    // comic row are written together or not at all.
    platform::ManagedObjectContext* context = db.managedObjectContext();
    for (const VEXODownloadChapterInfoDTO& c : rebuilt) {
        auto* row = context->insertNewObject<DownloadChapter>();
        row->setComicId(c.comicId());
        row->setChapterId(c.chapterId());
        row->setChapterName(c.chapterName());
        row->setChapterIndex(c.chapterIndex());
        row->setImageCount(c.imageCount());
        row->setImageSize(c.imageSize());
        row->setPageCompleteIds(c.pageCompleteIds());
        row->setTucaoCompleteIds(c.tucaoCompleteIds());
        row->setIsFinishDownload(c.isFinishDownload());
    }
    QList<DownloadComic*> comics;
    for (platform::ManagedObject* object : db.fetchWithTemplate(
             QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comic.comicId() } }))
        comics << static_cast<DownloadComic*>(object);
    // If the comic row is missing it is created from the comic record. Its creation date is the
    // current time cut to whole seconds.
    DownloadComic* comicRow = comics.isEmpty() ? nullptr : comics.first();
    if (!comicRow) {
        comicRow = context->insertNewObject<DownloadComic>();
        comicRow->setComicId(comic.comicId());
        comicRow->setComicName(comic.name());
        comicRow->setCoverUrl(comic.coverUrl());
        comicRow->setAuthorName(comic.authorName());
        comicRow->setTheme(comic.theme());
        comicRow->setComicSerial(comic.serialStatus());
        comicRow->setCreateComicDate(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
    }
    // The rows just inserted are not fetched before the save: count them in.
    QList<VEXODownloadChapterInfoDTO> all = db.getDownloadChapterWithComicId(comic.comicId());
    QSet<QString> counted;
    for (const VEXODownloadChapterInfoDTO& c : all)
        counted.insert(c.chapterId());
    for (const VEXODownloadChapterInfoDTO& c : rebuilt) {
        if (!counted.contains(c.chapterId()))
            all << c;
    }
    // The counters start from an empty comic DTO, so they come only from the merged list. Rebuilt
    // chapters whose id is already among the fetched rows are not counted twice.
    setCounters(*comicRow, VEXODownloadCounters::fromChapters({}, all));
    return db.save();
}

// A chapter row that counts stored pages or comments, in a comic folder
// that is there, while the chapter's own folder is not: its files were
// deleted and the app stopped before the row went (a delete on a full disk
// removes the files first, to make room for the store). Shown as it is, it
// would offer pages that are gone; it goes, and its comic's counters follow.
void dropRowsOfDeletedFolders(VEXODatabaseManager& db, const QList<platform::ManagedObject*>& rows)
{
    QList<platform::ManagedObject*> going;
    QSet<QString> goingIds;
    QSet<QString> comicIds;
    for (platform::ManagedObject* object : rows) {
        const auto* row = static_cast<const DownloadChapter*>(object);
        // A row that never stored anything loses nothing when its folder is missing, so only rows
        // with a finish or a done id are considered.
        const bool storedSomething = row->isFinishDownload() || !row->pageCompleteIds().isEmpty()
            || !row->tucaoCompleteIds().isEmpty();
        const QString comicFolder = VEXOPersistenceManager::comicDirWithComicId(row->comicId());
        const QString chapterFolder = VEXOPersistenceManager::chapterDirWithComicId(row->comicId(), row->chapterId());
        // A missing comic folder (or an unresolvable path) leaves the row alone. Only a chapter
        // folder missing inside an existing comic folder marks a deletion that stopped partway.
        if (!storedSomething || comicFolder.isEmpty() || chapterFolder.isEmpty() || !QFileInfo(comicFolder).isDir()
            || QFileInfo::exists(chapterFolder))
            continue;
        going << object;
        goingIds.insert(row->chapterId());
        comicIds.insert(row->comicId());
    }
    if (going.isEmpty())
        return;
    // The counters are set on each comic row before the delete, from its chapter rows minus the
    // ones going, so they are saved in the same deleteRowsAndSave.
    for (const QString& comicId : std::as_const(comicIds)) {
        const QList<platform::ManagedObject*> comics = db.fetchWithTemplate(
            QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comicId } });
        if (comics.isEmpty())
            continue;
        QList<VEXODownloadChapterInfoDTO> staying;
        for (const VEXODownloadChapterInfoDTO& c : db.getDownloadChapterWithComicId(comicId)) {
            if (!goingIds.contains(c.chapterId()))
                staying << c;
        }
        setCounters(*static_cast<DownloadComic*>(comics.first()), VEXODownloadCounters::fromChapters({}, staying));
    }
    // If the save is refused, each touched comic row is passed to faultWithObject and the rows
    // stay. Since the rows remain in the store, the next start finds them again.
    if (!db.deleteRowsAndSave(going)) {
        for (const QString& comicId : std::as_const(comicIds)) {
            for (platform::ManagedObject* comic : db.fetchWithTemplate(
                     QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comicId } }))
                db.faultWithObject(comic);
        }
        qWarning() << "download rows: the store refused to drop the rows of deleted chapter folders";
        return;
    }
    qWarning() << "download rows:" << going.size() << "chapters whose folders were deleted lost their rows too";
}

} // namespace

VEXODownloadRebuild::Result VEXODownloadRebuild::rebuildRowsFromDisk(VEXODatabaseManager& db)
{
    Result result;
    // With no comic-book folder there is nothing to rebuild or remove, and an all-zero result is
    // returned.
    const QString book = VEXOFolderLayout::comicBookDirectory();
    if (book.isEmpty() || !QFileInfo(book).isDir())
        return result;
    // The lock is held until the function returns, covering the read, the drops, the inserts and
    // the folder deletions.
    StoreLock lock;
    // Rows that cannot be read (a store that did not open, on a full disk
    // say) are not rows lost: nothing is rebuilt and no folder goes.
    bool read = false;
    platform::ManagedObjectContext* context = db.managedObjectContext();
    // A context that is not open skips the fetch and leaves read false, which takes the same path
    // as a failed fetch.
    const QList<platform::ManagedObject*> rows = context->isOpen()
        ? context->executeFetchRequest(VEXODatabaseManager::managedObjectModel().fetchRequestFromTemplate(
                                           QStringLiteral("GetAllDownloadChapter"), {}),
              &read)
        : QList<platform::ManagedObject*>();
    if (!read) {
        qWarning() << "download rows: the store cannot be read; the chapter folders are left as they are";
        return result;
    }
    // `rows` still holds the dropped rows, so their keys go into `listed` below. This is harmless
    // because their folders are gone and never appear among the subfolders.
    dropRowsOfDeletedFolders(db, rows);
    QSet<QString> listed;
    for (const platform::ManagedObject* object : rows) {
        const auto* row = static_cast<const DownloadChapter*>(object);
        // Keys are "comicId/chapterId", so the same chapter id under two comics is tracked
        // separately.
        listed.insert(row->comicId() + QLatin1Char('/') + row->chapterId());
    }

    for (const QString& comicId : subfolders(book)) {
        // Folders whose names are not usable ids are skipped, both here and for chapters, and are
        // never deleted.
        if (!VEXOPersistenceManager::isValidPathId(comicId))
            continue;
        const QString comicFolder = VEXOPersistenceManager::comicDirWithComicId(comicId);
        QStringList unlisted;
        for (const QString& chapterId : subfolders(comicFolder)) {
            if (VEXOPersistenceManager::isValidPathId(chapterId)
                && !listed.contains(comicId + QLatin1Char('/') + chapterId))
                unlisted << chapterId;
        }
        // A comic whose chapter folders all have rows needs no record read.
        if (unlisted.isEmpty())
            continue;
        std::optional<VEXOComicInfoDTO> comic = VEXOPersistenceManager::loadComicInfoWithFile(
            VEXOPersistenceManager::comicInfoFileWithComicId(comicId));
        if (comic)
            comic->setComicId(comicId); // the folder is the comic's
        QList<VEXODownloadChapterInfoDTO> rebuilt;
        QStringList lost;
        for (const QString& chapterId : std::as_const(unlisted)) {
            // Without a readable comic record, every unlisted chapter of that comic is lost and
            // its folder is removed.
            const std::optional<VEXODownloadChapterInfoDTO> row = comic ? chapterRowOf(*comic, chapterId) : std::nullopt;
            if (row)
                rebuilt << *row;
            else
                lost << chapterId;
        }
        if (!rebuilt.isEmpty()) {
            if (storeComic(db, *comic, rebuilt)) {
                result.rebuilt += int(rebuilt.size());
            } else {
                // Nothing is removed while the store cannot take the rows:
                // the next start tries again.
                qWarning() << "download rows: the store refused the rebuilt rows of a comic; its folders stay";
                // Skipping ahead also keeps the lost folders of this comic, so nothing is deleted
                // on a store that could not record the rebuilt rows.
                continue;
            }
        }
        for (const QString& chapterId : std::as_const(lost)) {
            // Lost folders are removed even when nothing was rebuilt for the comic. Only
            // successful deletions are counted.
            if (VEXOFolderLayout::deleteDir(VEXOPersistenceManager::chapterDirWithComicId(comicId, chapterId)))
                ++result.removed;
        }
    }
    if (result.rebuilt > 0 || result.removed > 0) {
        qWarning().noquote() << QStringLiteral("download rows: %1 downloaded chapters without a row were listed again"
                                               " from their files; %2 that could not be were removed")
                                    .arg(result.rebuilt)
                                    .arg(result.removed);
        // Records a local data loss under "download records" whenever anything was rebuilt or
        // removed.
        platform::LocalDataLosses::shared().note(QStringLiteral("download records"));
    }
    return result;
}
