#include "platform/PersistentStoreCoordinator.h"

#include "platform/DamagedFile.h"
#include "platform/DiskFullNotes.h"
#include "platform/MainThread.h"
#include "platform/StoreJournal.h"
#include "platform/StoreSalvage.h"
#include "platform/WholeFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>
#include <sqlite3.h>


namespace platform {

namespace {

std::atomic<quint64> s_connectionCounter { 0 };

QString nextConnectionName(const char* kind)
{
    return QStringLiteral("inkfox-store-%1-%2").arg(QLatin1String(kind)).arg(++s_connectionCounter);
}

// SQLite's result codes for a file that is not a database or is malformed.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool isDamage(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("not a database"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("malformed"), Qt::CaseInsensitive);
}

// `syncs` false: the connection syncs nothing at all, from its first
// statement on (a store being made, which holds nothing yet).
bool applyConnectionPragmas(QSqlDatabase& db, QSqlError* error, bool syncs = true)
{
    QSqlQuery q(db);
    QStringList statements { QStringLiteral("PRAGMA busy_timeout = %1").arg(PersistentStoreCoordinator::busyTimeoutMs) };
    // Before the log is set up: making the store's first page syncs otherwise.
    if (!syncs)
        statements << QStringLiteral("PRAGMA synchronous = OFF");
    statements << QStringLiteral("PRAGMA journal_mode = WAL");
    if (syncs)
        statements << QStringLiteral("PRAGMA synchronous = NORMAL");
    for (const QString& statement : statements) {
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError();
            return false;
        }
        q.finish();
    }
    return true;
}

// Puts what is written to the file at `path` on the disk.
void syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fdatasync(file.handle()) != 0)
        qWarning() << "object store: could not sync" << path;
}

