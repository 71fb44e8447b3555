// The comic page's download and shelf actions against the stand-in site:
// what a download start writes, under the store lock, and hands the
// engine; a failed write; the download of all chapters and pause-all in a
// paid comic; the shelf toggle with its 500 limit and a double tap.

#include "ComicPageFixture.h"

#include "library/VEXOBoolshelf.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "store/VEXOBookshelfPendingDeletes.h"
#include "support/ServiceRecorder.h"

#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/NotificationCenter.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "platform/ProgressHUD.h"
#include "state/VEXOSystemConfig.h"
#include "store/VEXOBookShelfManager.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <thread>

using namespace comictest;

namespace {

QString hudText(QWidget* page)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(page);
    return hud ? hud->labelText() : QString();
}

QStringList idsOf(const QList<VEXODownloadChapterInfoDTO>& rows)
{
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& r : rows)
        ids << r.chapterId();
    return ids;
}

} // namespace

class TestComicActions : public QObject {
    Q_OBJECT
    Fixture m_f;
    QPointer<VEXOComicHomePageView> m_page;

    VEXOBookShelfManager& shelf()
    {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        if (!global.hasBookShelfManager()) // as start-up makes it, for a case run alone
            VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
        return global.bookShelfManager();
    }

    void clearShelf()
    {
        const QList<VEXOBookShelf> all = shelf().getAllBookshelf();
        for (const VEXOBookShelf& e : all)
            shelf().deleteBookshelf(e);
    }

    // The signed-in reader's web shelf holds exactly these comics.
    void setWebShelf(const QStringList& ids)
    {
        QString records;
        for (const QString& id : m_f.site->webShelf(m_f.user().userId()))
            records += id + QStringLiteral("|delete|0||");
        for (const QString& id : ids)
            records += QStringLiteral("%1|add|1000||").arg(id);
        VEXOBookShelfInfoSynchronizationService service;
        service.setComicIdsDate(records);
        testsupport::ServiceRecorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(recorder.error.isEmpty());
        QCOMPARE(m_f.site->webShelf(m_f.user().userId()).size(), ids.size());
    }

    // The shelf requests the site received, and the record text of the
    // last.
    int favRequests() const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_f.site->requestLog())
            n += r.path == QLatin1String("ios/pad/fav.php") ? 1 : 0;
        return n;
    }
    QString lastFavRecords() const
    {
        QString data;
        for (const devsite::RequestRecord& r : m_f.site->requestLog()) {
            if (r.path == QLatin1String("ios/pad/fav.php"))
                data = r.form.value(QStringLiteral("data"));
        }
        return QString::fromUtf8(QByteArray::fromBase64(data.toLatin1()));
    }

