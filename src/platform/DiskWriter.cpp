#include "platform/DiskWriter.h"

#include "platform/ProcessEnd.h"
#include "platform/ThreadHandOff.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDebug>

#include <iterator>
#include <utility>

#include <pthread.h>

namespace platform {

DiskWriter& DiskWriter::shared()
{
    static DiskWriter writer(true);
    // What is asked after the application quit (a screen's save as it goes)
    // is written as the application object goes, while the stores the
    // writes use are still there: they are made after this writer and would
    // be gone before its own end.
    static const bool writtenAtApplicationEnd = [] {
        qAddPostRoutine([] { writer.flush(); });
        return true;
    }();
    Q_UNUSED(writtenAtApplicationEnd);
    return writer;
}

DiskWriter::DiskWriter()
    : DiskWriter(false)
{
}

DiskWriter::DiskWriter(bool flushAtQuit)
    : m_flushAtQuit(flushAtQuit)
{
}

DiskWriter::~DiskWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_all();
    // The writer ends once every write is done.
    if (m_writer.joinable())
        m_writer.join();
}

void DiskWriter::write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
    QObject* context, Done done)
{
    Task task;
    task.path = path;
    task.bytes = bytes;
    task.permissions = permissions;
    if (done)
        task.answers.push_back({ context != nullptr, context, std::move(done) });
    std::lock_guard lock(m_mutex);
    // An older write of the same file that has not started goes in this
    // one, unless a job after it writes the file too (the order of the
    // file's contents would change).
    for (auto it = m_tasks.rbegin(); it != m_tasks.rend(); ++it) {
        if (it->job) {
            if (it->files.contains(path))
                break;
            continue;
        }
        if (it->path != path)
            continue;
        std::vector<Answer> answers = std::move(it->answers);
        std::move(task.answers.begin(), task.answers.end(), std::back_inserter(answers));
        task.answers = std::move(answers);
        m_tasks.erase(std::next(it).base());
        break;
    }
    enqueueLocked(std::move(task));
}

void DiskWriter::run(std::function<bool()> job, const QHash<QString, QByteArray>& files, QObject* context, Done done)
{
    Task task;
    task.job = std::move(job);
    task.files = files;
    if (done)
        task.answers.push_back({ context != nullptr, context, std::move(done) });
    std::lock_guard lock(m_mutex);
    enqueueLocked(std::move(task));
}

void DiskWriter::enqueueLocked(Task task)
{
    task.id = ++m_asked;
    m_tasks.push_back(std::move(task));
    if (!m_writer.joinable()) {
        m_writer = std::thread([this] { writeLoop(); });
        // What is still to be written when the app quits is written then,
        // while the application is whole.
        if (m_flushAtQuit && QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                QCoreApplication::instance(), [this] { flush(quitDeadline()); });
    }
    m_queued.notify_one();
}

std::optional<QByteArray> DiskWriter::pendingBytes(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    const auto bytesOf = [&path](const Task& task) -> std::optional<QByteArray> {
        if (!task.job && task.path == path)
            return task.bytes;
        const auto it = task.files.constFind(path);
        if (it != task.files.constEnd())
            return *it;
        return std::nullopt;
    };
    for (auto it = m_tasks.crbegin(); it != m_tasks.crend(); ++it) {
        if (std::optional<QByteArray> bytes = bytesOf(*it))
            return bytes;
    }
    if (m_running)
        return bytesOf(*m_running);
    return std::nullopt;
}

bool DiskWriter::flush()
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_asked;
    m_finished.wait(lock, [this, target] { return m_done >= target; });
    return m_lastKept;
}

bool DiskWriter::flush(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    const quint64 target = m_asked;
    const bool done = m_finished.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
        [this, target] { return m_done >= target; });
    if (!done)
        qWarning() << "DiskWriter: not everything was written in the time the app's end leaves";
    return done && m_lastKept;
}

void DiskWriter::writeLoop()
{
    pthread_setname_np(pthread_self(), "disk writer");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // stopped, and nothing is left to write
        m_running = std::move(m_tasks.front());
        m_tasks.pop_front();
        const Task& task = *m_running;
        lock.unlock();
        bool kept = false;
        if (task.job) {
            kept = task.job();
        } else {
            QString error;
            kept = writeWholeFile(task.path, task.bytes, task.permissions, &error);
            if (!kept)
                qWarning().noquote() << "DiskWriter: cannot write" << task.path << "-" << error;
        }
        lock.lock();
        std::vector<Answer> answers = std::move(m_running->answers);
        m_done = m_running->id;
        Task finished = std::move(*m_running);
        m_running.reset();
        m_lastKept = kept;
        m_finished.notify_all();
        lock.unlock();
        // The job and the bytes go here, on the writer, outside the lock.
        // They share texts and byte arrays with the thread that asked (a
        // user's copy, its file's bytes), whose last owner may free them
        // later inside Qt: the build under ThreadSanitizer tells that free
        // as ordered after this drop (tools/tsanhandoff/CountedFrees.cpp).
        { const Task gone = std::move(finished); }
        tell(std::move(answers), kept);
        lock.lock();
    }
}

void DiskWriter::tell(std::vector<Answer> answers, bool kept)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (answers.empty() || !app)
        return;
    // On the main thread, in the order the writes were asked for; an asker
    // whose context is gone is not told. Handed over through Qt's event
    // queue, unseen by ThreadSanitizer (handedOff tells it).
    QMetaObject::invokeMethod(
        app,
        handedOff([answers = std::move(answers), kept] {
            for (const Answer& a : answers) {
                if (!a.hasContext || a.context)
                    a.done(kept);
            }
        }),
        Qt::QueuedConnection);
}

} // namespace platform
