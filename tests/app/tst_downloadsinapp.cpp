// The download screens in the running app against the stand-in site, acted
// on through the window: what the status bar says when a chapter ends, how
// the detail panel and the screen row behind it follow the chapters, and a
// download of a whole comic that starts while the disk is slow to sync.

#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOCountText.h"
#include "common/VEXOScreenMakers.h"
#include "library/DownloadScreenFixture.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadCell.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadView.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DiskSpace.h"
#include "platform/DiskWriter.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/StatusBarNotice.h"
#include "platform/TabletWindow.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/SyncCount.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>

#include <memory>

using namespace downloadtest;

class TestDownloadsInApp : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }
    VEXODatabaseManager& db() const { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

    // The download screen's unfinished tab, built afresh from the store:
    // the reader comes to it from another dock entry.
    VEXODownloadView* openUnfinishedTab()
    {
        if (!person::tap(root()->dockView()->button(105)) || !person::tap(root()->dockView()->button(106)))
            return nullptr;
        VEXODownloadView* screen = root()->downloadView();
        if (!screen || !person::tap(screen->tabLabel(VEXODownloadView::kDownloadingTabTag)))
            return nullptr;
        return screen;
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        // Not the first start: no welcome pager over the dock.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(5);
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().saveAppStatus());
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(!checked.isEmpty() || checked.wait(10000));
        // The version answer switches purchasing, and with it the notices, on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_delegate->checkVersionService(), 10000);
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore(), 0);
    }

    void init()
    {
        m_site->clearFaults();
        clearDownloads(db());
    }

    void cleanup()
    {
        testsupport::syncs::stop();
        platform::DiskSpace::setBytesAvailableForTesting(-1);
        qDeleteAll(platform::AlertView::visibleAlerts());
        if (platform::StatusBarNotice* notice = platform::StatusBarNotice::current(window()))
            notice->dismiss(false);
    }

    void cleanupTestCase()
    {
        m_delegate.reset();
    }

    // A chapter started from its row ends; the status bar says how, and a
    // chapter that failed or was paused for lack of space carries the
    // failure mark, never the tick of a finished one.
    void endOfAChapterInTheStatusBar_data()
    {
        QTest::addColumn<QString>("faultPath");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("mark");
        using M = platform::StatusBarNotice::Mark;
        const int none = int(devsite::Fault::None);
        QTest::newRow("finished") << QString() << none << false << "'%1'下载完成!" << int(M::Finished);
        QTest::newRow("page list failed") << "ios/pad/chapter_127.php" << int(devsite::Fault::Http404) << false
                                          << "'%1'下载失败，取得章节信息失败!" << int(M::Failed);
        QTest::newRow("pages failed") << "img/page/*" << int(devsite::Fault::Http404) << false
                                      << "'%1'下载失败，下载漫画失败!" << int(M::Failed);
        QTest::newRow("page comments failed") << "ios/pad/get_tucao.php" << int(devsite::Fault::Http500) << false
                                              << "'%1'下载失败，下载吐槽信息失败!" << int(M::Failed);
        QTest::newRow("paused, disk full") << QString() << none << true << "'%1'下载暂停，存储空间不足!"
                                           << int(M::Failed);
    }

    void endOfAChapterInTheStatusBar()
    {
        QFETCH(QString, faultPath);
        QFETCH(int, fault);
        QFETCH(bool, diskFull);
        QFETCH(QString, said);
        QFETCH(int, mark);
        const devsite::ChapterRef chapter = freeChapters(*m_site, 1, 6).constFirst();
        addSiteChapters(db(), { chapter });
        if (!faultPath.isEmpty())
            m_site->setFault(faultPath, { devsite::Fault(fault) });
        platform::DiskSpace::setBytesAvailableForTesting(diskFull ? 0 : -1);

        VEXODownloadView* screen = openUnfinishedTab();
        QVERIFY(screen);
        QTRY_VERIFY(comicCellOf(screen, chapter.comicId));
        PERSON_TAP(comicCellOf(screen, chapter.comicId)->optionBtn());
        const QString text = said.arg(chapter.name);
        QTRY_VERIFY_WITH_TIMEOUT(platform::StatusBarNotice::current(window())
                && platform::StatusBarNotice::current(window())->text() == text,
            20000);
        // Its time up, the notice goes by itself.
        const QPointer<platform::StatusBarNotice> notice = platform::StatusBarNotice::current(window());
        QCOMPARE(int(notice->mark()), mark);
        QCOMPARE(notice->isFinishMessage(), mark == int(platform::StatusBarNotice::Mark::Finished));
        // Shown across the top of the window, with the red cross or the
        // green tick that a person sees in front of the text.
        QTRY_COMPARE(notice->geometry(), QRect(0, 0, window()->width(), platform::StatusBarNotice::kHeight));
        QVERIFY(notice->isVisible());
        // A full disk is said in an alert as well, which shades the window
        // until it is read; read, the notice shows in its own colours.
        if (diskFull) {
            QTRY_COMPARE(platform::AlertView::visibleAlerts().size(), 1);
            PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0));
        }
        QVERIFY2(notice, "the notice went before the alert was read");
        const QImage shot = window()->grab(notice->geometry()).toImage();
        int red = 0, green = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 170 && c.green() < 120 && c.blue() < 120;
                green += c.green() > 150 && c.red() < 170 && c.blue() < 100;
            }
        }
        const bool failed = mark == int(platform::StatusBarNotice::Mark::Failed);
        QVERIFY2(failed ? red > 0 && green == 0 : green > 0 && red == 0,
            qPrintable(QStringLiteral("red %1, green %2 pixels").arg(red).arg(green)));
    }

    // A chapter that ends while the reader is open: its notice stands under
    // the reader's top bar while the bars show, so that the title stays
    // readable; with the bars hidden it goes to the top of the window, and
    // it stays there once the reader has gone.
    void endOfAChapterUnderTheReadersBar()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(*m_site, 2, 6);
        QCOMPARE(chapters.size(), 2);
        const devsite::ChapterRef downloaded = chapters.first();
        const devsite::ChapterRef read = chapters.last();
        addSiteChapters(db(), { downloaded });
        // The chapter's page list comes late, after the reader has opened.
        devsite::FaultRule late;
        late.mode = devsite::Fault::Delay;
        late.delayMs = testsupport::waitMs(1500);
        late.count = 1;
        m_site->setFault(QStringLiteral("ios/pad/chapter_127.php"), late);
        VEXODownloadView* screen = openUnfinishedTab();
        QVERIFY(screen);
        QTRY_VERIFY(comicCellOf(screen, downloaded.comicId));
        PERSON_TAP(comicCellOf(screen, downloaded.comicId)->optionBtn());

        QPointer<VEXOReadHomePageViewController> reader = qobject_cast<VEXOReadHomePageViewController*>(
            VEXOScreenMakers::openReadHomePage(read.comicId, read.chapterId, QStringLiteral("kFirstPage")));
        QVERIFY(reader);
        const auto close = qScopeGuard([&reader] { delete reader; });
        QTRY_VERIFY_WITH_TIMEOUT(reader->comicViewManager()->pageView(0)
                && reader->comicViewManager()->pageView(0)->hasImage() && !reader->isOrientationPending(),
            10000);
        if (reader->isMenuHidden())
            PERSON_TAP(reader->comicViewManager()->pageView(0));
        QTRY_VERIFY(!reader->isMenuHidden());
        platform::Label* title = reader->menuView()->comicBasicInf();
        QWidget* bar = reader->menuView()->topToolBar();
        const QRect titleRect(title->mapTo(window(), QPoint(0, 0)), title->size());
        const int barBottom = bar->mapTo(window(), QPoint(0, bar->height())).y();

        const QString text = QStringLiteral("'%1'下载完成!").arg(downloaded.name);
        QTRY_VERIFY_WITH_TIMEOUT(platform::StatusBarNotice::current(window())
                && platform::StatusBarNotice::current(window())->text() == text,
            20000);
        QPointer<platform::StatusBarNotice> notice = platform::StatusBarNotice::current(window());
        QVERIFY2(!notice->geometry().intersects(titleRect),
            qPrintable(QStringLiteral("the notice at %1,%2 covers the title at %3,%4")
                           .arg(notice->x())
                           .arg(notice->y())
                           .arg(titleRect.x())
                           .arg(titleRect.y())));
        QCOMPARE(notice->geometry(), QRect(0, barBottom, window()->width(), platform::StatusBarNotice::kHeight));
        QVERIFY(notice->isVisible());

        // The bars hidden by a tap on the page (apart from the first, so no
        // double tap): the top is free again.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(reader->comicViewManager()->pageView(0));
        QTRY_VERIFY(reader->isMenuHidden());
        QCOMPARE(platform::StatusBarNotice::topInset(window()), 0);
        if (notice)
            QCOMPARE(notice->y(), 0);
        // A second tap, past the double-tap interval, shows the bars again.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(reader->comicViewManager()->pageView(0));
        QTRY_VERIFY(!reader->isMenuHidden());
        QCOMPARE(platform::StatusBarNotice::topInset(window()), barBottom);
        PERSON_TAP(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
        QCOMPARE(platform::StatusBarNotice::topInset(window()), 0);
    }

    // The detail panel over the unfinished tab: its totals line counts the
    // chapters it lists, and the screen row behind it follows what the
    // reader does in the panel (pause, delete) and what the downloads do,
    // while the panel stays open.
    void panelAndRowFollowTheChapters()
    {
        const QList<devsite::ChapterRef> chapters = chaptersOfOneComic(*m_site, 2);
        QCOMPARE(chapters.size(), 2);
        addSiteChapters(db(), chapters);
        const devsite::ChapterRef& kept = chapters.at(0);
        const devsite::ChapterRef& deleted = chapters.at(1);
        const QString comicId = kept.comicId;
        const QString bothTotals = VEXOCountText::downloadTotals(2, kept.pageCount + deleted.pageCount,
            kept.sizeKb + deleted.sizeKb);
        const QString keptTotals = VEXOCountText::downloadTotals(1, kept.pageCount, kept.sizeKb);
        const QString keptRow = VEXOCountText::downloadCounts(1, kept.pageCount, kept.sizeKb);

        VEXODownloadView* screen = openUnfinishedTab();
        QVERIFY(screen);
        QTRY_VERIFY(comicCellOf(screen, comicId));
        PERSON_TAP_AT(comicCellOf(screen, comicId)->contentView(), QPoint(300, 20));
        QPointer<VEXODownloadDetailView> panel = screen->detailView();
        QVERIFY(panel && !panel->isFinshDownloadMode());
        QCOMPARE(panel->comicInfoLabel()->text(), bothTotals);
        const auto panelRow = [&](const QString& chapterId) { return chapterCellOf(panel, chapterId); };

        // Started and paused again in the panel: the row behind says so.
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 200;
        m_site->setFault(QStringLiteral("img/page/*"), slow);
        QTRY_VERIFY(panelRow(kept.chapterId));
        PERSON_TAP(panelRow(kept.chapterId)->optionBtn());
        QTRY_COMPARE(comicCellOf(screen, comicId)->optionCode(), int(VEXOComicDownloadOptionPause));
        PERSON_TAP(panelRow(kept.chapterId)->optionBtn());
        QCOMPARE(panelRow(kept.chapterId)->downloadState()->text(), QStringLiteral("暂停"));
        QTRY_COMPARE(comicCellOf(screen, comicId)->optionCode(), int(VEXOComicDownloadOptionStart));

        // A chapter deleted in the panel leaves its totals and the row's.
        PERSON_TAP(panel->editBtn());
        PERSON_TAP(panelRow(deleted.chapterId)->optionBtn());
        QTRY_COMPARE(panel->comicInfoLabel()->text(), keptTotals);
        QTRY_COMPARE(comicCellOf(screen, comicId)->comicInfo()->text(), keptRow);
        QCOMPARE(screen->tabLabel(VEXODownloadView::kDownloadingTabTag)->text(), QStringLiteral("正在下载(1)"));

        // The last chapter finishes: it leaves the panel's list and its
        // totals, and the comic leaves the unfinished tab behind it.
        m_site->clearFaults();
        PERSON_TAP(panel->editBtn());
        PERSON_TAP(panelRow(kept.chapterId)->optionBtn());
        QTRY_VERIFY_WITH_TIMEOUT(panel->shownRows().isEmpty(), 30000);
        QTRY_COMPARE(panel->comicInfoLabel()->text(), VEXOCountText::downloadTotals(0, 0, 0));
        QTRY_VERIFY(!comicCellOf(screen, comicId));
        QCOMPARE(screen->tabLabel(VEXODownloadView::kDownloadingTabTag)->text(), QStringLiteral("正在下载"));
        QVERIFY(panel->isVisible());
    }

    // 全部下载 -> 确定 on a comic's page while the disk takes its time over
    // every sync of the app's files: the disk writer is held up in one, and
    // a worker's save (a download's row) that begins the store's log anew
    // has just been made. The first page list reaches the site while the
    // syncs still wait: nothing between the answer and the first request
    // waits for the disk, nor for a lock that something syncing holds.
    void downloadAllStartsWhileTheDiskSyncs()
    {
        if (!testsupport::syncs::available())
            QSKIP("the sanitizers take the calls this case holds");
        const QString comicId = freeChapters(*m_site, 1).constFirst().comicId;
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        QTRY_VERIFY(!page->chapterListDTOArray().isEmpty());
        QTRY_VERIFY(page->chapterView()->allDownOrAllCancelButton()->isVisible());

        // Every page of the store's log in the store, as after a
        // checkpoint: the next save begins the log anew.
        const QString store = VEXOPersistenceManager::dbFile();
        const auto checkpointed = [&store] {
            bool whole = false;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ckpt"));
                db.setDatabaseName(store);
                QSqlQuery q(db);
                whole = db.open() && q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next()
                    && q.value(0).toInt() == 0 && q.value(1).toInt() == q.value(2).toInt();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("ckpt"));
            return whole;
        };
        QTRY_VERIFY(checkpointed());

        // Long enough never to end before a prompt request under any load;
        // the witness is that it has not ended when the request is in.
        constexpr int kHoldMs = 30000;
        testsupport::syncs::watch(m_home->path());
        testsupport::syncs::hold(kHoldMs);
        platform::DiskWriter::shared().write(m_home->filePath(QStringLiteral("slow-disk.bin")), QByteArray(4096, 'x'));
        std::atomic<bool> rowSaved { false };
        std::unique_ptr<QThread> worker(QThread::create([&store, &rowSaved] {
            VEXODatabaseManager own(store);
            VEXODownloadComicInfoDTO row;
            row.setComicId(QStringLiteral("slowdisk"));
            rowSaved = own.addDownlaodComicWithComic(row);
        }));
        worker->start();
        // The writer waits in its sync; the row is saved, or waits in the
        // sync of the log its save began.
        QTRY_VERIFY(testsupport::syncs::heldNow() >= (rowSaved ? 1 : 2));
        m_site->clearRequestLog();
        const auto pageListsAsked = [this] {
            int asked = 0;
            for (const devsite::RequestRecord& r : m_site->requestLog())
                asked += r.path == QLatin1String("ios/pad/chapter_127.php") ? 1 : 0;
            return asked;
        };

        PERSON_TAP(page->chapterView()->allDownOrAllCancelButton());
        QTRY_COMPARE(platform::AlertView::visibleAlerts().size(), 1);
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_VERIFY_WITH_TIMEOUT(pageListsAsked() > 0, kHoldMs);
        const bool stillHeld = !testsupport::syncs::holdExpired() && testsupport::syncs::heldNow() > 0;
        testsupport::syncs::stop();
        QVERIFY(worker->wait(30000));
        QVERIFY2(stillHeld, "the first request waited for the disk");
        QVERIFY(rowSaved);

        // Paused again (全部暂停), and the page goes.
        QTRY_COMPARE(page->chapterView()->allButtonImageName(), QStringLiteral("comicinfo_notdown"));
        PERSON_TAP(page->chapterView()->allDownOrAllCancelButton());
        VEXODownloadManager* engine = VEXODownloadManager::shareDownloadManagerObj();
        QTRY_VERIFY(engine->downloadChaperList().isEmpty());
        QTRY_COMPARE(engine->operationCount(), 0);
        QVERIFY(platform::DiskWriter::shared().flush());
        delete page;
    }
};

QTEST_MAIN(TestDownloadsInApp)
#include "tst_downloadsinapp.moc"