private slots:
    void initTestCase() { QVERIFY(m_f.start()); }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        m_f.site->clearFaults();
        dismissAlerts();
        delete m_page;
        m_f.engine.queue.clear();
        m_f.engine.begun.clear();
        m_f.engine.stopped.clear();
        m_f.root.switched.clear();
        m_f.signOut();
    }

    // One chapter: "comicInfo.txt", the comic's record with its counters
    // and the chapter's record are written while the store lock is held,
    // the notice follows, and the engine gets the record as stored.
    void downloadOneChapter()
    {
        const QString comicId = m_f.site->comicIdsOfKind(0).at(0);
        const devsite::ChapterRef chapter = m_f.site->comic(comicId)->chapters.at(1);
        const QString file = VEXOPersistenceManager::comicInfoFileWithComicId(comicId);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        const VEXODownloadChapterDTO row = *Fixture::row(m_page, chapter.chapterId);

        // Another thread holds the lock first; the page waits for it. What
        // that thread sees while it holds the lock must be nothing at all.
        platform::PersistentStoreCoordinator* lock = VEXODatabaseManager::persistentStoreCoordinator();
        QSemaphore held;
        std::atomic<bool> sawNothing { false };
        std::thread holder([&] {
            lock->lock();
            held.release();
            // Long enough for an unlocked write of the main thread to land.
            QThread::msleep(300);
            {
                VEXODatabaseManager own;
                sawNothing = !QFile::exists(file) && own.getDownloadChapterWithComicId(comicId).isEmpty()
                    && !own.getDownloadComicWithComic(comicId);
            }
            lock->unlock();
        });
        held.acquire();
        VEXOChapterCell* cell = Fixture::cell(m_page, chapter.chapterId);
        QVERIFY(cell);
        const bool tapped = person::tap(cell->downButton());
        holder.join();
        QVERIFY(tapped);
        QVERIFY(sawNothing);

        QCOMPARE(VEXOPersistenceManager::loadComicInfoWithFile(file)->comicId(), comicId);
        const std::optional<VEXODownloadComicInfoDTO> comic = m_f.db().getDownloadComicWithComic(comicId);
        QVERIFY(comic);
        QCOMPARE(comic->comicName(), m_f.site->comic(comicId)->name);
        QCOMPARE(comic->downloadingChapterCount(), 1);
        QCOMPARE(comic->downloadingPageCount(), chapter.pageCount);
        QCOMPARE(comic->downloadingPageSize(), chapter.sizeKb);
        const std::optional<VEXODownloadChapterInfoDTO> stored = m_f.db().getDownloadChapterWithChapterId(chapter.chapterId);
        QVERIFY(stored);
        QCOMPARE(stored->chapterIndex(), 1);
        QCOMPARE(stored->imageCount(), chapter.pageCount);
        QVERIFY(!stored->isFinishDownload());
        QCOMPARE(m_f.engine.begun.size(), 1);
        QCOMPARE(idsOf(m_f.engine.begun.first()), QStringList { chapter.chapterId });
        QCOMPARE(m_f.engine.begun.first().first().comicId(), comicId);
        QCOMPARE(m_f.engine.begun.first().first().chapterName(), stored->chapterName());
        QCOMPARE(hudText(m_page), QStringLiteral("已添加到下载队列，去下载页面看看吧~"));
        const QString notice = testsupport::noticeProblem(platform::ProgressHUD::HUDForView(m_page));
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
        QCOMPARE(Fixture::row(m_page, chapter.chapterId)->downloadStatus(), 1);

        // The same chapter again, paused: the stored record restarts, with
        // no second record, no counter change and no notice.
        m_f.engine.queue.clear();
        m_f.engine.begun.clear();
        QVERIFY(platform::ProgressHUD::hideHUDForView(m_page, false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_page->downloadChapter(*Fixture::row(m_page, chapter.chapterId));
        QCOMPARE(idsOf(m_f.engine.begun.first()), QStringList { chapter.chapterId });
        QCOMPARE(int(m_f.db().getDownloadChapterWithComicId(comicId).size()), 1);
        QCOMPARE(m_f.db().getDownloadComicWithComic(comicId)->downloadingChapterCount(), 1);
        QVERIFY(hudText(m_page).isEmpty());

        // Stopped from its row.
        PERSON_TAP(Fixture::cell(m_page, chapter.chapterId)->downButton());
        QCOMPARE(idsOf(m_f.engine.stopped.first()), QStringList { chapter.chapterId });
        QCOMPARE(Fixture::row(m_page, chapter.chapterId)->downloadStatus(), 3);
    }

    // Two chapters queued one right after the other: the notice of the
    // first keeps no tap from the rows beside it.
    void secondDownloadTapWhileTheNoticeShows()
    {
        const QString comicId = m_f.site->comicIdsOfKind(0).at(5);
        const QList<devsite::ChapterRef> chapters = m_f.site->comic(comicId)->chapters;
        QVERIFY(chapters.size() >= 2);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        PERSON_TAP(Fixture::cell(m_page, chapters.at(0).chapterId)->downButton());
        QVERIFY(platform::ProgressHUD::HUDForView(m_page));
        QTest::qWait(100);
        PERSON_TAP(Fixture::cell(m_page, chapters.at(1).chapterId)->downButton());
        QCOMPARE(m_f.engine.begun.size(), 2);
        QCOMPARE(idsOf(m_f.engine.begun.at(1)), QStringList { chapters.at(1).chapterId });
    }

    // "comicInfo.txt" cannot be written: the reader is told, nothing is
    // stored and nothing queued.
    void failedWriteQueuesNothing()
    {
        const QString comicId = m_f.site->comicIdsOfKind(0).at(1);
        QString folder = VEXOPersistenceManager::comicDirWithComicId(comicId);
        if (folder.endsWith('/'))
            folder.chop(1);
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        PERSON_TAP(Fixture::cell(m_page, m_page->chapterListDTOArray().first().chapterId())->downButton());
        QCOMPARE(hudText(m_page), QStringLiteral("添加下载失败，请检查存储空间后重试"));
        QVERIFY(m_f.db().getDownloadChapterWithComicId(comicId).isEmpty());
        QVERIFY(m_f.engine.begun.isEmpty());
        QFile::remove(folder);
    }

    // A paid comic, signed out: download-all counts and queues only what
    // the rule lets through, and its question names the chapters it leaves
    // out; then pause-all is offered and stops them. Once the rest is
    // downloaded, the grey button says why the paid chapters do not come.
    void downloadAllInAPaidComic()
    {
        const QString comicId = m_f.site->comicIdsOfKind(1).at(1);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QStringList allowed;
        qint64 kilobytes = 0;
        const std::optional<devsite::ComicRef> listed = m_f.site->comic(comicId);
        for (const devsite::ChapterRef& c : listed->chapters) {
            if (c.type != 2 || c.isView != 0) {
                allowed << c.chapterId;
                kilobytes += c.sizeKb;
            }
        }
        QVERIFY(allowed.size() < m_page->chapterListDTOArray().size());
        const QString leftOut = QStringLiteral("%1个付费章节需要登录并购买后才能下载")
                                    .arg(m_page->chapterListDTOArray().size() - allowed.size());
        VEXOChapterView* list = m_page->chapterView();
        QCOMPARE(list->allButtonImageName(), QStringLiteral("comicinfo"));
        QCOMPARE(list->getAllDownloadImageSize(), kilobytes);

        PERSON_TAP(list->allDownOrAllCancelButton());
        platform::AlertView* question = topAlert();
        QVERIFY(question);
        QCOMPARE(question->message(),
            VEXOChapterView::sizeQuestion(kilobytes) + QStringLiteral("\n（另有%1，不在这次下载之内）").arg(leftOut));
        QCOMPARE(question->buttonTitles(), QStringList({ "确定", "取消" }));
        question->clickButton(0);
        QCOMPARE(hudText(m_page), QStringLiteral("已添加到下载队列，去下载页面看看吧~"));

        QCOMPARE(m_f.engine.begun.size(), 1);
        QCOMPARE(idsOf(m_f.engine.begun.first()), allowed);
        QCOMPARE(idsOf(m_f.db().getDownloadChapterWithComicId(comicId)).size(), allowed.size());
        QCOMPARE(m_f.db().getDownloadComicWithComic(comicId)->downloadingChapterCount(), int(allowed.size()));
        QCOMPARE(list->allButtonImageName(), QStringLiteral("comicinfo_notdown"));

        PERSON_TAP(list->allDownOrAllCancelButton());
        QVERIFY(!topAlert());
        QCOMPARE(m_f.engine.stopped.size(), 1);
        QCOMPARE(idsOf(m_f.engine.stopped.first()), allowed);
        QCOMPARE(list->allButtonImageName(), QStringLiteral("comicinfo"));

        // Again: only the paused records restart, none is added.
        m_f.engine.begun.clear();
        m_page->allComicBeginDownload();
        QCOMPARE(idsOf(m_f.engine.begun.first()), allowed);
        QCOMPARE(m_f.db().getDownloadChapterWithComicId(comicId).size(), allowed.size());

        // Every allowed chapter downloaded: nothing to pause, nothing to
        // start, and the paid ones still missing.
        for (VEXODownloadChapterInfoDTO stored : m_f.db().getDownloadChapterWithComicId(comicId)) {
            stored.setIsFinishDownload(true);
            QVERIFY(m_f.db().updateDownloadChapter(stored));
        }
        m_f.engine.queue.clear();
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ComicHomePageViewFailNotification"), nullptr, { { "DownloadUpdateComicId", comicId } });
        QCOMPARE(list->allButtonImageName(), QStringLiteral("comicinfo_notdown"));
        m_f.engine.stopped.clear();
        PERSON_TAP(list->allDownOrAllCancelButton());
        QVERIFY(m_f.engine.stopped.isEmpty());
        platform::AlertView* why = topAlert();
        QVERIFY(why);
        QCOMPARE(why->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(why->message(), QStringLiteral("没有可以全部下载的章节了：%1。").arg(leftOut));
    }

    // The shelf toggle: a guest goes to the user panel; a reader adds and
    // removes; a second tap during the removal's half second removes once.
    void shelfToggle()
    {
        clearShelf();
        const QString comicId = m_f.site->comicIdsOfKind(0).at(2);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(m_f.root.switched, QList<int> { 109 });
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));

        m_f.signIn(QStringLiteral("reader"));
        PERSON_TAP(m_page->addBookShelfButton());
        const std::optional<VEXOBookShelf> entry = shelf().getBookshelfWithComicId(comicId);
        QVERIFY(entry);
        QCOMPARE(entry->comicName(), m_f.site->comic(comicId)->name);
        QVERIFY(entry->isNotRead());
        QVERIFY(!entry->isHasUpdate());
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        QCOMPARE(hudText(m_page), QStringLiteral("成功添加书架"));
        // With its tick above the words, whole and on top.
        platform::ProgressHUD* added = platform::ProgressHUD::HUDForView(m_page);
        QCOMPARE(added->mode(), platform::ProgressHUD::Mode::CustomView);
        auto* tick = qobject_cast<platform::ImageView*>(added->customView());
        QVERIFY(tick && tick->isVisible());
        QCOMPARE(tick->image().toImage().convertToFormat(QImage::Format_ARGB32),
            platform::ImageLibrary::image(QStringLiteral("rightcue.png")).convertToFormat(QImage::Format_ARGB32));
        QVERIFY2(testsupport::noticeProblem(added).isEmpty(), qPrintable(testsupport::noticeProblem(added)));
        QVERIFY(platform::ProgressHUD::hideHUDForView(m_page, false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The shelf holds the comic twice (the manager allows it): a double
        // tap must still take only one entry away.
        shelf().addBookshelf(*entry);
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(hudText(m_page), QStringLiteral("正在取消中...."));
        QVERIFY2(testsupport::noticeProblems(m_page).isEmpty(), qPrintable(testsupport::noticeProblems(m_page).join("; ")));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        // The overlay keeps a finger off the button; the guard itself is
        // what this second call is about.
        m_page->addBookShelfBtnClick();
        QTRY_VERIFY(!m_page->isShelfRemovalPending());
        int left = 0;
        for (const VEXOBookShelf& e : shelf().getAllBookshelf())
            left += e.comicId() == comicId ? 1 : 0;
        QCOMPARE(left, 1);
        clearShelf();
    }

    // A comic on the reader's web shelf, taken off on its page: the site is
    // told as the shelf screen tells it, at once, or, when that request
    // fails (told as the shelf screen tells it), by the next shelf request,
    // which carries the kept delete ahead of its own records. Either way
    // the next sync does not bring the comic back.
    void shelfRemovalReachesTheSite_data()
    {
        QTest::addColumn<bool>("siteFails");
        QTest::newRow("the site takes the delete") << false;
        QTest::newRow("the delete's request fails") << true;
    }
    void shelfRemovalReachesTheSite()
    {
        QFETCH(bool, siteFails);
        clearShelf();
        m_f.signIn(QStringLiteral("reader"));
        const QString userId = m_f.user().userId();
        const QString comicId = m_f.site->comicIdsOfKind(0).at(siteFails ? 6 : 5);
        const QString kept = m_f.site->comicIdsOfKind(0).at(7);
        setWebShelf({ comicId, kept });
        VEXOBookShelf entry;
        entry.setComicId(comicId);
        entry.setComicName(m_f.site->comic(comicId)->name);
        entry.setAdddateTime(QDateTime::fromSecsSinceEpoch(100));
        VEXOBookShelf other = entry;
        other.setComicId(kept);
        QVERIFY(shelf().addBookshelfList({ entry, other }));
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        m_f.site->clearRequestLog();
        if (siteFails) {
            devsite::FaultRule reset;
            reset.mode = devsite::Fault::Reset;
            reset.count = 1;
            m_f.site->setFault(QStringLiteral("ios/pad/fav.php"), reset);
        }

        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(hudText(m_page), QStringLiteral("正在取消中...."));
        QTRY_VERIFY(!m_page->isShelfRemovalPending());
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        const QString record = comicId + QStringLiteral("|delete|100||");
        QTRY_VERIFY_WITH_TIMEOUT(favRequests() == 1, 10000);
        QCOMPARE(lastFavRecords(), record);
        if (siteFails) {
            QTRY_VERIFY_WITH_TIMEOUT(topAlert(), 10000);
            QCOMPARE(topAlert()->message(), QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
            QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
            dismissAlerts();
            QCOMPARE(VEXOBookshelfPendingDeletes::recordsOf(userId), QStringList { record });
            QCOMPARE(m_f.site->webShelf(userId).size(), 2);
        } else {
            QTRY_COMPARE(m_f.site->webShelf(userId), QStringList { kept });
            QTRY_VERIFY(VEXOBookshelfPendingDeletes::recordsOf(userId).isEmpty());
            QVERIFY(!topAlert());
        }

        // The shelf screen's sync: the comic stays off the shelf.
        VEXOBoolshelf list(QRect(0, 0, 575, 700));
        list.bookshelfToOrientation(1);
        list.show();
        QTRY_VERIFY_WITH_TIMEOUT(topAlert() && list.requestsInFlight() == 0, 10000);
        QCOMPARE(topAlert()->message(), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        dismissAlerts();
        QCOMPARE(m_f.site->webShelf(userId), QStringList { kept });
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        QVERIFY(VEXOBookshelfPendingDeletes::recordsOf(userId).isEmpty());
        if (siteFails)
            QCOMPARE(lastFavRecords(), record + kept + QStringLiteral("|add|100||"));
        clearShelf();
    }

    // 499 on the shelf: the 500th goes on with its notice; the 501st does
    // not.
    void shelfLimit()
    {
        clearShelf();
        m_f.signIn(QStringLiteral("reader"));
        const int capacity = VEXOSystemConfig::getMaxBookshelfCapacity();
        QList<VEXOBookShelf> filler;
        for (int i = 0; i < capacity - 1; ++i) {
            VEXOBookShelf e;
            e.setComicId(QStringLiteral("x%1").arg(i));
            filler << e;
        }
        QVERIFY(shelf().addBookshelfList(filler));
        m_page = m_f.openPage(m_f.site->comicIdsOfKind(0).at(3));
        QVERIFY(m_page);
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(topAlert()->message(), QStringLiteral("书架刚刚装满500部漫画，请整理好书架"));
        QCOMPARE(topAlert()->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(int(shelf().getAllBookshelf().size()), capacity);
        dismissAlerts();

        const QString another = m_f.site->comicIdsOfKind(0).at(4);
        m_page->setComicId(another);
        m_page->initBookshelfAndReadHistory();
        QVERIFY(m_f.reload(m_page));
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(m_page)); // the 500th's notice
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(topAlert()->message(), QStringLiteral("书架最多保存500部漫画，请先整理书架！"));
        QCOMPARE(int(shelf().getAllBookshelf().size()), capacity);
        QVERIFY(!shelf().getBookshelfWithComicId(another));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        clearShelf();
    }
};

QTEST_MAIN(TestComicActions)
#include "tst_comicactions.moc"
