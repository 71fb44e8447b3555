// The download detail panel over a stand-in root screen, against the
// stand-in site: opening from a row and swiping out, its chapter rows and
// buttons, a chapter downloaded from the panel to its end, deletes (also
// while the chapter downloads), sorting, reading and the comic's page.

#include "library/DownloadScreenFixture.h"

#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadCell.h"
#include "library/VEXODownloadDetailView.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "library/VEXODownloadView.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "support/StandInSite.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QFile>

#include <limits>
#include <memory>

using namespace downloadtest;

namespace {

// Stores every option event the cell reports, in arrival order, so a test can compare what one tap
// emitted with the expected code. The chapter passed with each event is ignored.
class CellDelegate : public VEXODownloadCellDelegate {
public:
    void optionEvent(int event, const VEXODownloadChapterDTO&) override { events << event; }
    // Empty after a tap means the cell reported nothing, which is what the waiting case expects.
    QList<int> events;
};

// Passed three times to addReadHistoryWithComic to record a read position. Only the three ids
// matter, and they are reached through the accessors.
struct ReadPlace {
    QString comicId() const { return comic; }
    QString chapterId() const { return chapter; }
    QString pageId() const { return page; }
    QString comic, chapter, page;
};

// Writes a small non-empty file so a test can later check which files a delete removed and which
// it kept. A failing QVERIFY here returns from this helper only; the calling test keeps running.
void writeFile(const QString& path)
{
    // QFile does not create missing folders, so open would fail without this.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep");
}

} // namespace

// Created once; the home, site, root, engine and database built in initTestCase are shared by
// every test. cleanup removes each test's screen, panel, downloads and rows, so no test depends on
// the order it runs in.
class TestDownloadDetailView : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<FakeRootScreen> m_root;
    // Process-wide object taken from shareDownloadManagerObj and not owned here.
    VEXODownloadManager* m_engine = nullptr;
    // Points into the persistence manager's database manager and is not owned.
    VEXODatabaseManager* m_db = nullptr;
    // QPointer reads null once the screen is deleted. That lets screen() report that no screen
    // exists, lets makeScreen build a new one, and makes cleanup's delete a no-op when the screen
    // is already gone.
    QPointer<VEXODownloadView> m_screen;

    VEXODownloadView* screen() const { return m_screen; }
    // Looks the panel up by its view tag under the root view on every call instead of caching it,
    // so a panel that has closed or been deleted gives null.
    VEXODownloadDetailView* panel() const
    {
        return qobject_cast<VEXODownloadDetailView*>(platform::viewWithTag(m_root->view(), VEXOViewTag::kDownloadDetail));
    }

    // Lays the screen out for the root's current orientation before showing it, so rows have their
    // final frames before any tap.
    void makeScreen()
    {
        m_screen = new VEXODownloadView(QRect(194, 41, 511, 694), m_root->view());
        m_screen->downloadToOrientation(m_root->interfaceOrientation());
        m_screen->show();
    }

    // Opens the panel of a comic from its row on the tab.
    VEXODownloadDetailView* openPanel(const QString& comicId, bool finishedTab)
    {
        // Reuses the screen within a test; cleanup deletes it between tests.
        if (!screen())
            makeScreen();
        // Tapping the tab first makes the table list that tab's comics. A tap that fails yields
        // null.
        if (!person::tap(screen()->tabLabel(finishedTab ? VEXODownloadView::kFinishedTabTag
                                                        : VEXODownloadView::kDownloadingTabTag)))
            return nullptr;
        // Only visible cells are searched, so the comic's row must be on screen. Returns null if
        // the tap on a matching row fails. If no row matches, it returns whatever panel() finds,
        // which is null when nothing opened.
        for (platform::TableViewCell* cell : screen()->downloadTableView()->visibleCells()) {
            auto* row = qobject_cast<VEXOComicDownloadCell*>(cell);
            if (row && row->downloadComicDTO().comicId() == comicId && !person::tapAt(row->contentView(), QPoint(300, 20)))
                return nullptr;
        }
        return panel();
    }

    VEXODownloadCell* rowOf(const QString& chapterId) const { return chapterCellOf(panel(), chapterId); }

    // Kept in the panel's own row order, so comparisons check order as well as content.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const VEXODownloadChapterDTO& row : panel()->shownRows())
            ids << row.chapterId();
        return ids;
    }

    // Ids in the engine's queue order; empty when nothing is queued.
    QStringList queuedIds() const
    {
        QStringList ids;
        for (const VEXODownloadChapterInfoDTO& c : m_engine->downloadChaperList())
            ids << c.chapterId();
        return ids;
    }

    // Delays every response matching the page-image pattern by delayMs, so a download lasts long
    // enough to be watched. cleanup clears the fault.
    void slowImages(int delayMs)
    {
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Delay;
        rule.delayMs = delayMs;
        m_site->setFault(QStringLiteral("img/page/*"), rule);
    }

    // Taps a chapter row's button in the panel.
    void tapRowButton(const QString& chapterId)
    {
        VEXODownloadCell* row = rowOf(chapterId);
        // The failure message names the chapter; on a missing row QVERIFY2 returns before the tap.
        QVERIFY2(row, qPrintable(chapterId));
        PERSON_TAP(row->optionBtn());
    }

