// The download screen against the stand-in site: its two tabs built from
// the store, its rows and their buttons, start/pause all, deleting a comic
// while it downloads, what it shows after an interrupted run, and how often
// it reloads while a chapter downloads.

#include "library/DownloadScreenFixture.h"

#include "common/VEXOUtility.h"
#include "library/SProgressView.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadRepair.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "library/VEXODownloadView.h"
#include "platform/Animation.h"
#include "platform/DiskSpace.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOInstallNumbers.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPersistenceManager.h"
#include "support/StandInSite.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <limits>
#include <memory>

using namespace downloadtest;

namespace {

// Hears a row's two buttons.
class RowDelegate : public VEXOComicDownloadCellDelegate {
public:
    // Records the comic id of each delete tap, so a test can check that a tap reached the delegate
    // by counting deleted.size().
    void deleteComicItem(const VEXODownloadComicDTO& comic) override { deleted << comic.comicId(); }
    // Keeps the option code and ignores the comic, so rowShowsItsState can compare the whole list
    // against the single code its data row expects.
    void optionEvent(int option, const VEXODownloadComicDTO&) override { options << option; }
    QStringList deleted;
    QList<int> options;
};

// Holds only the three ids, reached through comicId(), chapterId() and pageId();
// readOpensTheReader passes one as each of addReadHistoryWithComic's three arguments.
struct ReadPlace {
    QString comicId() const { return comic; }
    QString chapterId() const { return chapter; }
    QString pageId() const { return page; }
    QString comic, chapter, page;
};

// Creates the parent folders first, because QFile will not, then writes four bytes so the file
// exists with content; deleteWhileDownloading and lostScramblerNumbersSendChaptersBack plant such
// files and then check whether they survive.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY returns from this helper only: the calling test goes on, but it is already counted
    // as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep");
}

} // namespace

