// A bookmark and the reading settings on a full disk: the home lies on a
// small file system filled to its last byte. The bookmark cannot be stored:
// the reader is told so plainly, with the failure mark, never that it was
// added; with room again the same tap stores it once. A brightness or a
// page-comment switch that cannot be stored is told the same way, and the
// screen keeps what is stored. A bookmark whose delete from the bookmark
// list cannot be stored stays in the list and is told the same way. With
// room, a drag of the brightness slider is stored once, when the finger lets
// it go, and not by the main thread.

#include "ReaderFixture.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "platform/UserDefaults.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOBookmarkManager.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReaderPanels.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "state/VEXOUserConfig.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"
#include "support/SyncCount.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace {

const QString kNotSaved = QStringLiteral("存储空间不足，设置未能保存");

} // namespace

class TestReaderFullDisk : public QObject {
    Q_OBJECT
    testsupport::ReaderFixture m_fx;
    testsupport::SmallDiskHome m_disk;

    static VEXODatabaseManager& db() { return VEXOPersistenceManager::getPersistenceManager().databaseManager(); }

    // The reader's brightness panel, opened through its menu button with
    // the dimming stored at `stored`; null (and the test failed) when it
    // does not open.
    VEXOAdjustLuminanceView* openBrightnessAt(float stored)
    {
        VEXOAdjustLuminanceView* panel = nullptr;
        [&] {
            VEXOUserConfig::shareUserConfigInstance().setLuminanceValue(stored);
            QVERIFY(platform::UserDefaults::standard().flush());
            const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
            m_fx.open(comic.comicId, comic.chapters.first().chapterId);
            QVERIFY(m_fx.waitForReader());
            QVERIFY(m_fx.showMenu());
            PERSON_TAP(m_fx.screen()->menuView()->luminanceButton());
            panel = m_fx.screen()->findChild<VEXOAdjustLuminanceView*>();
        }();
        return panel;
    }
    // Where the slider's thumb lies at `value` (0 to 1).
    static QPoint thumbOf(const QSlider* slider, double value)
    {
        return QPoint(11 + int(std::lround(value * (slider->width() - 22))), slider->height() / 2);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.start(m_disk.mountOver()));
        if (!m_disk.mounted())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
    }

    void cleanup()
    {
        m_disk.free();
        m_fx.closeReader();
    }

    void bookmarkThatCannotBeSavedIsNotToldAsAdded()
    {
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_fx.open(comic.comicId, comic.chapters.first().chapterId);
        QVERIFY(m_fx.waitForReader());
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        QVERIFY(m_disk.fill());

        PERSON_TAP(m_fx.screen()->menuView()->addBookmarkButton());
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(m_fx.screen());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("存储空间不足，书签未能保存"));
        QVERIFY(testsupport::noticeShowsPicture(hud, QStringLiteral("wrongcue.png")));
        QVERIFY(db().getBookmarkWithComic(comic.comicId).isEmpty());
        platform::ProgressHUD::hideHUDForView(m_fx.screen(), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Room again: the same tap adds it, once.
        QVERIFY(m_disk.free());
        PERSON_TAP(m_fx.screen()->menuView()->addBookmarkButton());
        hud = platform::ProgressHUD::HUDForView(m_fx.screen());
        QVERIFY(hud);
        QCOMPARE(hud->labelText(), QStringLiteral("书签添加成功"));
        QCOMPARE(db().getBookmarkWithComic(comic.comicId).size(), 1);
    }

    // Leaving the reader stores where the person was (the comic's read
    // history and the recent reads). When that cannot be stored the screen
    // under the reader tells it, once in the run, and the lists show
    // nothing that is not stored; with room again the reading is kept.
    void readingThatCannotBeStoredIsToldOncePerRun()
    {
        const QString kNotKept = QStringLiteral("存储空间不足，阅读记录未能保存");
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).at(1));
        QWidget under;
        under.resize(1024, 768);
        under.show();
        auto readAndLeave = [&] {
            m_disk.free();
            m_fx.open(comic.comicId, comic.chapters.first().chapterId, testsupport::ReaderFixture::kFirstPage, &under);
            QVERIFY(m_fx.waitForReader());
            QVERIFY(m_fx.showMenu());
            QVERIFY(m_disk.fill());
            PERSON_TAP(m_fx.screen()->menuView()->backButton());
            QTRY_VERIFY(!m_fx.screen());
        };

        readAndLeave();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(testsupport::failureNoticeProblem(&under, kNotKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(&under, kNotKept)));
        QVERIFY(!db().getRecentReadInfoWithComic(comic.comicId));
        QVERIFY(!db().getReadHistoryWithComic(comic.comicId));
        testsupport::hideNotice(&under);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Told once: the next reading that cannot be stored is not told
        // again.
        readAndLeave();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!platform::ProgressHUD::HUDForView(&under));
        QVERIFY(!db().getRecentReadInfoWithComic(comic.comicId));

        // Room again: the reading is kept.
        QVERIFY(m_disk.free());
        m_fx.open(comic.comicId, comic.chapters.first().chapterId, testsupport::ReaderFixture::kFirstPage, &under);
        QVERIFY(m_fx.waitForReader());
        QVERIFY(m_fx.showMenu());
        PERSON_TAP(m_fx.screen()->menuView()->backButton());
        QTRY_VERIFY(!m_fx.screen());
        QVERIFY(!platform::ProgressHUD::HUDForView(&under));
        QVERIFY(db().getRecentReadInfoWithComic(comic.comicId));
        QVERIFY(db().getReadHistoryWithComic(comic.comicId));
        VEXODatabaseManager nextStart;
        QVERIFY(nextStart.getRecentReadInfoWithComic(comic.comicId));
        QVERIFY(nextStart.getReadHistoryWithComic(comic.comicId));
    }

    void brightnessThatCannotBeSavedIsToldAndKept()
    {
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        VEXOAdjustLuminanceView* panel = openBrightnessAt(0.3f);
        QVERIFY(panel);
        QSlider* slider = panel->slider();
        QCOMPARE(slider->value(), 700);
        const auto thumbAt = [slider](double value) { return thumbOf(slider, value); };
        QVERIFY(m_disk.fill());

        // Dragged darker: nothing can be stored, so the veil stays and the
        // slider goes back once it is let go.
        PERSON_DRAG(slider, thumbAt(0.7), thumbAt(0.4));
        QTRY_VERIFY2(testsupport::failureNoticeProblem(m_fx.screen(), kNotSaved).isEmpty(), qPrintable(testsupport::failureNoticeProblem(m_fx.screen(), kNotSaved)));
        QCOMPARE(config.luminanceValue(), 0.3f);
        QCOMPARE(m_fx.screen()->luminanceView()->color().alpha(), int(0.3f * 255));
        QCOMPARE(slider->value(), 700);
        testsupport::hideNotice(m_fx.screen());

        // Room again: the same drag is stored and shown.
        QVERIFY(m_disk.free());
        PERSON_DRAG(slider, thumbAt(0.7), thumbAt(0.4));
        QVERIFY(platform::UserDefaults::standard().flush());
        QVERIFY2(qAbs(config.luminanceValue() - 0.5f) < 0.01f, qPrintable(QString::number(config.luminanceValue())));
        QCOMPARE(m_fx.screen()->luminanceView()->color().alpha(), int(config.luminanceValue() * 255));
        QVERIFY(!platform::ProgressHUD::HUDForView(m_fx.screen()));
        panel->mengbanBtnClick();
        config.setLuminanceValue(0.f);
        QVERIFY(platform::UserDefaults::standard().flush());
    }

    void brightnessDragIsStoredOnceOffTheMainThread()
    {
        if (!testsupport::syncs::available())
            QSKIP("the sanitizers take the sync calls themselves");
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        VEXOAdjustLuminanceView* panel = openBrightnessAt(0.3f);
        QVERIFY(panel);
        QSlider* slider = panel->slider();
        const auto thumbAt = [slider](double value) { return thumbOf(slider, value); };
        int steps = 0;
        connect(slider, &QSlider::valueChanged, this, [&steps] { ++steps; });
        testsupport::syncs::watch(QFileInfo(platform::UserDefaults::filePath()).absolutePath());

        // The veil follows every step; the dimming is stored once.
        PERSON_DRAG(slider, thumbAt(0.7), thumbAt(0.2));
        QVERIFY(platform::UserDefaults::standard().flush());
        const testsupport::syncs::Counts counts = testsupport::syncs::counts();
        testsupport::syncs::stop();
        QVERIFY2(steps > 3, qPrintable(QString::number(steps)));
        QCOMPARE(counts.onMainThread, 0);
        QCOMPARE(counts.all, 1);
        QVERIFY2(qAbs(config.luminanceValue() - 0.8f / 1.2f) < 0.01f, qPrintable(QString::number(config.luminanceValue())));
        QCOMPARE(m_fx.screen()->luminanceView()->color().alpha(), int(config.luminanceValue() * 255));
        panel->mengbanBtnClick();
        config.setLuminanceValue(0.f);
        QVERIFY(platform::UserDefaults::standard().flush());
    }

    void pageCommentSwitchThatCannotBeSavedIsToldAndKept()
    {
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        config.setIsDisplayTuCao(true);
        QVERIFY(platform::UserDefaults::standard().flush());
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_fx.open(comic.comicId, comic.chapters.first().chapterId);
        QVERIFY(m_fx.waitForReader());
        VEXOTuCaoMenuView* menu = m_fx.screen()->comicViewManager()->tucaoMenuView();
        QVERIFY(menu->showTucaoflag());
        QVERIFY(m_fx.openCommentFan(700));
        QVERIFY(m_disk.fill());

        PERSON_TAP(menu->fanButton(700));
        QTRY_VERIFY2(testsupport::failureNoticeProblem(m_fx.screen(), kNotSaved).isEmpty(), qPrintable(testsupport::failureNoticeProblem(m_fx.screen(), kNotSaved)));
        QVERIFY(menu->showTucaoflag());
        QVERIFY(config.isDisplayTuCao());
        QVERIFY(platform::UserDefaults::standard().value(QStringLiteral("KIsDisplayTuCao")).toBool());
        testsupport::hideNotice(m_fx.screen());

        QVERIFY(m_disk.free());
        QVERIFY(m_fx.openCommentFan(700));
        PERSON_TAP(menu->fanButton(700));
        QVERIFY(!menu->showTucaoflag());
        QVERIFY(!config.isDisplayTuCao());
        QVERIFY(!platform::ProgressHUD::HUDForView(m_fx.screen()));
    }

    // The bookmark list's swipe delete on the full disk: the row stays, in
    // the list and in the store, and the reader is told; with room again
    // the same swipe deletes it.
    void bookmarkDeleteThatCannotBeSavedIsTold()
    {
        m_fx.turn(true);
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).at(1));
        const devsite::ChapterRef chapter = *m_fx.site().chapter(comic.chapters.first().chapterId);
        auto* mark = db().managedObjectContext()->insertNewObject<Bookmark>();
        mark->setComicId(comic.comicId);
        mark->setComicName(comic.name);
        mark->setChapterId(chapter.chapterId);
        mark->setChapterName(chapter.name);
        mark->setPageId(chapter.pages.at(2).pageId);
        mark->setPageIndex(2);
        mark->setAddBookmarkTime(QDateTime::currentDateTime());
        QVERIFY(db().save());
        VEXOReaderPanels::installPanelOpeners(m_fx.open(comic.comicId, chapter.chapterId));
        QVERIFY(m_fx.waitForReader());
        QVERIFY(m_fx.showMenu());
        PERSON_TAP(m_fx.screen()->menuView()->myBookmarkButton());
        QPointer<VEXOBookmarkManager> panel = m_fx.screen()->findChild<VEXOBookmarkManager*>();
        QVERIFY(panel);
        QTRY_COMPARE(panel->mybookmarkView()->geometry(), QRect(384, 0, 384, 1024));
        const auto listed = [&] {
            QStringList pages;
            for (const VEXOBookMarkDTO& r : panel->mybookmarkList())
                pages << r.pageId();
            return pages;
        };
        const QString pageId = chapter.pages.at(2).pageId;
        const auto swipeAndDelete = [&] {
            const int row = int(listed().indexOf(pageId));
            QVERIFY(row >= 0);
            platform::TableView* table = panel->bookmarkTableView();
            platform::TableViewCell* cell = table->cellForRowAtIndexPath(platform::IndexPath(0, row));
            QVERIFY(cell);
            const int y = row * VEXOBookmarkManager::kRowHeight + 60;
            QVERIFY(person::swipe(table, cell->contentView(), QPoint(300, y), QPoint(150, y + 4)));
            QVERIFY(cell->isShowingDeleteButton());
            PERSON_TAP(cell->deleteButton());
        };
        QVERIFY(m_disk.fill());

        swipeAndDelete();
        if (QTest::currentTestFailed())
            return;
        const QString problem
            = testsupport::failureNoticeProblem(panel->mybookmarkView(), QStringLiteral("存储空间不足，未能删除书签"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(listed().contains(pageId));
        QCOMPARE(db().getBookmarkWithComic(comic.comicId).size(), 1);
        testsupport::hideNotice(panel->mybookmarkView());

        QVERIFY(m_disk.free());
        swipeAndDelete();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!listed().contains(pageId));
        QVERIFY(db().getBookmarkWithComic(comic.comicId).isEmpty());
        VEXODatabaseManager nextStart;
        QVERIFY(nextStart.getBookmarkWithComic(comic.comicId).isEmpty());
    }
};

QTEST_MAIN(TestReaderFullDisk)
#include "tst_readerfulldisk.moc"
