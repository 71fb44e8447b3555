#include "library/VEXODownloadFileSyncer.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Syncs running at once behind the downloads. Beside another program's
// heavy writing one journal commit can take a few hundred ms: the syncs
// waiting meanwhile share the next one, so that the files stored during a
// commit do not queue up behind it one commit each.
constexpr int kSyncers = 16;
// Threads a chapter's end syncs the files it has not seen stored on.
constexpr int kEndSyncers = 8;
// Entries of synced files kept before they are dropped.
constexpr qsizetype kKeptEntries = 8192;

} // namespace

VEXODownloadFileSyncer& VEXODownloadFileSyncer::shared()
{
    // Never destroyed: when the app ends, a sync under way is abandoned
    // with the process, as a kill would leave it (a chapter is finished
    // only after its syncs), rather than held up for as long as the disk
    // takes.
    static VEXODownloadFileSyncer* const syncer = new VEXODownloadFileSyncer;
    return *syncer;
}

VEXODownloadFileSyncer::VEXODownloadFileSyncer()
{
    for (int i = 0; i < kSyncers; ++i)
        m_threads.emplace_back([this] { syncLoop(); });
}

VEXODownloadFileSyncer::~VEXODownloadFileSyncer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool VEXODownloadFileSyncer::syncNow(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    // A folder's names are metadata: fsync; a file's bytes and size: fdatasync.
    const bool synced = (folder ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    ::close(fd);
    return synced;
}

void VEXODownloadFileSyncer::stored(const QString& file)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        pruneLocked();
        Entry& entry = m_entries[file];
        entry.store = ++m_stores;
        entry.state = State::Queued;
        m_jobs.push_back({ file, entry.store });
    }
    m_queued.notify_one();
}

void VEXODownloadFileSyncer::pruneLocked()
{
    if (m_entries.size() < kKeptEntries)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->state == State::Synced)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void VEXODownloadFileSyncer::syncLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        const Job job = m_jobs.front();
        m_jobs.pop_front();
        auto entry = m_entries.find(job.file);
        // Stored again since: that store's own job syncs it.
        if (entry == m_entries.end() || entry->store != job.store)
            continue;
        entry->state = State::Syncing;
        lock.unlock();
        const bool synced = syncNow(job.file);
        lock.lock();
        entry = m_entries.find(job.file);
        if (entry != m_entries.end() && entry->store == job.store)
            entry->state = synced ? State::Synced : State::Failed;
        m_settled.notify_all();
    }
}

bool VEXODownloadFileSyncer::syncAll(const QStringList& files, const QString& folder)
{
    // The folder and the files not on their way are synced here, a few at
    // a time, while the syncers finish the rest: the waits overlap.
    QStringList now;
    QStringList waited;
    {
        std::lock_guard lock(m_mutex);
        for (const QString& file : files) {
            const auto entry = m_entries.constFind(file);
            if (entry == m_entries.cend() || entry->state == State::Failed)
                now << file;
            else
                waited << file;
        }
    }
    // The helpers are left to end on their own and counted back in: the
    // process may end while this end waits for a sync held by the disk (a
    // quit abandons it, as a kill would), and a helper that finished then
    // is no thread left unjoined.
    struct Helpers {
        QStringList now;
        QString folder;
        std::atomic<qsizetype> next { -1 };
        std::atomic<bool> ok { true };
        std::mutex mutex;
        std::condition_variable ended;
        qsizetype running = 0;
    };
    const auto shared = std::make_shared<Helpers>();
    shared->now = std::move(now);
    shared->folder = folder;
    const auto syncSome = [](Helpers& h) {
        for (qsizetype i = h.next++; i < h.now.size() && h.ok.load(); i = h.next++) {
            if (!(i < 0 ? syncNow(h.folder, true) : syncNow(h.now.at(i))))
                h.ok = false;
        }
    };
    const qsizetype count = std::min<qsizetype>(kEndSyncers - 1, shared->now.size() / 2 + 1);
    shared->running = count;
    for (qsizetype i = 0; i < count; ++i) {
        std::thread([shared, syncSome] {
            syncSome(*shared);
            std::lock_guard lock(shared->mutex);
            if (--shared->running == 0)
                shared->ended.notify_all();
        }).detach();
    }
    QStringList failed;
    {
        std::unique_lock lock(m_mutex);
        for (const QString& file : std::as_const(waited)) {
            // An entry goes only once its file is synced (pruneLocked, or
            // another end that waited for it).
            m_settled.wait(lock, [this, &file] {
                const auto entry = m_entries.constFind(file);
                return m_stop || entry == m_entries.cend() || entry->state == State::Synced
                    || entry->state == State::Failed;
            });
            const auto entry = m_entries.constFind(file);
            if (entry == m_entries.cend())
                continue;
            if (entry->state == State::Synced)
                m_entries.erase(entry);
            else
                failed << file;
        }
    }
    {
        std::unique_lock lock(shared->mutex);
        shared->ended.wait(lock, [&shared] { return shared->running == 0; });
    }
    bool ok = shared->ok;
    // A sync that failed behind the downloads is tried once more.
    for (const QString& file : std::as_const(failed)) {
        if (!syncNow(file))
            ok = false;
    }
    return ok;
}
