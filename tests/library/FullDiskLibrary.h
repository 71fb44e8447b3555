#pragma once

// What the library suites on a full disk share: a record of each list the
// library screens show (a shelf entry, a bookmark, a recent read and a
// downloaded chapter with its files) written into a store, and the rows
// those screens show.

#include "library/DownloadScreenFixture.h"

#include "library/VEXOBookshelfEmptyCell.h"
#include "library/VEXOMyBookmarkCell.h"
#include "library/VEXOMyBookshelfCell.h"
#include "library/VEXOMyRecentreadCell.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "platform/TableView.h"
#include "support/Person.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStorageInfo>

namespace fulldisktest {

// The ids of one record of each kind; the downloaded chapter is finished
// and has `pages` page images of 64 KB in its folder.
struct Records {
    QString shelfComic;
    QString markComic;
    QString readComic;
    QString downloadComic;
    QString downloadChapter;
    int pages = 8;
};

inline Records recordsNamed(const QString& prefix)
{
    return { prefix + QStringLiteral("1"), prefix + QStringLiteral("2"), prefix + QStringLiteral("3"),
        prefix + QStringLiteral("4"), prefix + QStringLiteral("41") };
}

template <typename Row>
void fillPlace(Row* row, const QString& comicId)
{
    row->setComicId(comicId);
    row->setComicName(QStringLiteral("漫画") + comicId);
    row->setChapterId(QStringLiteral("ch-") + comicId);
    row->setChapterName(QStringLiteral("第3话"));
    row->setChapterIndex(2);
    row->setPageId(QStringLiteral("pg-") + comicId);
    row->setPageIndex(4);
}

// Writes the records into `db` (the store) and the downloaded chapter's
// files into the comic-book folder of the current home.
inline void writeRecords(VEXODatabaseManager& db, const Records& r)
{
    VEXOBookShelf entry;
    entry.setComicId(r.shelfComic);
    entry.setComicName(QStringLiteral("架上的漫画"));
    QVERIFY(db.addBookshelfWithBookshelfList({ entry }));
    auto* mark = db.managedObjectContext()->insertNewObject<Bookmark>();
    fillPlace(mark, r.markComic);
    mark->setAddBookmarkTime(QDateTime::fromSecsSinceEpoch(1000));
    auto* read = db.managedObjectContext()->insertNewObject<RecentReadInfo>();
    fillPlace(read, r.readComic);
    read->setReadTime(QDateTime::fromSecsSinceEpoch(2000));
    QVERIFY(db.save());

    downloadtest::ChapterSpec chapter { r.downloadComic, r.downloadChapter, 0, r.pages, 512, 0, 0, true };
    downloadtest::addRows(db, { chapter });
    const QString folder = VEXOPersistenceManager::chapterDirWithComicId(r.downloadComic, r.downloadChapter);
    QVERIFY(QDir().mkpath(folder));
    QByteArray bytes(64 * 1024, '\0');
    for (int i = 0; i < r.pages; ++i) {
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        QFile page(folder + QStringLiteral("%1p%2.png").arg(r.downloadChapter).arg(i));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QCOMPARE(page.write(bytes), qint64(bytes.size()));
    }
    QFile info(VEXOPersistenceManager::comicInfoFileWithComicId(r.downloadComic));
    QVERIFY(info.open(QIODevice::WriteOnly));
    QVERIFY(info.write("comic") > 0);
}

// What a list shows, one text per row: the comic id of a shelf, bookmark or
// recent-read row, "(empty)" for the empty list's row.
inline QStringList shownRows(platform::TableView* table)
{
    QStringList out;
    for (int section = 0; section < table->numberOfSections(); ++section) {
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
            platform::TableViewCell* cell = table->cellForRowAtIndexPath({ section, row });
            if (auto* mark = dynamic_cast<VEXOMyBookmarkCell*>(cell))
                out << mark->bookmark().comicId();
            else if (auto* read = dynamic_cast<VEXOMyRecentreadCell*>(cell))
                out << read->recendRead().comicId();
            else if (auto* shelf = dynamic_cast<VEXOMyBookshelfCell*>(cell))
                out << shelf->bookShelfDTO().comicId();
            else if (dynamic_cast<VEXOBookshelfEmptyCell*>(cell))
                out << QStringLiteral("(empty)");
        }
    }
    return out;
}

inline qint64 freeBytes(const QString& path)
{
    return QStorageInfo(path).bytesAvailable();
}

// The "下载完成" tab's delete of the records' comic on `screen` (made, not
// yet shown) with the disk full: the chapter's files go, their room is
// free again, nothing failed is told, and the next start reads no row of
// the chapter and counts nothing for the comic.
inline void deleteDownloadsOnAFullDisk(VEXODownloadView* screen, const Records& r)
{
    const QString folder = VEXOPersistenceManager::chapterDirWithComicId(r.downloadComic, r.downloadChapter);
    QVERIFY(QFileInfo::exists(folder));
    screen->downloadToOrientation(3);
    screen->show();
    PERSON_TAP(screen->tabLabel(VEXODownloadView::kFinishedTabTag));
    PERSON_TAP(screen->editButton());
    QVERIFY(downloadtest::comicCellOf(screen, r.downloadComic));
    const qint64 freeBefore = freeBytes(folder);
    QVERIFY2(freeBefore < 64 * 1024, qPrintable(QString::number(freeBefore)));

    PERSON_TAP(downloadtest::comicCellOf(screen, r.downloadComic)->deleteBtn());
    QVERIFY(!platform::ProgressHUD::HUDForView(screen));
    QVERIFY(!QFileInfo::exists(folder));
    const qint64 freeAfter = freeBytes(VEXOPersistenceManager::comicDirWithComicId(r.downloadComic));
    QVERIFY2(freeAfter >= freeBefore + r.pages * 64 * 1024 * 3 / 4,
        qPrintable(QStringLiteral("%1 -> %2").arg(freeBefore).arg(freeAfter)));
    QVERIFY(!downloadtest::comicCellOf(screen, r.downloadComic));
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    QVERIFY(!db.getDownloadChapterWithChapterId(r.downloadChapter));
    VEXODatabaseManager nextStart;
    QVERIFY(!nextStart.getDownloadChapterWithChapterId(r.downloadChapter));
    QCOMPARE(downloadtest::countersOf(*nextStart.getDownloadComicWithComic(r.downloadComic)),
        (QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 }));
}

} // namespace fulldisktest
