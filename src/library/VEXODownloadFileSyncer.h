#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Syncs the downloaded files to the disk as they are stored, so that a
// chapter's end waits only for what is still on its way. Each stored file
// (stored()) is synced (bytes and size) by one of several syncer threads
// at once; syncing several at a time lets their waits share the file system's
// journal commits. syncAll() then waits for the files still being synced,
// syncs at once the files it has not seen stored (an earlier run's, or one
// whose sync failed) and the folder that holds their names.
// Thread-safe.
class VEXODownloadFileSyncer {
public:
    // The app's syncer; it lives as long as the process.
    static VEXODownloadFileSyncer& shared();

    VEXODownloadFileSyncer();
    // Waits for the syncs under way; those still queued are given up (a
    // later chapter end syncs whatever it has not seen synced).
    ~VEXODownloadFileSyncer();
    VEXODownloadFileSyncer(const VEXODownloadFileSyncer&) = delete;
    VEXODownloadFileSyncer& operator=(const VEXODownloadFileSyncer&) = delete;

    // `file` now holds its new bytes under its own name: its sync starts.
    void stored(const QString& file);

    // Every one of `files`, then `folder` (the names they were stored
    // under), on the disk. False when any could not be synced.
    bool syncAll(const QStringList& files, const QString& folder);

    // Syncs the file or folder at `path` now, on the calling thread.
    static bool syncNow(const QString& path, bool folder = false);

private:
    enum class State { Queued, Syncing, Synced, Failed };
    struct Entry {
        quint64 store = 0; // which store of the file this is
        State state = State::Queued;
    };
    struct Job {
        QString file;
        quint64 store = 0;
    };

    void syncLoop();
    // Drops the entries of synced files once there are many: a file whose
    // entry is gone is synced again at its chapter's end, never skipped.
    void pruneLocked();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_settled;
    std::deque<Job> m_jobs;
    QHash<QString, Entry> m_entries;
    quint64 m_stores = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
