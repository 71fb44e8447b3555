#pragma once

// Set-up shared by the suites that walk the running app's screens: the app
// started against the stand-in site, the screen turned, and the download
// store and the shelf filled with the site's comics. The names stored are a
// parameter: the site's own, or one text in their place.

#include "app/VEXOAppDelegate.h"
#include "app/VEXORootViewController.h"
#include "library/VEXODownloadCounters.h"
#include "model/Bookmark.h"
#include "model/RecentReadInfo.h"
#include "model/VEXOBookShelf.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/TabletWindow.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace testsupport {

// The home, the instant animations and the shots folder (INKFOX_SHOTS_DIR,
// made if set) a walk starts with.
inline void prepareWalk(std::unique_ptr<TestHome>& home, QString& shots)
{
    qputenv("INKFOX_SECRET_BACKEND", "file");
    home = std::make_unique<TestHome>();
    platform::setAnimationTimeScale(0);
    shots = qEnvironmentVariable("INKFOX_SHOTS_DIR");
    if (!shots.isEmpty())
        QVERIFY(QDir().mkpath(shots));
}

// Starts the app and waits for its window and its start-up network check.
inline void startApp(std::unique_ptr<VEXOAppDelegate>& delegate)
{
    delegate = std::make_unique<VEXOAppDelegate>();
    QSignalSpy checked(delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
    delegate->didFinishLaunching();
    QVERIFY(QTest::qWaitForWindowExposed(delegate->window()));
    QVERIFY(!checked.isEmpty() || checked.wait(testsupport::waitMs(10000)));
}

// Turns the screen with Ctrl+R, as a person does, unless it is turned so.
inline void turnTo(platform::TabletWindow* window, bool portrait)
{
    const int orientation = portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight;
    if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        person::key(window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
    }
}

#ifdef INKFOX_HAVE_DEVSITE
// The text stored in place of `own`: `text` where it is given, else `own`.
inline QString nameOr(const QString& text, const QString& own) { return text.isEmpty() ? own : text; }

// A comic of the stand-in site with at least three chapters, in the app's
// download store: one finished chapter and two unfinished ones (one half
// stored). Its names and its chapters' are `text`, or the site's own where
// `text` is empty. Nothing happens when the store holds a comic already.
inline void fillDownloads(StandInSite& site, const QString& text = QString())
{
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    if (!db.getAllDownloadComic().isEmpty())
        return;
    for (const QString& comicId : site.comicIdsOfKind(0)) {
        const devsite::ComicRef comic = *site.comic(comicId);
        if (comic.chapters.size() < 3)
            continue;
        VEXODownloadComicInfoDTO record;
        record.setComicId(comic.comicId);
        record.setComicName(nameOr(text, comic.name));
        record.setAuthorName(nameOr(text, comic.author));
        QVERIFY(db.addDownlaodComicWithComic(record));
        QList<VEXODownloadChapterInfoDTO> chapters;
        for (int i = 0; i < 3; ++i) {
            const devsite::ChapterRef& c = comic.chapters.at(i);
            VEXODownloadChapterInfoDTO chapter;
            chapter.setComicId(c.comicId);
            chapter.setChapterId(c.chapterId);
            chapter.setChapterName(nameOr(text, c.name));
            chapter.setChapterIndex(c.index);
            chapter.setImageCount(c.pageCount);
            chapter.setImageSize(c.sizeKb);
            QVERIFY(db.addDownlaodChapter(chapter));
            QStringList done;
            for (int p = 0; p < (i == 0 ? c.pageCount : i == 1 ? c.pageCount / 2 : 0); ++p)
                done << QStringLiteral("%1-%2").arg(c.chapterId).arg(p);
            chapter.setPageCompleteIds(done.join(QLatin1Char(',')));
            chapter.setTucaoCompleteIds(done.join(QLatin1Char(',')));
            chapter.setIsFinishDownload(i == 0);
            QVERIFY(db.updateDownloadChapter(chapter));
            chapters << chapter;
        }
        QVERIFY(db.updateDownlaodComicWithComic(VEXODownloadCounters::fromChapters(record, chapters)));
        return;
    }
}

// How the shelf is filled from the site's first comics.
struct ShelfFill {
    int comics = 3;
    // The first `marked` of them also get a bookmark and a recent read.
    int marked = 3;
    // Stored in place of every comic and chapter name; empty: the site's own.
    QString text;
    // Whatever else a suite sets on the i-th entry (covers, unread marks).
    std::function<void(int, const devsite::ComicRef&, VEXOBookShelf&)> entry;
};

// The site's first comics on the shelf, with bookmarks and recent reads at
// their first chapter.
inline void fillShelf(StandInSite& site, const ShelfFill& fill)
{
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    QList<VEXOBookShelf> entries;
    const QStringList ids = site.comicIds().mid(0, fill.comics);
    for (int i = 0; i < ids.size(); ++i) {
        const std::optional<devsite::ComicRef> comic = site.comic(ids[i]);
        QVERIFY(comic && !comic->chapters.isEmpty());
        VEXOBookShelf e;
        e.setComicId(comic->comicId);
        e.setComicName(nameOr(fill.text, comic->name));
        e.setNameFirstletter(QString(QChar('A' + i)));
        e.setLatestUpdateChapterName(nameOr(fill.text, comic->chapters.last().name));
        e.setLatestReadChapterName(nameOr(fill.text, comic->chapters.first().name));
        e.setUpdateTime(QDateTime::currentDateTime().addDays(-i));
        e.setIsHasUpdate(i == 0);
        if (fill.entry)
            fill.entry(i, *comic, e);
        entries << e;

        const devsite::ChapterRef chapter = comic->chapters.first();
        if (i < fill.marked) {
            auto* mark = db.managedObjectContext()->insertNewObject<Bookmark>();
            auto* read = db.managedObjectContext()->insertNewObject<RecentReadInfo>();
            for (PagePlaceRow* row : std::initializer_list<PagePlaceRow*> { mark, read }) {
                row->setComicId(comic->comicId);
                row->setComicName(nameOr(fill.text, comic->name));
                row->setChapterId(chapter.chapterId);
                row->setChapterName(nameOr(fill.text, chapter.name));
                row->setPageId(QStringLiteral("kFirstPage"));
                row->setPageIndex(i + 1);
            }
            mark->setAddBookmarkTime(QDateTime::currentDateTime().addSecs(-60 * i));
            read->setReadTime(QDateTime::currentDateTime().addSecs(-60 * i));
        }
    }
    QVERIFY(db.save());
    VEXOAppGlobalData::shareAppGlobalData().bookShelfManager().addBookshelfList(entries);
}
#endif

} // namespace testsupport