// Opens the store named `storeName` (a path, or the URI of a store used by
// this process alone) on a thread of its own and closes it there, and
// waits for that: when it is the last connection, SQLite checkpoints the
// log with its syncs and drops it, as the next start expects. The app has
// quit (no application object is left to load Qt's driver): SQLite is
// called directly, through the library that driver loaded.
void closeOnWorker(const QString& storeName)
{
    using Open = int (*)(const char*, sqlite3**, int, const char*);
    using Exec = int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    using BusyTimeout = int (*)(sqlite3*, int);
    using Close = int (*)(sqlite3*);
    void* library = ::dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    const auto find = [library](const char* name) { return library ? ::dlsym(library, name) : nullptr; };
    const auto open = reinterpret_cast<Open>(find("sqlite3_open_v2"));
    const auto exec = reinterpret_cast<Exec>(find("sqlite3_exec"));
    const auto busyTimeout = reinterpret_cast<BusyTimeout>(find("sqlite3_busy_timeout"));
    const auto close = reinterpret_cast<Close>(find("sqlite3_close"));
    if (!open || !exec || !busyTimeout || !close) {
        qWarning() << "object store: the log could not be checkpointed at quit";
        if (library)
            ::dlclose(library);
        return;
    }
    const QByteArray file = storeName.toUtf8();
    std::thread closing([&] {
        sqlite3* handle = nullptr;
        // Read-write, never made anew: a store gone meanwhile stays gone.
        if (open(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            busyTimeout(handle, PersistentStoreCoordinator::busyTimeoutMs);
            // Reading the log's state opens the log, which the close then
            // checkpoints and drops when no other connection is open.
            exec(handle, "PRAGMA synchronous = NORMAL; PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
        }
        close(handle);
    });
    closing.join();
    ::dlclose(library);
}

// The header of SQLite's log, before its first frame.
constexpr qint64 kLogHeaderBytes = 32;

// SQLite's own handle of an open connection, or null.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// A save of nothing (the schema version the store holds): a save that
// begins the log anew when it is empty or every page of it is in the store.
void saveNothing(QSqlQuery& q)
{
    int version = -1;
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
        version = q.value(0).toInt();
    q.finish();
    if (version < 0 || !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    q.finish();
    const bool set = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    q.finish();
    q.exec(set ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    q.finish();
}

// The first frame of a log that holds none (none there, or its header
// alone), saved without a sync. Nothing is lost to a power cut by that: no
// frame of an older log is overwritten, and the saves after it are synced
// by the next checkpoint, as every save is. Once the log holds a frame, the
// saves of the run add to it: none of them begins a log, which syncs its
// header.
void beginLogWithoutSync(QSqlDatabase& db, const QString& path)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() > kLogHeaderBytes)
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        return;
    saveNothing(q);
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

} // namespace

// Closing the connection leaves the log as it is, instead of checkpointing
// it (which syncs the log and the store file) when it is the last one open.
// SQLite is reached through the library Qt's driver has loaded: the core
// does not load it before its first connection.
void PersistentStoreCoordinator::keepLogAtClose(const QSqlDatabase& db)
{
    using DbConfig = int (*)(sqlite3*, int, ...);
    static const DbConfig dbConfig = [] {
        void* library = ::dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<DbConfig>(::dlsym(library, "sqlite3_db_config")) : nullptr;
    }();
    sqlite3* handle = sqliteHandle(db);
    if (!dbConfig || !handle || dbConfig(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
        qWarning() << "object store: the log could not be kept at the close of a connection";
}

PersistentStoreCoordinator* PersistentStoreCoordinator::shared()
{
    static PersistentStoreCoordinator coordinator;
    return &coordinator;
}

bool PersistentStoreCoordinator::addPersistentStore(const ManagedObjectModel& model, const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker locker(&m_mutex);
    if (m_prepared.contains(key))
        return true;

    QDir().mkpath(QFileInfo(key).absolutePath());
    // A full disk is no damage. What cannot be opened, made, applied or
    // copied for lack of room stays as it is, for the next start with room
    // to open as it was; the user hears that the disk is full.
    const bool full = DiskFullNotes::isFull(key);
    if (full) {
        DiskFullNotes::shared().note(QStringLiteral("object store"));
        m_processOnly.insert(key);
    } else {
        m_processOnly.remove(key);
    }
    setAsideWhatCannotOpen(key);
    // An emptied store (a crash or a sync tool left 0 bytes) reads as a new
    // one, log or no log beside it: every row it held is gone.
    const QFileInfo before(key);
    const bool foundEmpty = before.isFile() && before.size() == 0;
    int foundVersion = -1;
    bool savedWithoutSync = false;
    Outcome outcome = prepareFile(model, key, &foundVersion, &savedWithoutSync);
    if (outcome == Outcome::Ok && foundEmpty && foundVersion == 0) {
        LocalDataLosses::shared().noteFoundEmpty(QStringLiteral("object store"));
        qWarning() << "object store: the store at" << key << "is empty; a new one is made in its place";
    }
    if (outcome == Outcome::Damaged && full) {
        // Set aside, it would leave a fresh store that cannot be made and
        // rows that cannot be copied: the next start with room does both.
        qWarning() << "object store: the store at" << key
                   << "does not read and the disk is full; it is left as it is until there is room";
        return false;
    }
    if (outcome == Outcome::Damaged) {
        const QString aside = moveAside(key);
        outcome = prepareFile(model, key);
        if (!aside.isEmpty() && outcome == Outcome::Ok) {
            // Most of a damaged file usually still reads: the library's rows
            // are carried over instead of starting empty.
            const SalvageResult salvage = salvageStoreRows(model, aside, key);
            // Saved without a sync on the main thread (see salvageStoreRows).
            savedWithoutSync = savedWithoutSync || isMainThread();
            LocalDataLosses::shared().note(QStringLiteral("object store"));
            qWarning().noquote() << QStringLiteral("object store: the store at %1 was damaged; moved it to %2, made a "
                                                   "fresh store and copied into it %3 rows that still read (%4 did not)")
                                        .arg(key, aside)
                                        .arg(salvage.saved)
                                        .arg(salvage.skipped);
        } else if (!aside.isEmpty()) {
            LocalDataLosses::shared().note(QStringLiteral("object store"));
            qWarning() << "object store: the store at" << key << "was damaged; moved it to" << aside;
        }
    }
    if (outcome != Outcome::Ok) {
        qWarning() << "object store: cannot open the store at" << key;
        return false;
    }
    m_prepared.insert(key);
    if (savedWithoutSync)
        checkpointOnWorker(key, false);
    return true;
}

void PersistentStoreCoordinator::setAsideWhatCannotOpen(const QString& path)
{
    // A folder (or anything but a plain file) where the store is kept cannot
    // be opened at all, and would hide the whole library behind an error at
    // every start: it goes aside, with the store's log and index, and a new
    // store is made.
    const QFileInfo store(path);
    if (store.exists() && !store.isFile()) {
        const QString aside = moveAside(path);
        LocalDataLosses::shared().note(QStringLiteral("object store"));
        qWarning() << "object store: what stands at" << path << "is not a store file; moved it to" << aside;
        return;
    }
    if (!store.exists()) {
        // The log and index of a store that is gone must not be applied to
        // the new one made in its place.
        for (const char* suffix : { "-wal", "-shm" }) {
            const QString companion = path + QLatin1String(suffix);
            if (QFileInfo::exists(companion))
                keepDamagedFileAside(companion, QStringLiteral("store journal"));
        }
        return;
    }
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString companion = path + QLatin1String(suffix);
        const QFileInfo info(companion);
        if (!info.exists() || info.isFile())
            continue;
        const QString aside = keepDamagedFileAside(companion, QStringLiteral("store journal"));
        if (aside.isEmpty())
            qWarning() << "object store: what stands at" << companion << "is not a file and could not be moved";
    }
    // SQLite drops a log whose header does not check out, and replays one
    // only up to its first damaged frame: the rows after it are lost. A copy
    // is kept aside first (the log itself stays for SQLite to read what it
    // can).
    const QString log = path + QStringLiteral("-wal");
    const StoreJournalState journal = checkStoreJournal(log);
    if (journal == StoreJournalState::Unfinished)
        qInfo() << "object store: the store's log" << log << "ends in a save that never finished; SQLite drops it";
    if (journal == StoreJournalState::Damaged) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString copy = log + QStringLiteral(".broken-") + stamp;
        for (int n = 2; QFile::exists(copy); ++n)
            copy = log + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
        // Copied without a sync on the main thread (at start): a worker
        // syncs the copy.
        if (copyFileWithoutSync(log, copy)) {
            if (isMainThread())
                QThreadPool::globalInstance()->start([copy] { syncFile(copy); });
            else
                syncFile(copy);
            qWarning() << "object store: the store's log" << log << "is damaged; kept a copy as" << copy;
        } else {
            QFile::remove(copy); // what a full disk let through of it
            qWarning() << "object store: the store's log" << log << "is damaged and could not be copied";
        }
        LocalDataLosses::shared().note(QStringLiteral("store journal"));
    }
}

PersistentStoreCoordinator::Outcome PersistentStoreCoordinator::prepareFile(
    const ManagedObjectModel& model, const QString& path, int* foundVersion, bool* savedWithoutSync)
{
    const QString name = nextConnectionName("prepare");
    Outcome outcome = Outcome::Ok;
    // On the main thread (at start) the store is prepared without a sync: a
    // store made now holds nothing yet that a power cut could cost, so it
    // is made without one, and the connection leaves the log for the
    // coordinator's worker to checkpoint instead of checkpointing it when
    // it closes. The log gets a first frame here, so that no save of the
    // main thread begins one (see beginLogWithoutSync).
    const bool onMain = isMainThread();
    const QFileInfo before(path);
    const bool made = !before.exists() || before.size() == 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        nameStoreFile(db, path);
        auto fail = [&](const QSqlError& error, const char* step) {
            qWarning() << "object store:" << step << "failed on" << path << ":" << error.text();
            return isDamage(error) ? Outcome::Damaged : Outcome::Failed;
        };
        if (!db.open()) {
            outcome = fail(db.lastError(), "opening");
        } else {
            [&] {
                QSqlError error;
                if (!applyConnectionPragmas(db, &error, !(onMain && made))) {
                    outcome = fail(error, "setting up");
                    return;
                }
                QSqlQuery q(db);
                // A store of an older release is migrated on the main thread
                // without a sync: its log is then synced by the worker's
                // checkpoint (see addPersistentStore). A power cut before
                // that costs the migration alone, which the next start runs
                // again: the main thread never checkpoints, so the store
                // file itself is not touched before the log is synced.
                if (onMain && !made)
                    q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
                // Nor does SQLite checkpoint after a migration's save on the
                // main thread: without a sync it would write the store file
                // from a log not synced yet.
                if (onMain)
                    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
                if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
                    outcome = fail(q.lastError(), "checking");
                    return;
                }
                const QString verdict = q.next() ? q.value(0).toString() : QString();
                q.finish();
                if (verdict != QLatin1String("ok")) {
                    qWarning() << "object store: the check of" << path << "reports" << verdict;
                    outcome = Outcome::Damaged;
                    return;
                }
                if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                    outcome = fail(q.lastError(), "reading the schema version of");
                    return;
                }
                int version = q.value(0).toInt();
                q.finish();
                if (foundVersion)
                    *foundVersion = version;
                if (version > model.schemaVersion()) {
                    qWarning() << "object store: the store at" << path << "has schema version"
                               << version << ", newer than this program's" << model.schemaVersion();
                    return;
                }
                QList<SchemaMigration> steps = model.migrations();
                std::sort(steps.begin(), steps.end(),
                    [](const SchemaMigration& a, const SchemaMigration& b) { return a.version < b.version; });
                for (const SchemaMigration& step : steps) {
                    if (step.version <= version)
                        continue;
                    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                        outcome = fail(q.lastError(), "starting a migration of");
                        return;
                    }
                    QStringList statements = step.statements;
                    // The version is our own integer, not outside text.
                    statements.append(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
                    for (const QString& statement : statements) {
                        if (!q.exec(statement)) {
                            const QSqlError error = q.lastError();
                            q.exec(QStringLiteral("ROLLBACK"));
                            outcome = fail(error, "migrating");
                            return;
                        }
                        q.finish();
                    }
                    if (!q.exec(QStringLiteral("COMMIT"))) {
                        const QSqlError error = q.lastError();
                        q.exec(QStringLiteral("ROLLBACK"));
                        outcome = fail(error, "committing a migration of");
                        return;
                    }
                    version = step.version;
                    if (onMain && !made && savedWithoutSync)
                        *savedWithoutSync = true;
                    qInfo() << "object store: migrated" << path << "to schema version" << version;
                }
                if (onMain) {
                    beginLogWithoutSync(db, path);
                    // A store that does not read closes as before: SQLite
                    // drops the stray log of a file that is no store.
                    keepLogAtClose(db);
                }
            }();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

QString PersistentStoreCoordinator::moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QStringLiteral(".broken-") + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qWarning() << "object store: the store at" << path << "is damaged and could not be moved aside";
        return {};
    }
    // A write-ahead log of the damaged file must not be applied to the new one.
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return target;
}

