// The download file syncer: a chapter's end returns only once every one of
// its files is on the disk as it was last stored, and its folder too. This
// program's own fdatasync and fsync take the C library's place: each call is
// noted with its file and when it began, and the first sync of a file can be
// held back, to store the file again while that sync runs.

#include "library/VEXODownloadFileSyncer.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <dlfcn.h>
#include <optional>
#include <thread>

namespace {

struct SyncCall {
    QString path;
    std::chrono::steady_clock::time_point began;
    std::chrono::steady_clock::time_point ended;
};

QMutex s_mutex;
QList<SyncCall> s_calls;
QString s_heldFile; // its next syncs are held back, each for its hold
QList<std::chrono::milliseconds> s_holds;

int notedSync(const char* name, int fd)
{
    using Fn = int (*)(int);
    const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    const auto began = std::chrono::steady_clock::now();
    std::chrono::milliseconds hold { 0 };
    {
        QMutexLocker lock(&s_mutex);
        if (path == s_heldFile && !s_holds.isEmpty())
            hold = s_holds.takeFirst();
    }
    std::this_thread::sleep_for(hold);
    const int result = real(fd);
    QMutexLocker lock(&s_mutex);
    s_calls.append({ path, began, std::chrono::steady_clock::now() });
    return result;
}

} // namespace

extern "C" int fdatasync(int fd)
{
    return notedSync("fdatasync", fd);
}

extern "C" int fsync(int fd)
{
    return notedSync("fsync", fd);
}

class TestDownloadFileSyncer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString store(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(m_dir.path()).canonicalPath() + u'/' + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Whether a sync of `path` began at `from` or later and was over by `by`.
    static bool syncedBetween(const QString& path, std::chrono::steady_clock::time_point from,
        std::chrono::steady_clock::time_point by)
    {
        QMutexLocker lock(&s_mutex);
        for (const SyncCall& call : std::as_const(s_calls)) {
            if (call.path == path && call.began >= from && call.ended <= by)
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        QMutexLocker lock(&s_mutex);
        s_calls.clear();
        s_heldFile.clear();
        s_holds.clear();
    }

    // Every file is synced after its last store before the end returns:
    // those the syncer met (once or twice), those it never met, and the
    // folder after all of them were stored.
    void endCoversEveryStore()
    {
        VEXODownloadFileSyncer syncer;
        const QString folder = QDir(m_dir.path()).canonicalPath();
        const auto start = std::chrono::steady_clock::now();
        const QString once = store(QStringLiteral("once.png"), "first");
        const QString twice = store(QStringLiteral("twice.png"), "first");
        const QString unseen = store(QStringLiteral("unseen.png"), "first");
        QVERIFY(!once.isEmpty() && !twice.isEmpty() && !unseen.isEmpty());
        {
            // The sync of the second store outlasts that of the first.
            QMutexLocker lock(&s_mutex);
            s_heldFile = twice;
            s_holds = { std::chrono::milliseconds(300), std::chrono::milliseconds(700) };
        }
        syncer.stored(once);
        syncer.stored(twice);
        // Stored again while its first sync is still under way.
        QTest::qWait(50);
        QCOMPARE(store(QStringLiteral("twice.png"), "second"), twice);
        const auto secondStore = std::chrono::steady_clock::now();
        syncer.stored(twice);
        const auto end = std::chrono::steady_clock::now();
        QVERIFY(syncer.syncAll({ once, twice, unseen }, folder));
        const auto returned = std::chrono::steady_clock::now();
        QVERIFY(syncedBetween(once, start, returned));
        QVERIFY2(syncedBetween(twice, secondStore, returned), "the second store was not synced");
        QVERIFY2(syncedBetween(unseen, end, returned), "a file the syncer never met was not synced");
        QVERIFY2(syncedBetween(folder, end, returned), "the folder was not synced");
    }

    // A file synced at one end and stored again later is synced again at
    // the next end, not taken as synced.
    void endAfterEndSyncsAgain()
    {
        VEXODownloadFileSyncer syncer;
        const QString folder = QDir(m_dir.path()).canonicalPath();
        const QString page = store(QStringLiteral("page.png"), "first");
        syncer.stored(page);
        QVERIFY(syncer.syncAll({ page }, folder));
        QCOMPARE(store(QStringLiteral("page.png"), "second"), page);
        const auto end = std::chrono::steady_clock::now();
        QVERIFY(syncer.syncAll({ page }, folder));
        QVERIFY2(syncedBetween(page, end, std::chrono::steady_clock::now()),
            "a file stored again without the syncer was not synced at the end");
    }

    // A file that cannot be synced (gone) fails the end.
    void missingFileFailsTheEnd()
    {
        VEXODownloadFileSyncer syncer;
        const QString folder = QDir(m_dir.path()).canonicalPath();
        const QString page = store(QStringLiteral("gone.png"), "bytes");
        QVERIFY(QFile::remove(page));
        syncer.stored(page);
        QVERIFY(!syncer.syncAll({ page }, folder));
    }
};

QTEST_MAIN(TestDownloadFileSyncer)
#include "tst_downloadfilesyncer.moc"
