/*
 * Checks VEXOComicCache, which keeps one "<id>.txt" file per comic in the comic cache folder of a
 * new TestHome. The tests cover creating the folder on construction, replacing a file on a second
 * write, and the bound. Before each write that passes the id check, a count above maxCacheCount
 * (10) removes the file with the oldest modification time. Ids that are empty or hold path parts
 * are refused for both reading and writing. A deleted folder and a truncated file are also
 * handled. setAge fixes modification times, so eviction order depends only on the test.
 */
#include "common/VEXOUtility.h"
#include "platform/StandardFolders.h"
#include "store/VEXOComicCache.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// A null name gives "comic <id>"; an empty but non-null name would be kept as is.
VEXOComicInfoDTO comic(const QString& id, const QString& name = QString())
{
    VEXOComicInfoDTO c;
    c.setComicId(id);
    c.setName(name.isNull() ? QStringLiteral("comic ") + id : name);
    return c;
}

// Names of plain files only, sorted by name; a missing folder gives an empty list.
QStringList cachedFiles()
{
    return QDir(VEXOUtility::comicCacheDirectory()).entryList(QDir::Files, QDir::Name);
}

// Gives a cache file a known age, so that "oldest" does not depend on how
// fast the test writes.
void setAge(const QString& path, int minutesAgo)
{
    // QFile::setFileTime works only on an open file, hence the read-write open.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
        QFileDevice::FileModificationTime));
}

} // namespace

class TestComicCache : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;

private slots:
    void init() { m_home = std::make_unique<testsupport::TestHome>(); }
    void cleanup() { m_home.reset(); }

    void creationMakesTheFolderAndReadsTheBound()
    {
        // Each test has a new home, so the folder does not exist yet.
        QVERIFY(!QFileInfo::exists(VEXOUtility::comicCacheDirectory()));
        VEXOComicCache cache;
        QVERIFY(QFileInfo(VEXOUtility::comicCacheDirectory()).isDir());
        // The bound is 10, yet up to 11 files remain, because eviction runs before the write adds
        // its file.
        QCOMPARE(cache.maxCacheCount(), 10);
        QCOMPARE(cache.filePathWithComicId("42"), VEXOUtility::comicCacheDirectory() + "42.txt");
    }

    void roundTripAndReplace()
    {
        VEXOComicCache cache;
        QVERIFY(!cache.getComicWithComicId("42").has_value());
        QVERIFY(cache.cacheComic(comic("42", "first")));
        // The second write overwrites "42.txt" and does not add a file.
        QVERIFY(cache.cacheComic(comic("42", "second")));
        QCOMPARE(cachedFiles(), QStringList { "42.txt" });
        const auto back = cache.getComicWithComicId("42");
        QVERIFY(back.has_value());
        QCOMPARE(back->name(), QString("second"));
    }

    void holdsAtMostElevenAndEvictsTheOldest()
    {
        VEXOComicCache cache;
        for (int i = 1; i <= 11; ++i)
            QVERIFY(cache.cacheComic(comic(QString::number(i))));
        QCOMPARE(cachedFiles().size(), 11);

        // Ages unrelated to the names' order: "7" is the oldest, then "3".
        for (int i = 1; i <= 11; ++i)
            setAge(cache.filePathWithComicId(QString::number(i)), i == 7 ? 100 : i == 3 ? 90 : i);

        // With 11 files, the count 11 exceeds 10, so "7" (100 minutes old) goes first. The folder
        // is down to 10, and writing "12" brings it back to 11.
        QVERIFY(cache.cacheComic(comic("12")));
        QStringList files = cachedFiles();
        QCOMPARE(files.size(), 11);
        QVERIFY(!files.contains("7.txt"));
        QVERIFY(files.contains("12.txt"));
        QVERIFY(!cache.getComicWithComicId("7").has_value());

        // Re-caching a comic still checks the bound first: "3" goes now.
        QVERIFY(cache.cacheComic(comic("1", "again")));
        // Eleven files were present before rewriting "1", so "3" (90 minutes) was evicted.
        // Overwriting "1" adds nothing, leaving 10.
        files = cachedFiles();
        QCOMPARE(files.size(), 10);
        QVERIFY(!files.contains("3.txt"));
        QCOMPARE(cache.getComicWithComicId("1")->name(), QString("again"));
    }

    void evictionStaysInsideTheCacheFolder()
    {
        VEXOComicCache cache;
        // An older file next to the cache folder is never a candidate.
        const QString neighbour = VEXOUtility::appCacheDirectory() + "old.txt";
        {
            QFile f(neighbour);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // 1000 minutes makes the neighbour older than any cache file.
        setAge(neighbour, 1000);
        // Files 1 to 11 need no eviction. Writes 12 and 13 each evict one and add one, so the
        // count stays at 11.
        for (int i = 1; i <= 13; ++i)
            QVERIFY(cache.cacheComic(comic(QString::number(i))));
        QVERIFY(QFileInfo::exists(neighbour));
        QCOMPARE(cachedFiles().size(), 11);
    }

    void badIdsAreNeitherReadNorWritten_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString("");
        QTest::newRow("dot dot") << QString("..");
        QTest::newRow("slash") << QString("a/b");
        QTest::newRow("climb") << QString("../x");
    }

    void badIdsAreNeitherReadNorWritten()
    {
        QFETCH(QString, id);
        VEXOComicCache cache;
        // An empty path marks a refused id. Neither write nor read touches any file.
        QVERIFY(cache.filePathWithComicId(id).isEmpty());
        QVERIFY(!cache.cacheComic(comic(id)));
        QVERIFY(!cache.getComicWithComicId(id).has_value());
        QVERIFY(cachedFiles().isEmpty());
        // No "x.txt" appears in the app cache folder, which is where "../x" would reach.
        QVERIFY(!QFileInfo::exists(VEXOUtility::appCacheDirectory() + "x.txt"));
    }

    void writesAfterTheFolderWasCleared()
    {
        VEXOComicCache cache;
        // Removes the folder under a live cache. The next write still stores and reads back.
        QVERIFY(VEXOUtility::deleteDir(VEXOUtility::comicCacheDirectory()));
        QVERIFY(cache.cacheComic(comic("5")));
        QVERIFY(cache.getComicWithComicId("5").has_value());
    }

    void damagedFileReadsAsNone()
    {
        VEXOComicCache cache;
        QFile f(cache.filePathWithComicId("9"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A cut-off JSON object reads as no comic rather than a partial one.
        f.write("{\"comic\": ");
        f.close();
        QVERIFY(!cache.getComicWithComicId("9").has_value());
    }
};

QTEST_GUILESS_MAIN(TestComicCache)
#include "tst_comiccache.moc"