void PersistentStoreCoordinator::nameStoreFile(QSqlDatabase& db, const QString& path, const QString& moreOptions) const
{
    if (!m_processOnly.contains(path)) {
        db.setDatabaseName(path);
        db.setConnectOptions(moreOptions);
        return;
    }
    // "unix-excl" keeps the log's index in memory shared by the connections
    // of this process (the store is locked against other processes), so
    // nothing has to be written before a read.
    db.setDatabaseName(QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
        + QStringLiteral("?vfs=unix-excl"));
    QStringList options { QStringLiteral("QSQLITE_OPEN_URI") };
    if (!moreOptions.isEmpty())
        options << moreOptions;
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

QSqlDatabase PersistentStoreCoordinator::openConnection(const ManagedObjectModel& model, const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nextConnectionName("context"));
    if (!addPersistentStore(model, file))
        return db;
    {
        QMutexLocker locker(&m_mutex);
        nameStoreFile(db, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    }
    if (!db.open()) {
        qWarning() << "object store: cannot open a connection to" << file << ":" << db.lastError().text();
        return db;
    }
    QSqlError error;
    if (!applyConnectionPragmas(db, &error))
        qWarning() << "object store: cannot set up a connection to" << file << ":" << error.text();
    // A checkpoint syncs the log and the store file: no save runs one
    // (SQLite would after the save that filled the log past its limit),
    // since a save holds the store lock the main thread's saves take, and a
    // download's finishing row would wait for it; the worker does
    // (checkpointSoon).
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    // No save syncs, on any thread: the only one that would is a save that
    // begins the log anew once every page of it is in the store (after the
    // worker's checkpoint, or a run killed after one), which syncs the log's
    // header. The pages it writes over are in the store, synced there by the
    // checkpoint that put them in; a power cut costs that save alone, as it
    // costs any save no checkpoint has synced yet. A save holds the store
    // lock and the store's write lock, which the main thread's saves take:
    // a download's row saved across such a sync held up the comic page's
    // start of a download (and its first request) for as long as the disk
    // took. The checkpoints alone sync, on the coordinator's worker, holding
    // neither lock. The connection syncs again before it closes
    // (closeConnection).
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    return db;
}

void PersistentStoreCoordinator::checkpointSoon(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    // As SQLite's own limit: about 1000 pages of log.
    if (QFileInfo(file + QStringLiteral("-wal")).size() < checkpointLogBytes)
        return;
    checkpointOnWorker(file, true);
}

void PersistentStoreCoordinator::checkpointOnWorker(const QString& file, bool beginLogAnew)
{
    const QString log = file + QStringLiteral("-wal");
    {
        QMutexLocker locker(&m_mutex);
        if (m_checkpointing.contains(file))
            return;
        m_checkpointing.insert(file);
    }
    QThreadPool::globalInstance()->start([this, file, log, beginLogAnew] {
        const QString name = nextConnectionName("checkpoint");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            {
                QMutexLocker locker(&m_mutex);
                nameStoreFile(db, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
            }
            QSqlError error;
            // A store gone meanwhile (a test's home removed) is not made
            // anew here.
            if (QFileInfo::exists(file) && db.open() && applyConnectionPragmas(db, &error)) {
                if (!beginLogAnew)
                    keepLogAtClose(db);
                QSqlQuery q(db);
                if (QFileInfo(log).size() > 0 && !q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                    qWarning() << "object store: checkpoint failed:" << q.lastError().text();
                q.finish();
                // The next save begins the log anew when every page of it is
                // in the store: that save is made here (saveNothing), so the
                // saves of the app's threads only add to the log. Without a
                // sync of the new log's header: it holds the store's write
                // lock, which every save waits for, and the next checkpoint
                // syncs the log before it writes a page of it to the store.
                if (beginLogAnew && q.exec(QStringLiteral("PRAGMA synchronous = OFF"))) {
                    q.finish();
                    saveNothing(q);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QMutexLocker locker(&m_mutex);
        m_checkpointing.remove(file);
    });
}

void PersistentStoreCoordinator::closeConnection(QSqlDatabase& db)
{
    const QString name = db.connectionName();
    // The application object is gone: the app quits. The checkpoint at the
    // close of the last connection runs on a thread of its own (see
    // closeOnWorker); this connection leaves the log to it.
    QString storeName;
    if (!QCoreApplication::instance() && db.isOpen()) {
        storeName = db.databaseName();
        keepLogAtClose(db);
    }
    // A checkpoint at the close of the last connection syncs the store
    // before it drops the log, whichever thread the connection served.
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
    if (!storeName.isEmpty())
        closeOnWorker(storeName);
}

} // namespace platform
