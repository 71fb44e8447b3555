#pragma once

#include "platform/ObjectStoreModel.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <mutex>

namespace platform {

// The one store coordinator of the process. It prepares each store file once
// (opens it, moves a damaged file aside, runs the schema migrations), opens
// the per-thread connections of the contexts, and is the store lock: one
// recursive mutex that callers hold around a read-modify-write of rows and
// that every save takes while it writes.
//
// Lock order: this lock first, then an SQLite transaction. Nothing that holds
// it may wait for the main thread, nor for a disk sync: the main thread's
// saves take it and the store's write lock, and never wait for the disk.
class PersistentStoreCoordinator {
public:
    static PersistentStoreCoordinator* shared();

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

    // Prepares the store file at `path` for `model` unless done before in
    // this process. A file that SQLite reports as not a database or as
    // malformed is renamed to path + ".broken-" + time (with its "-wal" and
    // "-shm" companions) and a fresh store is made in its place, into which
    // every row that still reads from the damaged file is copied
    // (salvageStoreRows); the event and the number of rows saved are
    // logged. A folder in place of the store, its log or its index goes
    // aside first, and a damaged log is copied aside
    // (setAsideWhatCannotOpen). On a full disk (DiskFullNotes) a store that
    // does not read is left as it is, and the full disk is noted; one that
    // reads is used by this process alone for the rest of the run (see
    // openConnection). Returns false when the store cannot be used.
    bool addPersistentStore(const ManagedObjectModel& model, const QString& path);

    // Opens a new connection to the prepared store on the calling thread,
    // which alone may use it and must close it (closeConnection). The
    // connection runs in WAL mode with a busy time-out; its saves never sync
    // (the worker's checkpoints do, holding no lock a save takes).
    // When the store was prepared on a full disk, every connection of the
    // run keeps the log's index in this process's memory instead of in the
    // "-shm" file beside the store, which SQLite must otherwise grow before
    // it reads a single row: the store then reads, and saves what the room
    // left allows, instead of looking empty. Other processes cannot use the
    // store meanwhile (the app runs once).
    QSqlDatabase openConnection(const ManagedObjectModel& model, const QString& path);
    // Closes a connection of openConnection. Once the application object is
    // gone (the app quits: nothing serves the window any more), the close's
    // checkpoint, which syncs the log and the store file before it drops
    // the log, runs on a thread of its own that the caller waits for.
    static void closeConnection(QSqlDatabase& db);

    // The open connection `db` leaves the log as it is when it closes,
    // instead of checkpointing it (with syncs) when it is the last one open.
    static void keepLogAtClose(const QSqlDatabase& db);

    // How long a connection waits for another writer before a statement fails.
    static constexpr int busyTimeoutMs = 5000;

    // Checkpoints the log of the store at `path` on a worker thread once it
    // holds more than checkpointLogBytes, and begins the log anew there.
    // Every connection leaves its checkpoints to this, so that no save
    // waits for a checkpoint's syncs (nor the main thread's saves for a
    // worker's save that holds the store lock).
    void checkpointSoon(const QString& path);
    static constexpr qint64 checkpointLogBytes = 4 * 1024 * 1024;

private:
    // The worker's checkpoint of the store `file`. `beginLogAnew`: a save
    // of nothing follows, which begins the log anew when every page of it
    // is in the store, and the worker's connection checkpoints at its close
    // when it is the last one. Without it the checkpoint alone runs (what
    // the main thread saved without a sync at start reaches the disk), and
    // the connection closes without one: no lock of the close's checkpoint
    // holds up a connection of the main thread opened meanwhile.
    void checkpointOnWorker(const QString& file, bool beginLogAnew);

    PersistentStoreCoordinator() = default;

    enum class Outcome { Ok, Damaged, Failed };
    // `foundVersion`: the schema version the file had before any migration
    // (0 for a new or emptied file).
    // `savedWithoutSync`: set when the main thread changed the file without
    // a sync (a schema migration), which a worker's checkpoint must sync.
    Outcome prepareFile(const ManagedObjectModel& model, const QString& path, int* foundVersion = nullptr,
        bool* savedWithoutSync = nullptr);
    // Names the store file for a connection, through the process-only
    // variant of SQLite's file access when `path` is in m_processOnly.
    void nameStoreFile(QSqlDatabase& db, const QString& path, const QString& moreOptions = {}) const;
    // Before the store is opened: a folder in place of the store file goes
    // aside (with the store's log and index), a folder in place of the log
    // or index goes aside, a damaged log is copied aside; each is noted as a
    // loss for the user (LocalDataLosses).
    void setAsideWhatCannotOpen(const QString& path);
    // The path the damaged file went to; empty when it could not be moved.
    static QString moveAside(const QString& path);


    // The standard library's, not Qt's: Qt's recursive mutex locks inside
    // Qt, out of ThreadSanitizer's sight, and everything it guards would
    // look to the sanitizer as unguarded.
    std::recursive_mutex m_mutex;
    QSet<QString> m_prepared;
    // Stores prepared on a full disk: used by this process alone.
    QSet<QString> m_processOnly;
    // The stores whose checkpoint is under way.
    QSet<QString> m_checkpointing;
};

} // namespace platform
