#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class VEXODatabaseManager;

// The download tasks' changes to the download rows: a chapter's done-id
// lists and finished flag and its comic's eight counters, each change in one
// store transaction under the store lock, with the counters changed by
// arithmetic in SQL (a task never writes back a value it read earlier, so
// the screens' own changes to the same rows are never lost).
//
// The done-id lists are sets kept as comma-joined texts: an id already there
// is not added again. A chapter is complete when every id of its page list
// is in both lists; the task whose item completes it marks the row finished
// and moves the chapter from the comic's unfinished counters to its finished
// ones: 1 chapter, the row's pages and kilobytes, and the stored items the
// chapter had added to the two completed-item counters.
//
// Used by the download tasks on their worker threads, each with the
// database manager of its own thread.
namespace VEXODownloadProgressStore {

enum class ItemKind { Page, Tucao };

enum class Outcome {
    NoRow,           // the chapter has no download row; nothing changed
    Failed,          // the store refused; nothing changed (logged)
    Stale,           // the caller's check under the lock said no; nothing changed
    Recorded,        // the item was added, the chapter is not complete yet
    AlreadyRecorded, // the item was there before, the chapter is not complete
    Completed,       // this call made the chapter complete and finished it
    AlreadyFinished, // the row was finished before; nothing changed
};

struct ChapterProgress {
    Outcome outcome = Outcome::NoRow;
    QSet<QString> pageDone;  // ids of stored page images
    QSet<QString> tucaoDone; // ids of stored page-comment lists
};

// Asked under the store lock just before a change; false turns the call
// into Outcome::Stale (a task whose chapter was stopped meanwhile).
using StillWanted = std::function<bool()>;

// The page-list task's step, once it has the chapter's page list (ids
// already checked: not empty, unique, safe as file names). Fits the row to
// the list: `imageCount` becomes the list's length (the comic's unfinished
// page counter moves by the difference) and done ids that are not in the
// list or repeated are dropped (the completed-item counters move with
// them). A chapter that turns out complete is finished here (Completed),
// unless `mayFinish` is false: then it is left unfinished (Recorded, with
// full done sets), for the caller to make its files durable first and
// finish it with recordItems.
// Answers the done sets the tasks still have to fill.
ChapterProgress adoptPageList(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QStringList& pageIds, const StillWanted& stillWanted = {}, bool mayFinish = true);

// The page task's and the page-comment task's step after their file is
// written: adds `pageId` to the kind's done list, or, when that completes
// the chapter, finishes it. Otherwise adds 1 to the comic's completed-item
// counter of the kind.
Outcome recordItem(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QString& pageId, ItemKind kind, const QStringList& pageIds, const StillWanted& stillWanted = {});

// One stored item of a chapter: the page whose image or comment list is on
// disk.
struct Item {
    QString pageId;
    ItemKind kind = ItemKind::Page;
};

// recordItem for several items in one transaction: every item not there yet
// is added to its kind's done list and counted once; when the items complete
// the chapter it is finished instead, unless `mayFinish` is false: then the
// items are only added. An empty `items` finishes a chapter whose row
// already lists everything. A chapter finished with an `unsyncedMark` (not
// 0) is marked with it, in the same transaction, as finished before its
// files were known to be on the disk (markSynced takes that mark away once
// they are): the store's saves reach the disk in their order, so after a
// crash a finished row whose files may be cut always carries a mark.
// AlreadyRecorded when every item was there before and nothing finished
// (nothing is written then).
Outcome recordItems(VEXODatabaseManager& db, const QString& comicId, const QString& chapterId,
    const QList<Item>& items, const QStringList& pageIds, const StillWanted& stillWanted = {},
    bool mayFinish = true, qint64 unsyncedMark = 0);

// A mark for a chapter about to be finished before its files are synced,
// unlike any other (the chapter may be deleted, downloaded and finished
// again before an older sync of its folder returns).
qint64 newUnsyncedMark();

// The chapter's files are on the disk: the mark it was finished with goes
// (a later finish's mark stays). False when the store refused.
bool markSynced(VEXODatabaseManager& db, const QString& chapterId, qint64 unsyncedMark);

// A finished chapter still marked as finished before its files were known
// to be on the disk: the last run ended before their syncs did.
struct UnsyncedChapter {
    QString comicId;
    QString chapterId;
    qint64 mark = 0;
    QStringList pageIds;  // its done page images
    QStringList tucaoIds; // its done comment lists
};
// The chapters marked so. The marks of chapters without a finished row are
// taken away.
QList<UnsyncedChapter> unsyncedChapters(VEXODatabaseManager& db);

// Helpers for the comma-joined id lists.
QStringList splitIds(const QString& joined);
QString joinIds(const QStringList& ids);

} // namespace VEXODownloadProgressStore