private slots:
    // The environment variable is set before the app's shared data is created. The site starts
    // before anything reaches it. The root is registered before the engine is handed its view. The
    // window must be exposed before taps and geometry checks mean anything.
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        platform::setAnimationTimeScale(0);
        m_home = std::make_unique<testsupport::TestHome>();
        VEXOAppGlobalData::shareAppGlobalData();
        m_site = std::make_unique<testsupport::StandInSite>();
        // On failure the message carries the site's own error string.
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        m_db = &VEXOPersistenceManager::getPersistenceManager().databaseManager();
        m_root = std::make_unique<FakeRootScreen>();
        VEXORootScreen::setRootViewController(m_root.get());
        m_engine = VEXODownloadManager::shareDownloadManagerObj();
        m_engine->setRootView(m_root->view());
        registerMakers();
        m_root->view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root->view()));
    }

    void init()
    {
        // Every test starts in orientation 3, which the data rows treat as landscape (1024 wide).
        // Touch counters reset so each test counts only its own touches. Views presented by an
        // earlier test are deleted.
        m_root->setOrientation(3);
        m_root->touchIn = m_root->touchOut = 0;
        qDeleteAll(m_root->presented);
        m_root->presented.clear();
    }

    // The order matters. Deleting the screen and flushing deferred deletes comes first. Cancelling
    // downloads and clearing faults lets delayed requests end. Waiting for zero operations keeps a
    // running download from writing into rows that clearDownloads has just removed. The last
    // checks wait until the panel and its mask are gone.
    void cleanup()
    {
        delete m_screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_engine->cancelAllDownload();
        m_site->clearFaults();
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
        clearDownloads(*m_db);
        m_site->clearRequestLog();
        QTRY_VERIFY(!panel());
        QTRY_VERIFY(!platform::viewWithTag(m_root->view(), VEXOViewTag::kDownloadDetailMask));
    }

    // The root is unregistered before it is destroyed, so nothing reaches it after reset.
    void cleanupTestCase()
    {
        VEXORootScreen::setRootViewController(nullptr);
        m_root.reset();
    }

    void opensFromARowAndSwipesOut_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("frame");
        // The panel sits at the right edge at full height: 363 + 661 = 1024 wide and 768 high in
        // landscape, 293 + 475 = 768 wide and 1024 high in portrait.
        QTest::newRow("landscape") << 3 << QRect(363, 0, 661, 768);
        QTest::newRow("portrait") << 1 << QRect(293, 0, 475, 1024);
    }
    void opensFromARowAndSwipesOut()
    {
        QFETCH(int, orientation);
        QFETCH(QRect, frame);
        m_root->setOrientation(orientation);
        // Totals for these rows: 2 chapters, 10 + 20 = 30 pages, and 512 + 1536 = 2048 KB, shown
        // as 2.00MB.
        addRows(*m_db, { { "8", "81", 0, 10, 512, 0, 0, true }, { "8", "82", 1, 20, 1536, 0, 0, true } },
            QStringLiteral("一部漫画"));
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("8"), true);
        QVERIFY(detail);
        QCOMPARE(detail->geometry(), frame);
        // Opening the panel counts one touch-in on the root.
        QCOMPARE(m_root->touchIn, 1);
        // Opened from the finished tab, so the panel is in finished mode: the sort button shows
        // and the start-all button hides.
        QVERIFY(detail->isFinshDownloadMode());
        QCOMPARE(detail->comicNameLabel()->text(), QStringLiteral("一部漫画"));
        QCOMPARE(detail->authorNameLabel()->text(), QStringLiteral("作者8"));
        QCOMPARE(detail->comicInfoLabel()->text(), QStringLiteral("共2章/30P/2.00MB"));
        QCOMPARE(shownIds(), (QStringList { "81", "82" }));
        QVERIFY(detail->sortBtn()->isVisible());
        QVERIFY(!detail->allChapterBeginDownloadBtn()->isVisible());

        // Turning the screen lays it out again.
        m_root->setOrientation(orientation == 1 ? 3 : 1);
        screen()->downloadToOrientation(m_root->interfaceOrientation());
        QCOMPARE(detail->width(), orientation == 1 ? 661 : 475);

        // A swipe to the right closes it; the screen reloads.
        const int reloads = screen()->reloadCount();
        QPointer<VEXODownloadDetailView> guard = detail;
        QWidget* rows = detail->chapterListTableView()->contentView();
        // Drags rightward in 9 steps, from (30, 20) in the row content to (250, 300) in panel
        // coordinates.
        QVERIFY(person::drag(rows, QPoint(30, 20), rows->mapFrom(detail, QPoint(250, 300)), 9));
        // The closed panel is deleted, so the guard goes null.
        QTRY_VERIFY(!guard);
        QVERIFY(!panel());
        QCOMPARE(m_root->touchOut, 1);
        // Closing the panel makes the screen reload exactly once.
        QCOMPARE(screen()->reloadCount(), reloads + 1);
    }

    // The root screen takes the panel away when it switches screens; the
    // screen then neither touches nor deletes it again.
    void rootScreenRemovesThePanel()
    {
        addRows(*m_db, { { "8", "81", 0, 10, 512, 0, 0, false } });
        QPointer<VEXODownloadDetailView> detail = openPanel(QStringLiteral("8"), false);
        QVERIFY(detail);
        // Takes the panel away the way the root does: hidden, unparented and deleted later. The
        // screen still holds its own reference to it.
        detail->hide();
        detail->setParent(nullptr);
        detail->deleteLater();
        // A tab switch and a turn both run screen code that would reach the old panel. The
        // deferred delete must still complete, and touchOut stays 0 because the screen never
        // closed the panel itself.
        PERSON_TAP(screen()->tabLabel(VEXODownloadView::kFinishedTabTag));
        screen()->downloadToOrientation(1);
        QTRY_VERIFY(!detail);
        QCOMPARE(m_root->touchOut, 0);
        // A new one opens at the next tap.
        QVERIFY(openPanel(QStringLiteral("8"), false));
    }

    // Chapters stored with the server's huge or negative page counts and
    // sizes: the totals and the rows read 0 for a negative count and the
    // largest their frames hold for a huge one, whole on their lines; the
    // totals of several huge chapters do not wrap round.
    void serverCounts_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("chapters");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("row");
        // INT_MAX as a page count and size. Two such chapters must cap the totals at 99999P and
        // 97.66GB rather than wrap into a negative sum.
        const int huge = std::numeric_limits<int>::max();
        QTest::newRow("huge, landscape") << 3 << 2 << huge << "共2章/99999P/97.66GB" << "999P/99.99M";
        QTest::newRow("huge, portrait") << 1 << 2 << huge << "共2章/99999P/97.66GB" << "999P/99.99M";
        // A negative stored count reads as 0 in both the totals and the row.
        QTest::newRow("negative") << 3 << 1 << -7 << "共1章/0P/0.00KB" << "0P/0.00M";
    }
    void serverCounts()
    {
        QFETCH(int, orientation);
        QFETCH(int, chapters);
        QFETCH(int, count);
        QFETCH(QString, totals);
        QFETCH(QString, row);
        m_root->setOrientation(orientation);
        QList<ChapterSpec> specs;
        for (int i = 0; i < chapters; ++i)
            specs << ChapterSpec { "8", QString::number(81 + i), i, 10, 1024, 0, 0, true };
        addRows(*m_db, specs);
        // Applied after addRows, so the panel reads the overwritten values for comic 8 instead of
        // the specs'.
        setStoredCounts(*m_db, QStringLiteral("8"), count, count);
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("8"), true);
        QVERIFY(detail);
        QCOMPARE(detail->comicInfoLabel()->text(), totals);
        // A single visible line equal to the text means the figure fits whole on one line without
        // being cut.
        QCOMPARE(detail->comicInfoLabel()->visibleLines(), QStringList { totals });
        for (const ChapterSpec& spec : specs) {
            VEXODownloadCell* cell = rowOf(spec.chapterId);
            QVERIFY(cell);
            QCOMPARE(cell->chapterInfo()->text(), row);
            QCOMPARE(cell->chapterInfo()->visibleLines(), QStringList { row });
        }
    }

    // The "pages/size" column reads in one face down the list: a figure too
    // wide for the column makes every row's face smaller, not only its own,
    // and no smaller than the widest figure needs; each figure is whole.
    void sizeColumnInOneFace_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("landscape") << 3;
        QTest::newRow("portrait") << 1;
    }
    // Worked sizes: 768 KB / 1024 = 0.75M, 1823 / 1024 ≈ 1.78M, and 10240 / 1024 = 10.00M.
    void sizeColumnInOneFace()
    {
        QFETCH(int, orientation);
        m_root->setOrientation(orientation);
        const QList<ChapterSpec> specs { { "8", "81", 0, 8, 768, 0, 0, true }, { "8", "82", 1, 19, 1823, 0, 0, true },
            { "8", "83", 2, 120, 10240, 0, 0, true } };
        addRows(*m_db, specs);
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("8"), true);
        QVERIFY(detail);
        QStringList figures;
        QList<int> faces;
        for (const ChapterSpec& spec : specs) {
            VEXODownloadCell* cell = rowOf(spec.chapterId);
            QVERIFY(cell);
            platform::Label* column = cell->chapterInfo();
            QCOMPARE(column->visibleLines(), QStringList { column->text() });
            figures << column->text();
            faces << column->font().pixelSize();
        }
        QCOMPARE(figures, (QStringList { "8P/0.75M", "19P/1.78M", "120P/10.00M" }));
        // Passes only when every row uses the first row's pixel size.
        QVERIFY2(faces.count(faces.first()) == faces.size(),
            qPrintable(QStringLiteral("faces of %1, %2 and %3 pixels").arg(faces[0]).arg(faces[1]).arg(faces[2])));
        const int face = faces.first();
        // The face is either the default figure size, or one pixel larger would make the last
        // figure wider than the column. This shows the shrink stops at the smallest step the
        // widest figure needs.
        QVERIFY2(face == VEXODownloadCell::kFigureFontSize
                || QFontMetricsF(platform::Fonts::helveticaBold(face + 1)).horizontalAdvance(figures.last())
                    > VEXODownloadCell::kFigureColumnWidth,
            qPrintable(QStringLiteral("%1 pixels, where a larger face holds \"%2\"").arg(face).arg(figures.last())));
    }

    void chapterRowShowsItsState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("event");
        // Status codes 1 to 4 cover downloading, waiting, paused and finished. An event of -1
        // means the tap must report nothing.
        QTest::newRow("downloading") << 1 << false << "37%" << "downloadtablesuspend.png" << 1;
        QTest::newRow("waiting: the button does nothing") << 2 << false << "等待中" << "downloadtablewait.png" << -1;
        QTest::newRow("paused") << 3 << false << "暂停" << "downloadtabledown.png" << 0;
        QTest::newRow("finished") << 4 << false << "" << "downloadtableread.png" << 2;
        // Edit mode replaces the button with a delete picture and title, and reports event 3
        // whatever the status.
        QTest::newRow("edit mode") << 3 << true << "暂停" << "delete.png" << 3;
    }
    void chapterRowShowsItsState()
    {
        QFETCH(int, status);
        QFETCH(bool, edit);
        QFETCH(QString, stateText);
        QFETCH(QString, picture);
        QFETCH(int, event);
        // The cell is built on its own, with no panel or database, so only its mapping from
        // chapter state to text, picture and event is tested.
        VEXODownloadChapterDTO chapter;
        chapter.setChapterId(QStringLiteral("1"));
        chapter.setName(QStringLiteral("第1话"));
        chapter.setDownloadImageCount(20);
        chapter.setDownloadImageSize(1536);
        chapter.setDownloadPercent(37);
        chapter.setDownloadStatus(status);
        CellDelegate delegate;
        VEXODownloadCell cell(QStringLiteral("detailCell"));
        cell.setDelegate(&delegate);
        cell.setDownloadChapterDTO(chapter);
        cell.setIsDeleteChapterItem(edit);
        cell.resize(396, VEXODownloadDetailView::kRowHeight);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        // 20 pages and 1536 KB / 1024 = 1.50M.
        QCOMPARE(cell.chapterInfo()->text(), QStringLiteral("20P/1.50M"));
        // The state label is hidden only for finished chapters. The percent text appears only
        // while downloading.
        QCOMPARE(cell.downloadState()->isVisible(), status != 4);
        if (status != 4)
            QCOMPARE(cell.downloadState()->text(), stateText);
        QCOMPARE(cell.optionImageName(), picture);
        QCOMPARE(cell.optionBtn()->title(), edit ? QStringLiteral("删除") : QString());
        PERSON_TAP(cell.optionBtn());
        QCOMPARE(delegate.events, event < 0 ? QList<int>() : QList<int> { event });
    }

    // A chapter started from the panel downloads over HTTP: the row and
    // the screen follow it to its end; then it leaves the unfinished panel
    // and the comic moves to the finished tab.
    void aChapterDownloadsFromThePanel()
    {
        // Two real chapters of one comic are stored as paused rows. A 40 ms image delay spreads
        // progress over several notifications.
        const QList<devsite::ChapterRef> chapters = chaptersOfOneComic(*m_site, 2);
        addSiteChapters(*m_db, chapters);
        slowImages(40);
        const QString first = chapters.at(0).chapterId;
        const QString second = chapters.at(1).chapterId;
        VEXODownloadDetailView* detail = openPanel(chapters.first().comicId, false);
        QVERIFY(detail);
        QVERIFY(!detail->isFinshDownloadMode());
        QCOMPARE(shownIds(), (QStringList { first, second }));
        QCOMPARE(rowOf(first)->downloadState()->text(), QStringLiteral("暂停"));

        QList<int> percents;
        QObject watcher;
        // Samples the first chapter's percent at each panel update, but only while its status is 1
        // (downloading).
        platform::NotificationCenter::defaultCenter().addObserver(&watcher,
            QStringLiteral("DownloadDetailUpdateNotification"), [&](const platform::Notification&) {
                for (const VEXODownloadChapterDTO& row : panel()->shownRows()) {
                    if (row.chapterId() == first && row.downloadStatus() == 1)
                        percents << row.downloadPercent();
                }
            });
        // Only the tapped chapter is queued, and its button switches to the suspend picture at
        // once.
        tapRowButton(first);
        QCOMPARE(queuedIds(), QStringList { first });
        QCOMPARE(rowOf(first)->optionImageName(), QStringLiteral("downloadtablesuspend.png"));

        // The finished chapter leaves the unfinished panel, leaving only the second chapter.
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->shownRows().isEmpty() && shownIds() == QStringList { second }, 30000);
        QVERIFY(m_db->getDownloadChapterWithChapterId(first)->isFinishDownload());
        // At least two samples that never go down and end higher than they began show the row
        // followed the download in steps.
        QVERIFY(percents.size() >= 2);
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        QVERIFY(percents.last() > percents.first());
        // The screen under it moved the chapter to the finished tab.
        QTRY_COMPARE(screen()->tabLabel(VEXODownloadView::kFinishedTabTag)->text(), QStringLiteral("下载完成(1)"));
        QCOMPARE(screen()->tabLabel(VEXODownloadView::kDownloadingTabTag)->text(), QStringLiteral("正在下载(1)"));

        // Start all and pause all.
        QVERIFY(panel()->isAllStart());
        PERSON_TAP(panel()->allChapterBeginDownloadBtn());
        QCOMPARE(queuedIds(), QStringList { second });
        QVERIFY(!panel()->isAllStart());
        PERSON_TAP(panel()->allChapterBeginDownloadBtn());
        QVERIFY(queuedIds().isEmpty());
        QVERIFY(panel()->isAllStart());
        QCOMPARE(rowOf(second)->downloadState()->text(), QStringLiteral("暂停"));
    }

    // The panel takes the rows again at most once per throttle interval
    // while a chapter of nearly 40 pages downloads at full speed.
    void progressIsGathered()
    {
        // One chapter of 40 pages, downloaded with no delay, so progress arrives as fast as the
        // site serves it.
        const devsite::ChapterRef chapter = freeChapters(*m_site, 1, 40).first();
        addSiteChapters(*m_db, { chapter });
        VEXODownloadDetailView* detail = openPanel(chapter.comicId, false);
        QVERIFY(detail);
        // The baseline is taken before the tap so only reloads caused by this download count.
        const int before = detail->progressReloadCount();
        QElapsedTimer clock;
        clock.start();
        tapRowButton(chapter.chapterId);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        const qint64 elapsed = clock.elapsed();
        QTRY_VERIFY(panel()->shownRows().isEmpty());
        const int reloads = panel()->progressReloadCount() - before;
        qInfo("%d pages in %lld ms, %d panel reloads", chapter.pageCount, elapsed, reloads);
        QVERIFY(reloads >= 1);
        // At most two more reloads than whole throttle intervals fit in the elapsed time. For
        // example, with a 250 ms interval, 1000 ms allows 6.
        QVERIFY2(reloads <= elapsed / VEXODownloadReloadThrottle::kIntervalMs + 2,
            qPrintable(QStringLiteral("%1 reloads in %2 ms").arg(reloads).arg(elapsed)));
    }

    // A burst of progress for one chapter draws again only that chapter's
    // row, at most once per throttle interval; the rows beside it are not
    // drawn.
    void progressDrawsOnlyTheChangedRow()
    {
        // Three paused rows of comic 76; only the middle one receives progress.
        const ChapterSpec moving { "76", "762", 1, 40, 4096, 2, 2, false };
        addRows(*m_db,
            { { "76", "761", 0, 40, 4096, 2, 2, false }, moving, { "76", "763", 2, 40, 4096, 2, 2, false } });
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("76"), false);
        QVERIFY(detail);
        QCOMPARE(shownIds(), (QStringList { "761", "762", "763" }));
        RowPaints paints(m_root->view());
        for (const QString& id : shownIds()) {
            QVERIFY(rowOf(id));
            paints.watch(id, rowOf(id));
        }
        // Waiting two intervals lets the opening paints and any pending reload finish before the
        // counts are cleared.
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        paints.clear();
        QElapsedTimer clock;
        clock.start();
        // Feeds the middle chapter a burst of progress, each step posting the detail update
        // notification.
        progressBurst(*m_db, m_engine, moving, QStringLiteral("DownloadDetailUpdateNotification"));
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        const qint64 elapsed = clock.elapsed();
        qInfo("the changed row drawn in %d passes in %lld ms", paints.passes("762"), elapsed);
        // Paused, the row shows no percent: it may well not be drawn at all.
        QCOMPARE(rowOf(QStringLiteral("762"))->downloadChapterDTO().downloadPercent(), 100);
        QVERIFY2(paints.passes("762") <= elapsed / VEXODownloadReloadThrottle::kIntervalMs + 2,
            qPrintable(QStringLiteral("%1 passes in %2 ms").arg(paints.passes("762")).arg(elapsed)));
        // Neighbouring rows must not repaint at all.
        QCOMPARE(paints.passes("761"), 0);
        QCOMPARE(paints.passes("763"), 0);
    }

    // A chapter that finishes leaves the unfinished panel on its own: the
    // rows beside it keep their cells (those below it move up), the ones
    // above it are not drawn again, and the table shows the rows left in
    // their order; the table is not built again.
    void aFinishedChapterLeavesAlone_data() { leavingRowCases(); }
    void aFinishedChapterLeavesAlone()
    {
        QFETCH(int, leaving);
        // The same three paused rows. The data gives the index of the one that finishes.
        const QList<ChapterSpec> specs { { "76", "761", 0, 40, 4096, 2, 2, false },
            { "76", "762", 1, 40, 4096, 2, 2, false }, { "76", "763", 2, 40, 4096, 2, 2, false } };
        addRows(*m_db, specs);
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("76"), false);
        QVERIFY(detail);
        const QStringList ids { "761", "762", "763" };
        QCOMPARE(shownIds(), ids);
        RowPaints paints(m_root->view());
        QHash<QString, platform::TableViewCell*> cells;
        for (const QString& id : ids) {
            QVERIFY(rowOf(id));
            // Cell pointers are saved before the change, so verifyRowLeftAlone can check the
            // remaining rows kept the same cell objects.
            cells.insert(id, rowOf(id));
            paints.watch(id, rowOf(id));
        }
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs * 2);
        paints.clear();

        finishChapter(*m_db, m_engine, specs.at(leaving), QStringLiteral("DownloadDetailUpdateNotification"));
        QStringList left = ids;
        left.removeAt(leaving);
        QTRY_COMPARE(shownIds(), left);
        // One more interval lets any throttled reload happen before the check, so a late full
        // reload would be caught.
        QTest::qWait(VEXODownloadReloadThrottle::kIntervalMs);
        verifyRowLeftAlone(panel()->chapterListTableView(), left, ids.at(leaving), leaving, cells, paints);
    }

    void deleteAChapter_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QList<int>>("counters");
        // 1536 KB, 20 pages, 10 of them and 4 comment lists stored, paused.
        QTest::newRow("paused") << false << QList<int> { 1, 10, 512, 1, 10, 1024, 2, 1 };
        // In both cases the counters match chapter 92 (finished, 10 pages, 512 KB) and chapter 93
        // (unfinished, 10 pages, 1024 KB, 2 and 1 stored) with nothing left of 91. Only 91's
        // finished state differs.
        QTest::newRow("finished") << true << QList<int> { 1, 10, 512, 1, 10, 1024, 2, 1 };
    }
    void deleteAChapter()
    {
        QFETCH(bool, finished);
        QFETCH(QList<int>, counters);
        // Chapter 91 is either paused with 10 of 20 pages and 4 lists stored, or finished with all
        // 20.
        addRows(*m_db,
            { { "9", "91", 0, 20, 1536, finished ? 20 : 10, finished ? 20 : 4, finished },
                { "9", "92", 1, 10, 512, 0, 0, true }, { "9", "93", 2, 10, 1024, 2, 1, false } });
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId("9", "91");
        const QString otherChapter = VEXOPersistenceManager::chapterDirWithComicId("9", "92") + "1.png";
        const QString comicInfo = VEXOPersistenceManager::comicInfoFileWithComicId("9");
        // A file in 91's folder must go. The other chapter's file and the comic's info file must
        // survive the delete.
        writeFile(folder + "1.png");
        writeFile(otherChapter);
        writeFile(comicInfo);

        VEXODownloadDetailView* detail = openPanel(QStringLiteral("9"), finished);
        QVERIFY(detail);
        // Edit mode turns each row button into a delete button.
        PERSON_TAP(detail->editBtn());
        QVERIFY(detail->isEditMode());
        tapRowButton(QStringLiteral("91"));
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(detail);
        QVERIFY(hud);
        // A progress HUD over the panel names the chapter being deleted, then goes once the row is
        // gone.
        QCOMPARE(hud->labelText(), QStringLiteral("正在删除..."));
        QCOMPARE(hud->detailsLabelText(), QStringLiteral("第1话"));
        QTRY_VERIFY(!shownIds().contains(QStringLiteral("91")));
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(panel()));

        QVERIFY(!m_db->getDownloadChapterWithChapterId(QStringLiteral("91")));
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(QStringLiteral("9"))), counters);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFile::exists(otherChapter));
        QVERIFY(QFile::exists(comicInfo));
        QVERIFY(panel()->comicInfoLabel()->text().startsWith(QStringLiteral("共1章/")));
        // Still in edit mode; deleting the last one leaves an empty table
        // and the comic's row.
        tapRowButton(finished ? QStringLiteral("92") : QStringLiteral("93"));
        QTRY_VERIFY(panel()->shownRows().isEmpty());
        // Deleting the last chapter keeps the comic's record.
        QVERIFY(m_db->getDownloadComicWithComic(QStringLiteral("9")));
    }

    // Deleting the chapter being downloaded stops it first; the next one
    // starts, and nothing of the deleted one comes back.
    void deleteTheChapterBeingDownloaded()
    {
        const QList<devsite::ChapterRef> chapters = chaptersOfOneComic(*m_site, 2);
        const QList<VEXODownloadChapterInfoDTO> records = addSiteChapters(*m_db, chapters);
        // Images are delayed 150 ms and the queue starts straight from the engine. Waiting for two
        // stored pages ensures the delete lands mid-download.
        slowImages(150);
        m_engine->beginDownloadChapterList(records);
        const QString first = chapters.at(0).chapterId;
        QTRY_VERIFY_WITH_TIMEOUT(m_db->getDownloadChapterWithChapterId(first)->pageCompleteCount() >= 2, 20000);
        VEXODownloadDetailView* detail = openPanel(chapters.first().comicId, false);
        QVERIFY(detail);
        PERSON_TAP(detail->editBtn());
        tapRowButton(first);
        QTRY_VERIFY(!shownIds().contains(first));
        // The deleted chapter leaves the queue and the second is next.
        QCOMPARE(queuedIds(), QStringList { chapters.at(1).chapterId });
        // Clearing the delay lets the second chapter finish quickly.
        m_site->clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 30000);
        // Flushes posted events so a late write from the stopped download would show before the
        // checks.
        QCoreApplication::processEvents();
        QVERIFY(!m_db->getDownloadChapterWithChapterId(first));
        QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::chapterDirWithComicId(chapters.at(0).comicId, first)));
        const VEXODownloadChapterInfoDTO second = *m_db->getDownloadChapterWithChapterId(chapters.at(1).chapterId);
        QVERIFY(second.isFinishDownload());
        // Only the second chapter remains counted, as finished with its own pages and size; every
        // other counter is 0.
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(chapters.at(0).comicId)),
            (QList<int> { 1, second.imageCount(), second.imageSize(), 0, 0, 0, 0, 0 }));
    }

    // A chapter whose row has gone stays in the list; nothing else changes.
    void deleteWithoutARow()
    {
        addRows(*m_db, { { "6", "61", 0, 10, 1024, 3, 0, false } });
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId("6", "61");
        writeFile(folder + "1.png");
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("6"), false);
        QVERIFY(detail);
        // Removes the record behind the panel's back, so its row points at a chapter the database
        // no longer has.
        QVERIFY(m_db->deleteDownloadChapter(*m_db->getDownloadChapterWithChapterId(QStringLiteral("61"))));
        const QList<int> before = countersOf(*m_db->getDownloadComicWithComic(QStringLiteral("6")));
        PERSON_TAP(detail->editBtn());
        tapRowButton(QStringLiteral("61"));
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(detail));
        QCOMPARE(shownIds(), QStringList { "61" });
        // That delete leaves the row, the chapter's file and the comic's counters as they were.
        QVERIFY(QFile::exists(folder + "1.png"));
        QCOMPARE(countersOf(*m_db->getDownloadComicWithComic(QStringLiteral("6"))), before);
    }

    void sortAndRead()
    {
        addRows(*m_db,
            { { "4", "41", 0, 10, 512, 0, 0, true }, { "4", "42", 1, 10, 512, 0, 0, true },
                { "4", "43", 2, 10, 512, 0, 0, true } });
        // Records chapter 42 read at page 4207; all three places are the same.
        QVERIFY(m_db->addReadHistoryWithComic(ReadPlace { "4", "42", "4207" }, ReadPlace { "4", "42", "4207" },
            ReadPlace { "4", "42", "4207" }));
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("4"), true);
        QVERIFY(detail);
        QCOMPARE(shownIds(), (QStringList { "41", "42", "43" }));
        PERSON_TAP(detail->sortBtn());
        // One tap switches to descending order.
        QVERIFY(!detail->isSortASC());
        QCOMPARE(shownIds(), (QStringList { "43", "42", "41" }));

        // The read chapter opens at its page, another at its first page.
        PERSON_TAP_AT(rowOf(QStringLiteral("42"))->contentView(), QPoint(100, 20));
        PERSON_TAP(rowOf(QStringLiteral("43"))->optionBtn());
        QCOMPARE(m_root->presented.size(), 2);
        auto* atHistory = static_cast<FakeReader*>(m_root->presented.at(0).data());
        QCOMPARE(atHistory->chapterId, QStringLiteral("42"));
        QCOMPARE(atHistory->pageId, QStringLiteral("4207"));
        auto* atStart = static_cast<FakeReader*>(m_root->presented.at(1).data());
        QCOMPARE(atStart->chapterId, QStringLiteral("43"));
        QCOMPARE(atStart->pageId, QStringLiteral("kFirstPage"));

        // After a delete the rows are in ascending order again.
        PERSON_TAP(detail->editBtn());
        tapRowButton(QStringLiteral("42"));
        // After the delete the list is back in ascending order, though it had been sorted
        // descending.
        QTRY_COMPARE(shownIds(), (QStringList { "41", "43" }));
    }

    void startAllWithNothingPausedSendsNothing()
    {
        // An unfinished panel whose only chapter has finished meanwhile.
        VEXODownloadComicInfoDTO comic;
        comic.setComicId(QStringLiteral("3"));
        VEXODownloadChapterInfoDTO chapter = recordOf(ChapterSpec { "3", "31", 0, 10, 512 });
        chapter.setIsFinishDownload(true);
        // The panel is built directly, without the screen, and set to unfinished mode (false) with
        // a chapter already finished. isAllStart is false because nothing is paused to start.
        VEXODownloadDetailView detail(QRect(363, 0, 661, 768), m_root->view());
        detail.setComic(comic, { chapter }, false);
        QVERIFY(!detail.isAllStart());
        int posts = 0;
        QObject watcher;
        platform::NotificationCenter::defaultCenter().addObserver(&watcher,
            QStringLiteral("DownloadCountChangeNotification"), [&](const platform::Notification&) { ++posts; });
        detail.show();
        PERSON_TAP(detail.allChapterBeginDownloadBtn());
        // The tap posts no count change and queues nothing.
        QCOMPARE(posts, 0);
        QVERIFY(queuedIds().isEmpty());
    }

    // "View comic" lays a mask and the comic's page over the root screen;
    // a tap on the mask takes both away, and so does the page closing
    // itself.
    void viewComicOpensTheComicPage()
    {
        addRows(*m_db, { { "2", "21", 0, 10, 512, 0, 0, true } });
        VEXODownloadDetailView* detail = openPanel(QStringLiteral("2"), true);
        QVERIFY(detail);
        // Two rounds on the same panel: the first closes by tapping the mask's button, the second
        // through the page's delegate call. Both must remove mask and page.
        for (int round = 0; round < 2; ++round) {
            PERSON_TAP(detail->viewComicBtn());
            QWidget* mask = platform::viewWithTag(m_root->view(), VEXOViewTag::kDownloadDetailMask);
            auto* page = dynamic_cast<FakeComicPage*>(platform::viewWithTag(m_root->view(), VEXOViewTag::kComicPage));
            QVERIFY(mask && page);
            // In landscape the mask covers the whole 1024 × 768 root, and the page takes the
            // panel's frame.
            QCOMPARE(mask->geometry(), QRect(0, 0, 1024, 768));
            QCOMPARE(page->geometry(), QRect(363, 0, 661, 768));
            QCOMPARE(page->comicId, QStringLiteral("2"));
            QCOMPARE(page->delegate, static_cast<VEXOComicHomePageViewDelegate*>(detail));
            QVERIFY(page->isVisible() && mask->isVisible());
            // The page comes after the mask among the root's children, so it is drawn above the
            // mask.
            QVERIFY(m_root->view()->children().indexOf(page) > m_root->view()->children().indexOf(mask));
            // Turning lays both out again.
            detail->downloadDetailToOrientation(1);
            QCOMPARE(mask->geometry(), QRect(0, 0, 768, 1024));
            QCOMPARE(page->geometry(), QRect(293, 0, 475, 1024));
            QCOMPARE(page->orientation, 1);
            // Turned back to landscape so the next round starts from the same frames.
            detail->downloadDetailToOrientation(3);

            QPointer<QWidget> maskGuard = mask;
            QPointer<QWidget> pageGuard = page;
            if (round == 0)
                PERSON_TAP_AT(mask->findChild<QAbstractButton*>(), QPoint(100, 100));
            else
                page->delegate->removeComicHomePage(page);
            QTRY_VERIFY(!maskGuard && !pageGuard);
            QVERIFY(!platform::viewWithTag(m_root->view(), VEXOViewTag::kDownloadDetailMask));
        }
    }
};

// Creates the application and runs each private slot. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestDownloadDetailView)
#include "tst_downloaddetailview.moc"
