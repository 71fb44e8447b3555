#pragma once

#include "model/VEXOBookShelf.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;
class VEXODatabaseManager;
class VEXOAppGlobalData;
class VEXOPersistenceManager;

// Name of the notification the shelf manager posts (object: the manager, no
// user info) after each change that can alter the number of updated comics;
// receivers count the entries with isHasUpdate themselves.
inline constexpr char kBookshelfLatestCountChangeNotification[] = "BookshelfLatestCountChangeNotification";

// The reader's bookshelf in memory, kept in step with the Bookshelf rows of
// the main database manager, and the daily check for new chapters of the
// shelf's comics.
//
// The list starts as the stored rows (newest updateTime first); entries
// added later are appended in the order added. A comic may occur twice: the
// manager does not look for repeats and does not enforce the capacity;
// callers look a comic up first and test the count themselves.
//
// Main thread only, apart from the worker half of the update check, which
// reads nothing but its own snapshot.
class VEXOBookShelfManager : public QObject {
    Q_OBJECT
public:
    // More than this many seconds after the last completed check, the next
    // start checks again.
    static constexpr qint64 kUpdateCheckIntervalSecs = 86400;

    // Works on the file store's main database manager (not owned; it must
    // outlive the manager) and loads the shelf (getAllBookshelfFromDB).
    explicit VEXOBookShelfManager(VEXOPersistenceManager& fileStore, QObject* parent = nullptr);
    // Waits for a running update check to end (its answer is then dropped).
    ~VEXOBookShelfManager() override;

    // Appends one entry per stored row, newest updateTime first, then posts
    // the notification (also for an empty store).
    void getAllBookshelfFromDB();

    // The list itself; only the manager changes it.
    const QList<VEXOBookShelf>& getAllBookshelf() const { return m_bookshelfListArray; }
    // A copy of the first entry of that comic, none when it is not on the
    // shelf. Change the copy and hand it to updateBookshelf().
    std::optional<VEXOBookShelf> getBookshelfWithComicId(const QString& comicId) const;

    // Appends the entries, inserts their rows and posts the notification
    // (also for an empty list). False when the rows could not be saved; the
    // list keeps the entries either way.
    bool addBookshelf(const VEXOBookShelf& entry);
    bool addBookshelfList(const QList<VEXOBookShelf>& entries);

    // Each given entry replaces all fields of the first list entry of its
    // comic (entries of comics not on the shelf are skipped); the rows are
    // updated the same way; then the notification is posted. False when
    // the rows could not be saved: the list and the rows then keep the
    // entries as stored, and nothing is posted.
    bool updateBookshelf(const VEXOBookShelf& entry);
    bool updateBookshelfList(const QList<VEXOBookShelf>& entries);

    // Removes the first entry of the record's comic (anything with
    // comicId()) and its row. Nothing happens when the comic is not on the
    // shelf. The notification is posted only when the removed entry carried
    // the update mark, since only then does the count change. False when
    // the row could not be removed: the entry then stays on the shelf.
    template <typename Record>
    bool deleteBookshelf(const Record& record)
    {
        return deleteBookshelfOfComic(record.comicId());
    }

    // Posts the notification.
    void calculateLatestCount();

    // Daily update check --------------------------------------------------

    // What the check sends, taken from the list on the main thread: the
    // comic ids in list order and their updateTime as whole seconds since
    // 1970 in decimal (an entry without a time gives "0").
    struct UpdateCheckSnapshot {
        QStringList comicIds;
        QStringList updateTimes;
    };
    UpdateCheckSnapshot updateCheckSnapshot() const;

    // Whether a check is due at `now` after the last completed one: strictly
    // more than a day since, or no time at all. A last check in the future
    // (the clock was set back) is not due.
    static bool isUpdateCheckDue(const QDateTime& lastCheck, const QDateTime& now);

    // Starts the update check on a new background thread, at most once per
    // run. The snapshot is taken here, on the main thread, and the request
    // goes out with `commonItems` (taken on the main thread too: the worker
    // reads no shared state). The worker first probes the application
    // server (so the main thread never waits for the probe); without a
    // network it ends there. Otherwise it runs VEXOCheckComicUpdateService
    // blocking; a reply's "data" list (none when it is not a list) comes
    // back to updateBookshelfToDBFromServer() on the main thread. In every
    // case updateCheckFinished() is emitted on the main thread at the end.
    // False when a check was already started in this run.
    bool syncBookshelfFromServer(const VEXOHttpBaseWebService::CommonItems& commonItems);

    // Makes the one shelf manager over the file store's main database
    // manager (the file store must outlive it) and hands it to `data`, which
    // owns it from then on. A check that gets a reply stores its time in the
    // app status and saves it; then the daily check starts when it is due.
    static VEXOBookShelfManager& installInto(VEXOAppGlobalData& data, VEXOPersistenceManager& fileStore);
    // Starts the update check of `data`'s shelf when strictly more than a day
    // has passed at `now` since the app status's bookshelfUpdateTime (or it
    // has none), at most once per run; the network is probed on the worker.
    // No network or a failed transfer leaves the time, so the next start
    // tries again. True when the check was started.
    static bool startDailyShelfCheck(VEXOAppGlobalData& data, const QDateTime& now);
    bool hasStartedUpdateCheck() const { return m_updateCheckStarted; }
    bool isUpdateCheckRunning() const { return m_updateCheckRunning; }

    // The main-thread half of the check: each item names a comic
    // ("comic_id"); the first shelf entry of that comic takes the item's
    // name, cover, last update time and latest chapter and gets the update
    // mark. Items of comics not on the shelf are skipped. When an entry
    // changed, the changes go through updateBookshelfList().
    void updateBookshelfToDBFromServer(const QJsonArray& items);

signals:
    // The update check has ended. `replyArrived` is false when there was no
    // network or the transfer failed: nothing changed and the check is still
    // due. True when a reply came, whatever it held: the time of the check
    // is then to be renewed.
    void updateCheckFinished(bool replyArrived);

private:
    struct WorkerLink;

    bool deleteBookshelfOfComic(const QString& comicId);
    void postLatestCountChange();
    int indexOfComic(const QString& comicId) const;
    void finishUpdateCheck(bool replyArrived, const QJsonArray& items);

    VEXODatabaseManager& m_databaseManager;
    QList<VEXOBookShelf> m_bookshelfListArray;

    bool m_updateCheckStarted = false;
    bool m_updateCheckRunning = false;
    std::shared_ptr<WorkerLink> m_workerLink;
    std::unique_ptr<QThread> m_worker;
};
