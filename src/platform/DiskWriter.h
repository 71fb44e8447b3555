#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileDevice>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// Writes files off the caller's thread, so that the main thread never waits
// for the disk: a file is written whole and synced (writeWholeFile) by one
// writer thread, in the order the writes were asked for. Until a write is
// done, reads of its file through pendingBytes() see the new bytes, so a
// change is in use at once; a write that cannot be kept (a full disk) drops
// them again, and whoever asked is told on the main thread, as
// UserDefaults does for its values.
//
// A write asked while an older one of the same file still waits its turn
// takes that one's place: both askers get the answer of the newer (the last
// one wins; the file never holds the older without the newer). Jobs that
// write several files as one change (run()) keep their place in the order.
// Thread-safe.
class DiskWriter {
public:
    // Told whether the change is on the disk (true) or was not kept.
    using Done = std::function<void(bool kept)>;

    // The app's writer; what is still to be written is written when the
    // application quits.
    static DiskWriter& shared();

    DiskWriter();
    // Writes what is still to be written, then stops the writer.
    ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    // Replaces the file at `path` with `bytes` (see writeWholeFile). `done`,
    // when given, is called on the main thread once it is written or
    // refused, unless `context` (when given) is gone by then.
    void write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {},
        QObject* context = nullptr, Done done = {});

    // Runs `job` on the writer thread, after every write asked before it;
    // its result is the answer. `files` are the bytes it means to write, by
    // path: pendingBytes() gives them until the job is done.
    void run(std::function<bool()> job, const QHash<QString, QByteArray>& files = {}, QObject* context = nullptr,
        Done done = {});

    // The bytes a write or job still on its way puts in the file at `path`;
    // none when none is.
    std::optional<QByteArray> pendingBytes(const QString& path) const;

    // Waits until every write asked so far is done. False when the last of
    // them was not kept. For the end of the run and for tests: the main thread
    // does not wait for the disk otherwise.
    bool flush();
    // The same, waiting no longer than `deadline`: false also when what was
    // asked is not written by then (it is written later, unless the process
    // ends first, as a kill would leave it).
    bool flush(QDeadlineTimer deadline);

private:
    explicit DiskWriter(bool flushAtQuit);

    struct Answer {
        bool hasContext = false;
        QPointer<QObject> context;
        Done done;
    };
    struct Task {
        quint64 id = 0;
        // A plain write of `path`; a job otherwise.
        QString path;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
        std::function<bool()> job;
        QHash<QString, QByteArray> files;
        std::vector<Answer> answers;
    };

    void enqueueLocked(Task task);
    void writeLoop();
    static void tell(std::vector<Answer> answers, bool kept);

    const bool m_flushAtQuit = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<Task> m_tasks;
    // The task the writer runs now, for pendingBytes().
    std::optional<Task> m_running;
    quint64 m_asked = 0;
    quint64 m_done = 0;
    bool m_lastKept = true;
    bool m_stop = false;
    std::thread m_writer;
};

} // namespace platform