// All tests share one site, one store, one root screen and the shared engine, all set up once in
// initTestCase; init and cleanup reset them between tests, and each test builds its own screen
// with makeScreen after writing its rows.
class TestDownloadView : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<FakeRootScreen> m_root;
    // Comes from shareDownloadManagerObj and is neither created nor deleted here, so cleanup has
    // to empty its queue and wait for its operations rather than destroy it.
    VEXODownloadManager* m_engine = nullptr;
    // Owned by the persistence manager, which outlives every test, so it is only borrowed here.
    VEXODatabaseManager* m_db = nullptr;
    // A QPointer turns null when the screen is destroyed elsewhere, and delete on null does
    // nothing, so cleanup can delete it whether or not the test made one.
    QPointer<VEXODownloadView> m_screen;

    VEXODownloadView* screen() const { return m_screen; }

    // Builds the screen inside the root view at a fixed rectangle and applies the root's current
    // orientation before showing it; each test calls it once, after writing its rows to the store.
    void makeScreen()
    {
        m_screen = new VEXODownloadView(QRect(194, 41, 511, 694), m_root->view());
        m_screen->downloadToOrientation(m_root->interfaceOrientation());
        m_screen->show();
    }

    // Taps the tab's label the way a user would, then checks the mode: only the finished tab's tag
    // may turn finished mode on.
    void clickTab(int tag)
    {
        PERSON_TAP(screen()->tabLabel(tag));
        QCOMPARE(screen()->isFinshDownloadMode(), tag == VEXODownloadView::kFinishedTabTag);
    }

    // The row cell of the comic on the tab on show.
    VEXOComicDownloadCell* cellOf(const QString& comicId) const { return comicCellOf(screen(), comicId); }

    // A linear search that returns the comic's first row or nullopt; tests use the empty result to
    // prove that a comic is absent from a tab.
    std::optional<VEXODownloadComicDTO> rowOf(const QList<VEXODownloadComicDTO>& rows, const QString& comicId) const
    {
        for (const VEXODownloadComicDTO& row : rows) {
            if (row.comicId() == comicId)
                return row;
        }
        return std::nullopt;
    }

    // Lists the chapter ids in the engine's queue order, head first; an empty list means nothing
    // is queued or downloading.
    QStringList queuedIds() const
    {
        QStringList ids;
        for (const VEXODownloadChapterInfoDTO& c : m_engine->downloadChaperList())
            ids << c.chapterId();
        return ids;
    }

    // Delays every page image request by delayMs so that a chapter stays downloading long enough
    // for the test's taps to land; the rule lasts until clearFaults runs, in the test itself or in
    // cleanup.
    void slowImages(int delayMs)
    {
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Delay;
        rule.delayMs = delayMs;
        m_site->setFault(QStringLiteral("img/page/*"), rule);
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        // Animation time is scaled to zero, so a tap's effect can be checked right after the tap
        // without waiting for an animation to end.
        platform::setAnimationTimeScale(0);
        m_home = std::make_unique<testsupport::TestHome>();
        VEXOAppGlobalData::shareAppGlobalData();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        // Rows go through the persistence manager's own store, which lives for the whole run;
        // cleanup clears it with clearDownloads after each test.
        m_db = &VEXOPersistenceManager::getPersistenceManager().databaseManager();
        m_root = std::make_unique<FakeRootScreen>();
        // The fake root is set as the app's root controller; a reader opened from a row shows up
        // in m_root->presented.
        VEXORootScreen::setRootViewController(m_root.get());
        m_engine = VEXODownloadManager::shareDownloadManagerObj();
        m_engine->setRootView(m_root->view());
        registerMakers();
        m_root->view()->show();
        // Waits until the root window is exposed, so the taps in every test reach widgets that are
        // actually on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_root->view()));
    }

    // Resets the root's state for each test: its orientation, its touch counters, and the readers
    // presented by the previous test, which are deleted so that presented.size() counts only this
    // test's.
    void init()
    {
        m_root->setOrientation(3);
        m_root->touchIn = m_root->touchOut = 0;
        qDeleteAll(m_root->presented);
        m_root->presented.clear();
    }

    void cleanup()
    {
        delete m_screen;
        m_engine->cancelAllDownload();
        // The delays are lifted after the cancel, so held image requests answer at once and the
        // operation count can reach zero within the timeout.
        m_site->clearFaults();
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
        // Objects scheduled with deleteLater are destroyed here, before the store is cleared,
        // instead of during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removes this test's rows, so every test starts from an empty store.
        clearDownloads(*m_db);
        m_site->clearRequestLog();
    }

    void cleanupTestCase()
    {
        // The global root controller is cleared before the root it points to is destroyed, so it
        // never points at a freed object.
        VEXORootScreen::setRootViewController(nullptr);
        m_root.reset();
    }

    // Each tab lists the comics with chapters of its kind, with the
    // figures of those chapters.
    void tabsShowTheStore()
    {
        // Comic 1 has a finished chapter 11 and two unfinished chapters: 12, with 20 pages and 10
        // pages and 4 tucao done, and 13, with 10 pages and nothing done. Comic 2 has one finished
        // chapter of 240 pages and size 51200.
        addRows(*m_db,
            { { "1", "11", 0, 10, 1024, 0, 0, true }, { "1", "12", 1, 20, 1536, 10, 4, false },
                { "1", "13", 2, 10, 1024, 0, 0, false }, { "2", "21", 0, 240, 51200, 0, 0, true } });
        // A comic whose counters claim an unfinished chapter it has no row
        // for, and one whose counters were lost.
        VEXODownloadComicInfoDTO ghost;
        // Comic 3 is stored without any chapter rows, and its counters then claim one downloading
        // chapter of 8 pages.
        ghost.setComicId(QStringLiteral("3"));
        QVERIFY(m_db->addDownlaodComicWithComic(ghost));
        ghost.setDownloadingChapterCount(1);
        ghost.setDownloadingPageCount(8);
        QVERIFY(m_db->updateDownlaodComicWithComic(ghost));
        // Comic 2's stored counters are set to 0 chapters and -240 pages, yet its row below still
        // shows 1 chapter and 240 pages: the screen counts from the chapter rows, not from these
        // counters.
        VEXODownloadComicInfoDTO lost = *m_db->getDownloadComicWithComic(QStringLiteral("2"));
        lost.setDownloadChapterCount(0);
        lost.setDownloadPageCount(-240);
        QVERIFY(m_db->updateDownlaodComicWithComic(lost));

        makeScreen();
        // The first visit shows the finished tab with its storage header.
        QVERIFY(screen()->isFinshDownloadMode());
        // On the finished tab the start-all button is hidden and section 0 carries a header of
        // kStorageHeaderHeight; on the downloading tab that header has height 0.
        QVERIFY(!screen()->allButton()->isVisible());
        QCOMPARE(screen()->downloadTableView()->rectForHeaderInSection(0).height(),
            qreal(VEXODownloadView::kStorageHeaderHeight));
        QCOMPARE(screen()->tabLabel(VEXODownloadView::kDownloadingTabTag)->text(), QStringLiteral("正在下载(2)"));
        QCOMPARE(screen()->tabLabel(VEXODownloadView::kFinishedTabTag)->text(), QStringLiteral("下载完成(2)"));

        // The finished tab holds comic 1 first and then comic 2, whose figures come from its
        // single chapter row; status 4 is the finished state.
        const QList<VEXODownloadComicDTO> finished = screen()->finishedRows();
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).comicId(), QStringLiteral("1"));
        QCOMPARE(finished.at(1).downloadChapterCount(), 1);
        QCOMPARE(finished.at(1).downloadPageCount(), 240);
        QCOMPARE(finished.at(1).downloadStatus(), 4);
        QVERIFY(cellOf(QStringLiteral("2")));
        // The size is shown in M with two decimals: 51200 / 1024 = 50.00.
        QCOMPARE(cellOf(QStringLiteral("2"))->comicInfo()->text(), QStringLiteral("共1章/240P/50.00M"));
        QCOMPARE(cellOf(QStringLiteral("2"))->optionCode(), int(VEXOComicDownloadOptionRead));

        clickTab(VEXODownloadView::kDownloadingTabTag);
        QVERIFY(screen()->allButton()->isVisible());
        QCOMPARE(screen()->downloadTableView()->rectForHeaderInSection(0).height(), qreal(0));
        // Only comic 1 is listed: comic 3's counters alone do not bring it onto this tab.
        const QList<VEXODownloadComicDTO> downloading = screen()->downloadingRows();
        QCOMPARE(downloading.size(), 1);
        const VEXODownloadComicDTO row = downloading.first();
        QCOMPARE(row.comicId(), QStringLiteral("1"));
        // Figures of comic 1's two unfinished chapters: 20 + 10 = 30 pages and 1536 + 1024 = 2560
        // size.
        QCOMPARE(row.downloadChapterCount(), 2);
        QCOMPARE(row.downloadPageCount(), 30);
        QCOMPARE(row.downloadPageSize(), 2560);
        // The percent counts done pages plus done tucao against twice the pages: (10 + 4) * 100 /
        // 60 = 23 in integer division.
        QCOMPARE(row.downloadPercent(), (10 + 4) * 100 / 60);
        // Status 3 is paused, since none of comic 1's chapters is queued; a paused row shows no
        // percent text, and the all button offers to start all.
        QCOMPARE(row.downloadStatus(), 3);
        // 2560 / 1024 = 2.50.
        QCOMPARE(cellOf(QStringLiteral("1"))->comicInfo()->text(), QStringLiteral("共2章/30P/2.50M"));
        QCOMPARE(cellOf(QStringLiteral("1"))->downloadPercent()->text(), QString());
        QCOMPARE(screen()->allButton()->title(), QStringLiteral("全部开始"));

        // Back on the finished tab; a second tap on it changes nothing.
        clickTab(VEXODownloadView::kFinishedTabTag);
        // reloadCount counts full reloads; tapping the tab already on show must not add one.
        const int reloads = screen()->reloadCount();
        clickTab(VEXODownloadView::kFinishedTabTag);
        QCOMPARE(screen()->reloadCount(), reloads);
    }

    // One data row per tab, with the two placeholder lines that tab shows when the store is empty.
    void emptyStoreShowsPlaceholders_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("finished") << int(VEXODownloadView::kFinishedTabTag) << "您还没有下载完成的漫画。"
                                  << "快去把漫画下载本地吧，以便离线观看。";
        QTest::newRow("unfinished") << int(VEXODownloadView::kDownloadingTabTag) << "您还没有正在下载的漫画!"
                                    << "下载漫画到本地，无网也能看哦。";
    }
    // With nothing stored each tab shows a single placeholder cell as tall as the table, holding
    // two labels and an image.
    void emptyStoreShowsPlaceholders()
    {
        QFETCH(int, tab);
        QFETCH(QString, first);
        QFETCH(QString, second);
        makeScreen();
        clickTab(tab);
        platform::TableView* table = screen()->downloadTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        platform::TableViewCell* cell = table->cellForRowAtIndexPath({ 0, 0 });
        QVERIFY(cell);
        QCOMPARE(cell->height(), table->height());
        auto* label = qobject_cast<platform::Label*>(
            platform::viewWithTag(cell, VEXODownloadView::kPlaceholderFirstLabelTag));
        QCOMPARE(label->text(), first);
        label = qobject_cast<platform::Label*>(platform::viewWithTag(cell, VEXODownloadView::kPlaceholderSecondLabelTag));
        QCOMPARE(label->text(), second);
        QVERIFY(platform::viewWithTag(cell, VEXODownloadView::kPlaceholderImageTag)->isVisible());

        // A tap on it opens nothing; the edit button does nothing.
        PERSON_TAP_AT(cell->contentView(), QPoint(50, 50));
        QVERIFY(!platform::viewWithTag(m_root->view(), 300001));
        // With no rows, edit mode is not entered: the title stays 编辑 and isEdit stays false.
        PERSON_TAP(screen()->editButton());
        QCOMPARE(screen()->editButton()->title(), QStringLiteral("编辑"));
        QVERIFY(!screen()->isEdit());
    }

    // Chapters stored with the server's huge page counts and sizes: the
    // comic's row reads the largest numbers its line holds, whole, also when
    // several such chapters add up beyond what a count holds.
    void serverCounts_data()
    {
        // Both rows expect the same text: one chapter at INT_MAX, and two chapters whose sum would
        // overflow int, are each shown at the capped 99999P/99999.99M.
        QTest::addColumn<int>("chapters");
        QTest::addColumn<QString>("text");
        QTest::newRow("one chapter") << 1 << "共1章/99999P/99999.99M";
        QTest::newRow("two chapters") << 2 << "共2章/99999P/99999.99M";
    }
    void serverCounts()
    {
        QFETCH(int, chapters);
        QFETCH(QString, text);
        QList<ChapterSpec> specs;
        // Every chapter is finished, with ids 51, 52 and so on, all under comic 5.
        for (int i = 0; i < chapters; ++i)
            specs << ChapterSpec { "5", QString::number(51 + i), i, 10, 1024, 0, 0, true };
        addRows(*m_db, specs);
        const int huge = std::numeric_limits<int>::max();
        // Overwrites the stored page count and size of comic 5's chapters with INT_MAX.
        setStoredCounts(*m_db, QStringLiteral("5"), huge, huge);
        makeScreen();
        VEXOComicDownloadCell* cell = cellOf(QStringLiteral("5"));
        QVERIFY(cell);
        QCOMPARE(cell->comicInfo()->text(), text);
        // The whole text must fit on a single visible line of the label.
        QCOMPARE(cell->comicInfo()->visibleLines(), QStringList { text });
    }

    void rowShowsItsState_data()
    {
        // The percent text is (pagesDone + tucaoDone) * 100 / (2 * pages): 3 + 2 out of 10 pages
        // gives 25%, and with no pages the row reads 0% rather than dividing by zero. A code of -1
        // means no option button, and a barWidth of -1 means no progress bar.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("pagesDone");
        QTest::addColumn<int>("tucaoDone");
        QTest::addColumn<bool>("finishedTab");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("code");
        // The widths fit a bar of 300: 25% gives 75, and the paused row's 10 + 0 out of 20 gives
        // 50%, so 150.
        QTest::addColumn<int>("barWidth");
        QTest::newRow("downloading, a quarter stored")
            << 1 << 10 << 3 << 2 << false << "25%" << "downloadcoversuspend.png" << 1 << 75;
        QTest::newRow("downloading, no pages") << 1 << 0 << 0 << 0 << false << "0%" << "downloadcoversuspend.png" << 1 << 0;
        QTest::newRow("waiting") << 2 << 10 << 0 << 0 << false << "等待中" << "downloadcoverwait.png" << 2 << 0;
        QTest::newRow("paused") << 3 << 10 << 10 << 0 << false << "" << "downloadcoverdown.png" << 0 << 150;
        QTest::newRow("finished") << 4 << 10 << 0 << 0 << true << "" << "downloadcoverstart.png" << 3 << -1;
        QTest::newRow("no state") << 0 << 10 << 0 << 0 << false << "" << "" << -1 << 0;
    }
    void rowShowsItsState()
    {
        QFETCH(int, status);
        QFETCH(int, pages);
        QFETCH(int, pagesDone);
        QFETCH(int, tucaoDone);
        QFETCH(bool, finishedTab);
        QFETCH(QString, stateText);
        QFETCH(QString, picture);
        QFETCH(int, code);
        QFETCH(int, barWidth);
        // The record is built in memory only: the cell is checked on its own, without the store or
        // the engine.
        VEXODownloadComicDTO record;
        record.setName(QStringLiteral("一部漫画"));
        record.setDownloadChapterCount(12);
        record.setDownloadPageCount(pages);
        record.setDownloadPageSize(51200);
        record.setDownloadCompletePageCount(pagesDone);
        record.setDownloadCompleteTucaoCount(tucaoDone);
        record.setDownloadStatus(status);
        RowDelegate delegate;
        VEXOComicDownloadCell cell(QStringLiteral("comicDownloadCell"));
        cell.setDelegate(&delegate);
        cell.setDownloadComicDTO(record);
        cell.setIsFinshDownloadMode(finishedTab);
        // Uses the screen's row height, so the cell is laid out as it would be in the table.
        cell.resize(511, VEXODownloadView::kRowHeight);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));

        QCOMPARE(cell.comicName()->text(), QStringLiteral("一部漫画"));
        QCOMPARE(cell.comicInfo()->text(), QStringLiteral("共12章/%1P/50.00M").arg(pages));
        QCOMPARE(cell.downloadPercent()->text(), stateText);
        QCOMPARE(cell.optionImageName(), picture);
        QCOMPARE(cell.optionBtn()->isVisible(), code >= 0);
        QCOMPARE(cell.sprogressView()->isVisible(), barWidth >= 0);
        if (barWidth >= 0)
            QCOMPARE(cell.sprogressView()->filledWidth(), barWidth);
        if (code >= 0) {
            // A tap on the option button hands the delegate exactly the code this state expects,
            // once.
            PERSON_TAP(cell.optionBtn());
            QCOMPARE(delegate.options, QList<int> { code });
        }
        // The delete button does nothing outside edit mode, and tells the
        // screen in it.
        QVERIFY(!cell.deleteBtn()->isVisible());
        cell.setIsEdit(true);
        cell.updateComicData();
        QVERIFY(cell.deleteBtn()->isVisible());
        PERSON_TAP(cell.deleteBtn());
        QCOMPARE(delegate.deleted.size(), 1);
    }

    // The state of a row follows the engine: a paused comic's button
    // queues its chapters, and the refilled row then pauses them.
    void rowButtonStartsAndPauses()
    {
        const QList<devsite::ChapterRef> chapters = chaptersOfOneComic(*m_site, 2);
        addSiteChapters(*m_db, chapters);
        // Each image waits 400 ms, so the chapters cannot finish between the two taps.
        slowImages(400);
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        const QString comicId = chapters.first().comicId;
        VEXOComicDownloadCell* cell = cellOf(comicId);
        QVERIFY(cell);
        QCOMPARE(cell->optionCode(), int(VEXOComicDownloadOptionStart));
        // Tapping start on a paused comic puts its chapters in the engine's queue.
        PERSON_TAP(cell->optionBtn());
        QVERIFY(queuedIds().contains(chapters.first().chapterId));
        // The cell is looked up again rather than reused, because the row is refilled after the
        // tap and the test must read the cell that shows it now.
        cell = cellOf(comicId);
        QCOMPARE(cell->optionCode(), int(VEXOComicDownloadOptionPause));
        QCOMPARE(cell->optionImageName(), QStringLiteral("downloadcoversuspend.png"));
        // The second tap pauses the comic: the queue empties and the row offers start again.
        PERSON_TAP(cell->optionBtn());
        QVERIFY(queuedIds().isEmpty());
        QCOMPARE(cellOf(comicId)->optionCode(), int(VEXOComicDownloadOptionStart));
    }

    void startAndPauseAll()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(*m_site, 3);
        const QList<VEXODownloadChapterInfoDTO> records = addSiteChapters(*m_db, chapters);
        slowImages(400);
        // Only the last chapter is started before the screen exists, so the other two are paused
        // and the button still offers start-all.
        m_engine->beginDownloadChapter(records.last());
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        // One chapter downloads, the others are paused.
        QCOMPARE(screen()->allButton()->title(), QStringLiteral("全部开始"));
        PERSON_TAP(screen()->allButton());
        // Start-all puts the other two behind the chapter already running, which stays at the head
        // of the queue.
        QCOMPARE(queuedIds().size(), 3);
        QCOMPARE(queuedIds().first(), records.last().chapterId());
        QCOMPARE(screen()->allButton()->title(), QStringLiteral("全部暂停"));
        // Each row is then either downloading (1) or waiting (2).
        for (const VEXODownloadComicDTO& row : screen()->downloadingRows())
            QVERIFY(row.downloadStatus() == 1 || row.downloadStatus() == 2);

        // Pause-all empties the queue and sets every row to paused (3).
        PERSON_TAP(screen()->allButton());
        QVERIFY(queuedIds().isEmpty());
        QCOMPARE(screen()->allButton()->title(), QStringLiteral("全部开始"));
        for (const VEXODownloadComicDTO& row : screen()->downloadingRows())
            QCOMPARE(row.downloadStatus(), 3);
    }

    // A chapter whose page fails all three tries leaves the queue without
    // stopping the ones behind it: the screen shows it paused, the engine's
    // notice of it carries the failure mark, and "全部开始" takes it up again.
    void failedChapterShowsPausedAndStartsAgain()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(*m_site, 2);
        const QList<VEXODownloadChapterInfoDTO> records = addSiteChapters(*m_db, chapters);
        devsite::FaultRule fault;
        fault.mode = devsite::Fault::Http500;
        fault.count = 3; // the page's three tries; it answers afterwards
        // The fault key is the image URL's path without its leading slash.
        m_site->setFault(QUrl(chapters.first().pages.at(1).url).path().mid(1), fault);
        QList<QPair<QString, bool>> notices;
        // Collects each notice together with its failure flag.
        const QMetaObject::Connection heard = connect(m_engine, &VEXODownloadManager::statusBarNotice, this,
            [&notices](const QString& text, bool failed) { notices.append({ text, failed }); });
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        m_engine->beginDownloadChapterList(records);
        // The queue empties although the first chapter failed, because the second one still
        // finishes behind it.
        QTRY_VERIFY_WITH_TIMEOUT(queuedIds().isEmpty(), 60000);
        // Disconnected while the local list is still alive: the connection's context is the test
        // object, which outlives the list, and the notices from the restart below stay out of it.
        disconnect(heard);
        QVERIFY(!m_db->getDownloadChapterWithChapterId(records.first().chapterId())->isFinishDownload());
        QVERIFY(m_db->getDownloadChapterWithChapterId(records.last().chapterId())->isFinishDownload());
        const QPair<QString, bool> failure { QStringLiteral("'%1'下载失败，下载漫画失败!").arg(records.first().chapterName()),
            true };
        // On failure, the message shows the first notice that was heard.
        QVERIFY2(notices.contains(failure), qPrintable(notices.value(0).first));

        QTRY_COMPARE(screen()->downloadingRows().size(), 1);
        // The failed chapter's comic stays on the unfinished tab as paused (3).
        QTRY_COMPARE(screen()->downloadingRows().first().downloadStatus(), 3);
        QCOMPARE(screen()->allButton()->title(), QStringLiteral("全部开始"));
        PERSON_TAP(screen()->allButton());
        // Start-all queues only the failed chapter, since the other is done; the fault has used up
        // its three answers, so this time the chapter finishes.
        QCOMPARE(queuedIds(), QStringList { records.first().chapterId() });
        QTRY_VERIFY_WITH_TIMEOUT(queuedIds().isEmpty(), 60000);
        QVERIFY(m_db->getDownloadChapterWithChapterId(records.first().chapterId())->isFinishDownload());
        QTRY_VERIFY(screen()->downloadingRows().isEmpty());
    }

    // Chapters a run finished before their files were synced (a crash or a
    // kill in between) are checked at the next start: one whose files all
    // read keeps its finish, and its mark goes; one that lost a page to the
    // crash is taken back as paused, keeping what still reads, and the
    // download screen shows it so.
    void chaptersFinishedBeforeTheirSyncsAreChecked()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(*m_site, 2);
        const QList<VEXODownloadChapterInfoDTO> records = addSiteChapters(*m_db, chapters);
        m_engine->beginDownloadChapterList(records);
        // Both chapters finish normally, and once every operation has ended none of them is left
        // marked unsynced.
        QTRY_VERIFY_WITH_TIMEOUT(queuedIds().isEmpty(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
        const devsite::ChapterRef& whole = chapters[0];
        const devsite::ChapterRef& cut = chapters[1];
        for (const devsite::ChapterRef& c : chapters)
            QVERIFY(m_db->getDownloadChapterWithChapterId(c.chapterId)->isFinishDownload());
        QVERIFY(VEXODownloadProgressStore::unsyncedChapters(*m_db).isEmpty());

        // As a run leaves them that ended before the syncs: both marked, and
        // a page of one cut short.
        const QString name = QStringLiteral("raw-marks");
        {
            // A separate named connection writes the marks straight into DownloadChapterUnsynced;
            // the inner scope destroys the query and the handle before removeDatabase, which Qt
            // requires.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            raw.setDatabaseName(VEXOPersistenceManager::dbFile());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            for (const devsite::ChapterRef& c : chapters) {
                q.prepare(QStringLiteral("INSERT INTO DownloadChapterUnsynced (chapterId, mark) VALUES (?, 7)"));
                q.addBindValue(c.chapterId);
                QVERIFY(q.exec());
            }
        }
        QSqlDatabase::removeDatabase(name);
        // The second page of the second chapter is truncated to half its size, as a page cut short
        // by the crash would be.
        const QString cutPage = cut.pages.at(1).pageId;
        QFile page(VEXOPersistenceManager::pageFileWithComicId(cut.comicId, cut.chapterId, cutPage));
        QVERIFY(page.open(QIODevice::ReadWrite));
        QVERIFY(page.resize(page.size() / 2));
        page.close();
        QCOMPARE(VEXODownloadProgressStore::unsyncedChapters(*m_db).size(), 2);

        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        // Before the check the cut chapter still counts as finished, so it is absent from the
        // unfinished tab.
        QVERIFY(!rowOf(screen()->downloadingRows(), cut.comicId));
        // The check runs through the engine and its results arrive later, so every outcome below
        // is awaited with QTRY.
        VEXODownloadRepair::checkUnsyncedChapters(*m_engine);
        QTRY_VERIFY_WITH_TIMEOUT(VEXODownloadProgressStore::unsyncedChapters(*m_db).isEmpty(), 30000);
        QTRY_VERIFY(!m_db->getDownloadChapterWithChapterId(cut.chapterId)->isFinishDownload());
        QVERIFY(m_db->getDownloadChapterWithChapterId(whole.chapterId)->isFinishDownload());
        const VEXODownloadChapterInfoDTO taken = *m_db->getDownloadChapterWithChapterId(cut.chapterId);
        // pageCompleteIds is a comma-separated list; SkipEmptyParts keeps an empty string from
        // counting as one id.
        const QStringList kept = taken.pageCompleteIds().split(QLatin1Char(','), Qt::SkipEmptyParts);
        QCOMPARE(kept.size(), cut.pageCount - 1);
        QVERIFY(!kept.contains(cutPage));
        // Only the truncated page is dropped: the page count loses one, and the tucao count stays
        // at the chapter's full page count.
        QCOMPARE(taken.tucaoCompleteCount(), cut.pageCount);
        // The engine reports the chapter taken back as paused (3), and the screen's row for it
        // agrees.
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(taken)), 3);
        QTRY_VERIFY(rowOf(screen()->downloadingRows(), cut.comicId));
        QCOMPARE(rowOf(screen()->downloadingRows(), cut.comicId)->downloadStatus(), 3);
    }

    void readOpensTheReader_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addRow("read before: at the history's page") << true;
        QTest::addRow("never read: the first finished chapter") << false;
    }
    void readOpensTheReader()
    {
        QFETCH(bool, read);
        // A comic of its own for each row: read histories stay in the store.
        const QString id = read ? QStringLiteral("7") : QStringLiteral("6");
        // Two finished chapters of the comic; in the read case the history points at chapter 72,
        // page 7205.
        addRows(*m_db, { { id, id + "1", 0, 10, 1024, 0, 0, true }, { id, id + "2", 1, 10, 1024, 0, 0, true } });
        if (read)
            QVERIFY(m_db->addReadHistoryWithComic(ReadPlace { "7", "72", "7205" }, ReadPlace { "7", "72", "7205" },
                ReadPlace { "7", "72", "7205" }));
        makeScreen();
        VEXOComicDownloadCell* cell = cellOf(id);
        QVERIFY(cell);
        // For a finished comic the option button reads, and opening exactly one reader is
        // expected.
        PERSON_TAP(cell->optionBtn());
        QCOMPARE(m_root->presented.size(), 1);
        auto* reader = static_cast<FakeReader*>(m_root->presented.first().data());
        QCOMPARE(reader->comicId, id);
        // Unread: the comic's first finished chapter in the store's order.
        QString first;
        // Picks the comic's first chapter in getAllDownloadChapter's order; the first.isEmpty()
        // test keeps the earliest match.
        for (const VEXODownloadChapterInfoDTO& c : m_db->getAllDownloadChapter()) {
            if (first.isEmpty() && c.comicId() == id)
                first = c.chapterId();
        }
        QCOMPARE(reader->chapterId, read ? QStringLiteral("72") : first);
        // With no history the reader opens at the page id "kFirstPage".
        QCOMPARE(reader->pageId, read ? QStringLiteral("7205") : QStringLiteral("kFirstPage"));
    }

    // Deleting a comic whose chapter downloads: the engine moves on to the
    // next comic, the comic's chapter folders go and nothing else does,
    // and its figures are exact.
    void deleteWhileDownloading()
    {
        const QList<devsite::ChapterRef> ofA = chaptersOfOneComic(*m_site, 2);
        const QList<devsite::ChapterRef> ofB = chaptersOfOneComic(*m_site, 1, ofA.first().comicId);
        const QString comicA = ofA.first().comicId;
        const QString comicB = ofB.first().comicId;
        addSiteChapters(*m_db, ofA + ofB);
        // A finished chapter, 900001, keeps comic A in the store after its unfinished chapters are
        // deleted.
        addRows(*m_db, { { comicA, "900001", 50, 10, 1024, 0, 0, true } });

        // Files that are not the unfinished chapters' own.
        const QString keepA = VEXOPersistenceManager::chapterDirWithComicId(comicA, "900001") + "1.png";
        const QString keepB = VEXOPersistenceManager::comicDirWithComicId(comicB) + "comicInfo.txt";
        const QString keepRoot = VEXOUtility::comicBookDirectory() + "other.txt";
        const QString keepHome = m_home->filePath("outside.txt");
        for (const QString& path : { keepA, keepB, keepRoot, keepHome })
            writeFile(path);

        // 150 ms per image keeps comic A's head chapter downloading when the delete lands.
        slowImages(150);
        QList<VEXODownloadChapterInfoDTO> queue;
        for (const devsite::ChapterRef& c : ofA + ofB)
            queue << recordOf(c);
        m_engine->beginDownloadChapterList(queue);
        // The head has stored some pages.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_db->getDownloadChapterWithChapterId(ofA.first().chapterId)->pageCompleteCount() >= 2, 20000);

        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        PERSON_TAP(screen()->editButton());
        QVERIFY(screen()->isEdit());
        VEXOComicDownloadCell* cell = cellOf(comicA);
        QVERIFY(cell && cell->deleteBtn()->isVisible());
        PERSON_TAP(cell->deleteBtn());

        // The next comic downloads.
        QCOMPARE(queuedIds(), QStringList { ofB.first().chapterId });
        for (const devsite::ChapterRef& c : ofA)
            QVERIFY(!m_db->getDownloadChapterWithChapterId(c.chapterId));
        QVERIFY(!rowOf(screen()->downloadingRows(), comicA));
        QVERIFY(rowOf(screen()->downloadingRows(), comicB));
        // Only the finished chapter counts for the comic now.
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(comicA)), (QList<int> { 1, 10, 1024, 0, 0, 0, 0, 0 }));

        // The delays are lifted so that comic B finishes quickly.
        m_site->clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
        // Delivers the calls that tasks ending after the delete posted to the engine's thread, so
        // the checks below would see anything they wrote back.
        QCoreApplication::processEvents();
        // No late task of the deleted chapters wrote anything back.
        for (const devsite::ChapterRef& c : ofA) {
            QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::chapterDirWithComicId(c.comicId, c.chapterId)));
            QVERIFY(!m_db->getDownloadChapterWithChapterId(c.chapterId));
        }
        for (const QString& path : { keepA, keepB, keepRoot, keepHome })
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(m_db->getDownloadChapterWithChapterId(ofB.first().chapterId)->isFinishDownload());
        // Comic A's counters are unchanged once every task has ended.
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(comicA)), (QList<int> { 1, 10, 1024, 0, 0, 0, 0, 0 }));
        QTRY_VERIFY(rowOf(screen()->finishedRows(), comicB));
    }

    // After an interrupted run (another engine on the same store, stopped
    // mid-chapter) the screen shows what the chapter rows say, paused,
    // whatever the comic's stored counters say.
    void afterAnInterruptedRun()
    {
        const devsite::ChapterRef chapter = freeChapters(*m_site, 1, 20).first();
        addSiteChapters(*m_db, { chapter });
        slowImages(100);
        {
            // A second engine on the same store, shut down after three pages and destroyed at the
            // end of the block, leaves the chapter mid-download as an interrupted run would.
            VEXODownloadManager crashed;
            crashed.beginDownloadChapter(recordOf(chapter));
            QTRY_VERIFY_WITH_TIMEOUT(
                m_db->getDownloadChapterWithChapterId(chapter.chapterId)->pageCompleteCount() >= 3, 20000);
            crashed.shutdown(3000);
        }
        // Counters that went wrong on the way.
        VEXODownloadComicInfoDTO wrong = *m_db->getDownloadComicWithComic(chapter.comicId);
        wrong.setDownloadingChapterCount(-2);
        wrong.setDownloadingCompletePageCount(-7);
        wrong.setDownloadChapterCount(5);
        QVERIFY(m_db->updateDownlaodComicWithComic(wrong));

        // The row is read after the second engine is gone, as the reference for the screen's
        // figures.
        const VEXODownloadChapterInfoDTO row = *m_db->getDownloadChapterWithChapterId(chapter.chapterId);
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        const std::optional<VEXODownloadComicDTO> shown = rowOf(screen()->downloadingRows(), chapter.comicId);
        QVERIFY(shown);
        // The comic is shown paused (3), and each figure equals the chapter row's.
        QCOMPARE(shown->downloadStatus(), 3);
        QCOMPARE(shown->downloadChapterCount(), 1);
        QCOMPARE(shown->downloadPageCount(), row.imageCount());
        QCOMPARE(shown->downloadCompletePageCount(), row.pageCompleteCount());
        QCOMPARE(shown->downloadCompleteTucaoCount(), row.tucaoCompleteCount());
        QCOMPARE(shown->downloadPercent(), row.downloadPercent());
        QVERIFY(screen()->finishedRows().isEmpty());
        QCOMPARE(screen()->tabLabel(VEXODownloadView::kDownloadingTabTag)->text(), QStringLiteral("正在下载(1)"));
        // With no finished rows, the finished tab's label carries no count.
        QCOMPARE(screen()->tabLabel(VEXODownloadView::kFinishedTabTag)->text(), QStringLiteral("下载完成"));
        // No negative counter leaks into the row's text.
        QVERIFY(!cellOf(chapter.comicId)->comicInfo()->text().contains(QLatin1Char('-')));

        // It goes on from there and finishes.
        m_site->clearFaults();
        // The row's option button starts the chapter on the shared engine, which carries on from
        // the stored pages to the end.
        PERSON_TAP(cellOf(chapter.comicId)->optionBtn());
        QTRY_VERIFY_WITH_TIMEOUT(m_db->getDownloadChapterWithChapterId(chapter.chapterId)->isFinishDownload(), 30000);
        QTRY_VERIFY(rowOf(screen()->finishedRows(), chapter.comicId));
        QVERIFY(!rowOf(screen()->downloadingRows(), chapter.comicId));
    }

    // When the page-scrambling numbers had to be drawn anew, the pages
    // downloaded before are noise: start-up sends their chapters back to be
    // downloaded again, the files go, and the screen shows them unfinished.
    void lostScramblerNumbersSendChaptersBack()
    {
        {
            VEXOAppGlobalData first;
            // The first instance saves the app status with its current numbers before anything is
            // downloaded.
            QVERIFY(first.saveAppStatus());
        }
        const QString comic = QStringLiteral("9101");
        // One finished chapter, and one unfinished chapter with 4 pages and 4 tucao done.
        addRows(*m_db, { { comic, QStringLiteral("9201"), 0, 10, 1024, 0, 0, true },
                           { comic, QStringLiteral("9202"), 1, 10, 1024, 4, 4, false } });
        const QString page = VEXOPersistenceManager::pageFileWithComicId(comic, QStringLiteral("9201"), QStringLiteral("7"));
        // A page file of the finished chapter is planted so the test can watch it go.
        writeFile(page);
        {
            VEXOAppGlobalData before;
            QCOMPARE(VEXODownloadDeletion::forgetPagesOfLostScrambler(*m_db, before), 0); // numbers still match
        }
        QVERIFY(m_db->getDownloadChapterWithChapterId(QStringLiteral("9201"))->isFinishDownload());
        // Both the status file and the install numbers' copy are removed, leaving nothing to read
        // the old numbers from, so the next instance draws new ones.
        QVERIFY(QFile::remove(VEXOPersistenceManager::appStatusFile()));
        QVERIFY(QFile::remove(VEXOInstallNumbers::copyFile()));

        VEXOAppGlobalData data; // as start-up does: read, then saved
        QVERIFY(!data.scramblerMatchesDownloads());
        QVERIFY(data.saveAppStatus());
        // Both chapters are sent back, so the call returns 2.
        QCOMPARE(VEXODownloadDeletion::forgetPagesOfLostScrambler(*m_db, data), 2);
        for (const QString& id : { QStringLiteral("9201"), QStringLiteral("9202") }) {
            const VEXODownloadChapterInfoDTO row = *m_db->getDownloadChapterWithChapterId(id);
            QVERIFY(!row.isFinishDownload());
            QCOMPARE(row.pageCompleteCount(), 0);
            QCOMPARE(row.tucaoCompleteCount(), 0);
        }
        // Nothing is finished any more; two unfinished chapters with 10 + 10 = 20 pages and 1024 +
        // 1024 = 2048 size.
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(comic)), (QList<int> { 0, 0, 0, 2, 20, 2048, 0, 0 }));
        // The file goes later than the call returns, so its removal is awaited.
        QTRY_VERIFY(!QFile::exists(page));
        QVERIFY(data.scramblerMatchesDownloads());
        // A fresh instance reads the saved status and matches too, so the check does not send the
        // chapters back again at the next start.
        VEXOAppGlobalData later;
        QVERIFY(later.scramblerMatchesDownloads());

        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        QVERIFY(rowOf(screen()->downloadingRows(), comic));
        QVERIFY(!rowOf(screen()->finishedRows(), comic));
    }

    // While about 100 pages (three chapters of nearly 40) download at full
    // speed the screen reloads at most once per throttle interval, and shows
    // the end.
    void reloadsAreGathered()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(*m_site, 3, 40);
        const devsite::ChapterRef chapter = chapters.first();
        const QList<VEXODownloadChapterInfoDTO> records = addSiteChapters(*m_db, chapters);
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        // Samples comic 1's percent at each update notification, so the test can show that
        // progress reached the screen and not only the end.
        QList<int> percents;
        QObject watcher;
        platform::NotificationCenter::defaultCenter().addObserver(&watcher,
            QStringLiteral("DownloadUpdateNotification"), [&](const platform::Notification&) {
                if (const auto row = rowOf(screen()->downloadingRows(), chapter.comicId))
                    percents << row->downloadPercent();
            });

        const int before = screen()->reloadCount();
        QElapsedTimer clock;
        clock.start();
        m_engine->beginDownloadChapterList(records);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        const qint64 elapsed = clock.elapsed();
        for (const devsite::ChapterRef& c : chapters)
            QVERIFY(m_db->getDownloadChapterWithChapterId(c.chapterId)->isFinishDownload());
        QTRY_VERIFY(rowOf(screen()->finishedRows(), chapter.comicId));
        // Counts only the reloads of this run.
        const int reloads = screen()->reloadCount() - before;
        qInfo("about 100 pages in %lld ms, %d reloads", elapsed, reloads);
        // For a run lasting ten throttle intervals, at most twelve reloads pass.
        QVERIFY2(reloads <= elapsed / VEXODownloadReloadThrottle::kIntervalMs + 2,
            qPrintable(QStringLiteral("%1 reloads in %2 ms").arg(reloads).arg(elapsed)));
        // Progress moved on the screen.
        QVERIFY(!percents.isEmpty());
        // A percent above zero proves that a value between the start and the end was shown.
        QVERIFY(*std::max_element(percents.cbegin(), percents.cend()) > 0);
    }

    // A burst of progress for one comic draws again only that comic's row,
    // at most once per throttle interval; the rows beside it are not drawn.
    void progressDrawsOnlyTheChangedRow()
    {
        // Each of the three comics has one unfinished chapter of 40 pages with 2 pages and 2 tucao
        // done; only comic 72's chapter moves.
        const ChapterSpec moving { "72", "721", 0, 40, 4096, 2, 2, false };
        addRows(*m_db,
            { { "71", "711", 0, 40, 4096, 2, 2, false }, moving, { "73", "731", 0, 40, 4096, 2, 2, false } });
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        QCOMPARE(screen()->shownRows().size(), 3);
        RowPaints paints(m_root->view());
        for (const QString& id : { "71", "72", "73" }) {
            QVERIFY(cellOf(id));
            paints.watch(id, cellOf(id));
        }
        // Waits two intervals so that the drawing from the screen's first show is over before
        // paints are counted.
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        paints.clear();
        const int before = screen()->reloadCount();
        QElapsedTimer clock;
        clock.start();
        // The burst brings chapter 721 to full progress, which the 100.0f check confirms.
        progressBurst(*m_db, m_engine, moving, QStringLiteral("DownloadUpdateNotification"));
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        const qint64 elapsed = clock.elapsed();
        qInfo("%d reloads, the changed row drawn in %d passes in %lld ms", screen()->reloadCount() - before,
            paints.passes("72"), elapsed);
        QCOMPARE(cellOf("72")->sprogressView()->progress(), 100.0f);
        QVERIFY(paints.passes("72") >= 1);
        // The changed row may be drawn at most once per interval, plus two: for a burst lasting
        // ten intervals, twelve passes at most.
        QVERIFY2(paints.passes("72") <= elapsed / VEXODownloadReloadThrottle::kIntervalMs + 2,
            qPrintable(QStringLiteral("%1 passes in %2 ms").arg(paints.passes("72")).arg(elapsed)));
        QCOMPARE(paints.passes("71"), 0);
        QCOMPARE(paints.passes("73"), 0);
        // Only the moving chapter was read again, never the whole store.
        QCOMPARE(screen()->reloadCount(), before);
    }

    // A comic whose last unfinished chapter finishes leaves the unfinished
    // tab on its own: the rows beside it keep their cells (those below it
    // move up), the ones above it are not drawn again, and the table shows
    // the rows left in their order; the table is not built again.
    void aFinishedComicLeavesAlone_data() { leavingRowCases(); }
    void aFinishedComicLeavesAlone()
    {
        QFETCH(int, leaving);
        // Three comics with one unfinished chapter each; the data row picks which one finishes.
        const QList<ChapterSpec> specs { { "71", "711", 0, 40, 4096, 2, 2, false },
            { "72", "721", 0, 40, 4096, 2, 2, false }, { "73", "731", 0, 40, 4096, 2, 2, false } };
        addRows(*m_db, specs);
        makeScreen();
        clickTab(VEXODownloadView::kDownloadingTabTag);
        const QStringList ids { "71", "72", "73" };
        RowPaints paints(m_root->view());
        // Keeps the cells from before the change, so verifyRowLeftAlone can check that the
        // remaining rows keep theirs.
        QHash<QString, platform::TableViewCell*> cells;
        for (const QString& id : ids) {
            QVERIFY(cellOf(id));
            cells.insert(id, cellOf(id));
            paints.watch(id, cellOf(id));
        }
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        paints.clear();

        finishChapter(*m_db, m_engine, specs.at(leaving), QStringLiteral("DownloadFinishNotification"));
        QStringList left = ids;
        // The expected rows are the old order with the finished comic removed.
        left.removeAt(leaving);
        QTRY_COMPARE(screen()->shownRows().size(), left.size());
        for (qsizetype i = 0; i < left.size(); ++i)
            QCOMPARE(screen()->shownRows().at(i).comicId(), left.at(i));
        // Waits one interval, so any throttled redraw would have happened before the check that
        // nothing else was drawn.
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs);
        verifyRowLeftAlone(screen()->downloadTableView(), left, ids.at(leaving), leaving, cells, paints);
    }

    // A hidden screen does not follow the engine; it catches up once when
    // it is shown again.
    void hiddenScreenCatchesUpWhenShown()
    {
        addRows(*m_db, { { "5", "51", 0, 10, 1024, 2, 0, false } });
        makeScreen();
        screen()->hide();
        const int before = screen()->reloadCount();
        // Twenty updates for the same chapter while the screen is hidden.
        for (int i = 0; i < 20; ++i) {
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("DownloadUpdateNotification"),
                m_engine, { { "DownloadUpdateComicId", "5" }, { "DownloadUpdateChapterId", "51" } });
        }
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        // A hidden screen does not reload, however many updates arrive.
        QCOMPARE(screen()->reloadCount(), before);
        screen()->show();
        // Being shown again gives exactly one reload, and the wait after it confirms that the
        // earlier updates bring no more.
        QTRY_COMPARE(screen()->reloadCount(), before + 1);
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        QCOMPARE(screen()->reloadCount(), before + 1);
    }

    void storageTexts_data()
    {
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("megabytes") << 512.5 << "本地漫画:  512.50MB";
        // Exactly 1024 MB is still shown in MB; only sizes above it switch to GB.
        QTest::newRow("exactly 1024 MB stays in MB") << 1024.0 << "本地漫画:  1024.00MB";
        // 1536 / 1024 = 1.50 GB.
        QTest::newRow("above 1024 MB in GB") << 1536.0 << "本地漫画:  1.50GB";
    }
    void storageTexts()
    {
        QFETCH(double, megabytes);
        QFETCH(QString, text);
        QCOMPARE(VEXODownloadView::storageText(QStringLiteral("本地漫画:  "), megabytes), text);
    }

    // The free space the header tells is the room the download checks go
    // by, not the file system's free blocks, which count those kept for
    // the system: otherwise the header promises gigabytes the chapter list
    // then calls too little ("剩余空间只有…").
    void freeSpaceIsTheRoomTheChecksUse()
    {
        addRows(*m_db, { { "1", "11", 0, 10, 1024, 0, 0, true } });
        // 3 × 1024³ = 3221225472 bytes.
        const qint64 room = 3LL * 1024 * 1024 * 1024;
        platform::DiskSpace::setBytesAvailableForTesting(room);
        // The guard restores the real value (-1) on every return, including an early return from a
        // failing QCOMPARE.
        auto restore = qScopeGuard([] { platform::DiskSpace::setBytesAvailableForTesting(-1); });
        QCOMPARE(VEXOUtility::freeDiskSpace(), room);

        makeScreen();
        QVERIFY(screen()->isFinshDownloadMode());
        QString shown;
        // Scans the screen's visible labels, and the last one starting with 剩余空间 is kept.
        for (const platform::Label* label : screen()->findChildren<platform::Label*>()) {
            if (label->isVisible() && label->text().startsWith(QStringLiteral("剩余空间")))
                shown = label->text();
        }
        // 3221225472 / 1024³ = 3.00, shown in GB.
        QCOMPARE(shown, QStringLiteral("剩余空间:  3.00GB"));
    }
};

// Creates the application object that shown widgets need and runs every private slot in turn, with
// initTestCase first and cleanupTestCase last.
QTEST_MAIN(TestDownloadView)
#include "tst_downloadview.moc"
