// Object-store timings: opening the store, loading a full shelf, loading the
// download rows of a comic by id, read-modify-write cycles of one download
// row under the store lock, and the shelf as start-up loads it through the
// file store and the shelf manager.
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Prints the label padded to 52 columns and the elapsed time in milliseconds. When count is above
// one it also prints the average, so 1,000 cycles taking 250 ms print "0.250 ms each".
void report(const char* what, qint64 nanoseconds, int count = 1)
{
    // The nanoseconds from QElapsedTimer become a double in milliseconds, so times under one
    // millisecond keep their fraction.
    const double ms = double(nanoseconds) / 1e6;
    if (count > 1)
        std::printf("%-52s %9.2f ms  (%.3f ms each)\n", what, ms, ms / count);
    else
        std::printf("%-52s %9.2f ms\n", what, ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder and the store file in it are removed when main returns, so every run
    // starts from an empty folder.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inkfox.sqlite"));
    QElapsedTimer t;

    t.start();
    auto db = std::make_unique<VEXODatabaseManager>(path);
    report("open a new store (schema made)", t.nsecsElapsed());

    constexpr int shelfSize = 500;
    QList<VEXOBookShelf> shelf;
    // Comic ids run from 10000 to 10499 and never repeat, and the first letters cycle through A to
    // Z by i % 26.
    for (int i = 0; i < shelfSize; ++i) {
        VEXOBookShelf e;
        e.setComicId(QString::number(10000 + i));
        e.setComicName(QStringLiteral("漫画 %1").arg(i));
        e.setCoverUrl(QStringLiteral("http://img.example/cover/%1.jpg").arg(i));
        e.setNameFirstletter(QString(QChar('A' + i % 26)));
        e.setLatestUpdateChapterId(QString::number(i * 10));
        e.setLatestUpdateChapterName(QStringLiteral("第%1话").arg(i));
        e.setLatestReadChapterId(QString::number(i * 10 - 1));
        e.setLatestReadChapterName(QStringLiteral("第%1话").arg(i - 1));
        // Precedence makes this (i * 37 % 500) * 60, which spreads update times over 0 to 29,940
        // seconds; for i = 14, 518 % 500 = 18 and 18 * 60 = 1,080 s.
        e.setUpdateTime(QDateTime::fromSecsSinceEpoch(1600000000 + i * 37 % 500 * 60));
        e.setAdddateTime(QDateTime::fromSecsSinceEpoch(1600000000 + i));
        e.setIsHasUpdate(i % 3 == 0);
        shelf << e;
    }
    t.restart();
    db->addBookshelfWithBookshelfList(shelf);
    report("add 500 shelf entries (one save)", t.nsecsElapsed());

    constexpr int chapterCount = 5000;
    QList<VEXODownloadChapterInfoDTO> chapters;
    chapters.reserve(chapterCount + 1000);
    // Rows 0 to 4,999 belong to comic "big" and the last 1,000 belong to "other". The query by
    // comic id therefore has to skip 1,000 rows, and the chapter ids ch0 to ch5999 stay unique.
    for (int i = 0; i < chapterCount + 1000; ++i) {
        VEXODownloadChapterInfoDTO c;
        c.setComicId(i < chapterCount ? QStringLiteral("big") : QStringLiteral("other"));
        c.setChapterId(QStringLiteral("ch%1").arg(i));
        c.setChapterName(QStringLiteral("第%1话").arg(i));
        c.setChapterIndex(i);
        c.setImageCount(20);
        c.setImageSize(4000);
        chapters << c;
    }
    t.restart();
    db->addDownlaodChapterList(chapters);
    report("add 6,000 download-chapter rows (one save)", t.nsecsElapsed());
    // The first manager is destroyed before the same path is opened again, so the next timing
    // covers opening an existing file rather than reusing a live manager.
    db.reset();

    t.restart();
    db = std::make_unique<VEXODatabaseManager>(path);
    report("open the existing store", t.nsecsElapsed());

    t.restart();
    // The shelf is loaded twice so first and repeated costs can be compared. If either list is not
    // 500 long, the first list's size is printed.
    const QList<Bookshelf*> rows = db->getAllBookshelf();
    report("load 500 shelf entries, first time", t.nsecsElapsed());
    t.restart();
    const QList<Bookshelf*> again = db->getAllBookshelf();
    report("load 500 shelf entries, again", t.nsecsElapsed());
    if (rows.size() != shelfSize || again.size() != shelfSize)
        std::printf("unexpected shelf size %lld\n", qlonglong(rows.size()));

    t.restart();
    const QList<VEXODownloadChapterInfoDTO> byComic = db->getDownloadChapterWithComicId(QStringLiteral("big"));
    report("load 5,000 download-chapter rows by comic id", t.nsecsElapsed());
    t.restart();
    // The result is thrown away because only the time of the repeated query matters here.
    db->getDownloadChapterWithComicId(QStringLiteral("big"));
    report("load 5,000 download-chapter rows by comic id, again", t.nsecsElapsed());
    if (byComic.size() != chapterCount)
        std::printf("unexpected chapter count %lld\n", qlonglong(byComic.size()));

    constexpr int cycles = 1000;
    t.restart();
    for (int i = 0; i < cycles; ++i) {
        // The coordinator mutex is held across each whole read, change and write. The locker
        // releases it when it leaves scope at the end of each iteration.
        QMutexLocker locker(VEXODatabaseManager::persistentStoreCoordinator());
        auto row = db->getDownloadChapterWithChapterId(QStringLiteral("ch17"));
        // If ch17 is missing the loop stops early, and the check after the loop reports the
        // mismatch.
        if (!row)
            break;
        const QString id = QString::number(i);
        // Each cycle appends its number to a comma-separated list, so after three cycles it holds
        // "0,1,2".
        row->setPageCompleteIds(row->pageCompleteIds().isEmpty() ? id : row->pageCompleteIds() + ',' + id);
        db->updateDownloadChapter(*row);
    }
    report("1,000 read-modify-write cycles under the lock", t.nsecsElapsed(), cycles);
    const auto finalRow = db->getDownloadChapterWithChapterId(QStringLiteral("ch17"));
    // The check expects pageCompleteCount to equal 1,000, one for each id appended. It prints -1
    // when the row cannot be read.
    if (!finalRow || finalRow->pageCompleteCount() != cycles)
        std::printf("unexpected page count %d\n", finalRow ? finalRow->pageCompleteCount() : -1);
    db.reset();

    // Start-up: the file store opens its main database manager on the app's
    // store file, then the shelf manager loads the whole shelf into memory.
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    {
        // The seeding manager lives in its own block, so it is destroyed before the file store is
        // opened and timed.
        VEXODatabaseManager seed(VEXOPersistenceManager::dbFile());
        seed.addBookshelfWithBookshelfList(shelf);
    }
    t.restart();
    VEXOPersistenceManager fileStore;
    report("open the file store (its main database manager)", t.nsecsElapsed());
    t.restart();
    // Constructing the manager is what this timing measures as the full shelf load.
    const VEXOBookShelfManager shelfManager(fileStore);
    report("load 500 shelf entries through the shelf manager", t.nsecsElapsed());
    // The shelf is fetched again only to check its size, outside the timing.
    if (shelfManager.getAllBookshelf().size() != shelfSize)
        std::printf("unexpected shelf size %lld\n", qlonglong(shelfManager.getAllBookshelf().size()));
    return 0;
}
