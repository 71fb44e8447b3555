// A reading place in the running app on a full disk, acted on through the
// window: the home lies on a small file system filled to its last byte. A
// shelf comic read there keeps no place, so neither its shelf row nor its
// comic page's start button shows one ("您还未曾阅读", "开始阅读"); with room
// again the same reading is kept, the row names the chapter and the button
// continues where the reading stopped.

#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"
#include "support/StandInSite.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestFullDiskReadingPlace : public QObject {
    Q_OBJECT
    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    devsite::ComicRef m_comic;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    VEXOBoolshelf* shelfList() const
    {
        VEXOBookshelfView* screen = root()->bookshelfView();
        return screen ? screen->bookShelfView() : nullptr;
    }
    VEXOMyBookshelfCell* shelfRow() const
    {
        VEXOBoolshelf* list = shelfList();
        if (!list)
            return nullptr;
        for (platform::TableViewCell* cell : list->bookshelfTableView()->visibleCells()) {
            auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
            if (row && row->bookShelfDTO().comicId() == m_comic.comicId)
                return row;
        }
        return nullptr;
    }
    VEXOComicHomePageView* comicPage() const
    {
        return dynamic_cast<VEXOComicHomePageView*>(platform::viewWithTag(root()->view(), VEXOViewTag::kComicPage));
    }
    VEXOReadHomePageViewController* reader() const { return root()->findChild<VEXOReadHomePageViewController*>(); }
    bool pageShown() const
    {
        VEXOReadHomePageViewController* screen = reader();
        if (!screen || !screen->readComicManager() || screen->isOrientationPending())
            return false;
        VEXOPictureImageView* page = screen->comicViewManager()->pageView(screen->currentPageIndex());
        return page && page->hasImage();
    }

    // Leaves the reader as a person does: a tap on the page shows the
    // menu, whose back button closes it.
    void leaveReader()
    {
        // Apart from any earlier tap or key, so that it is no double tap.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(reader()->comicViewManager()->pageView(reader()->currentPageIndex()));
        QTRY_VERIFY(!reader()->isMenuHidden());
        PERSON_TAP(reader()->menuView()->backButton());
        QTRY_VERIFY(!reader());
    }

    // The comic page's start button opens the reader; it reads on to the
    // page `pageIndex` and leaves.
    void readTo(int pageIndex)
    {
        QTRY_VERIFY_WITH_TIMEOUT(comicPage() && comicPage()->comicInfoDTO(), 10000);
        PERSON_TAP(comicPage()->readButton());
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        // A notice that the place is not kept lies over the page a while.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::ProgressHUD::HUDForView(reader()), 5000);
        for (int i = reader()->currentPageIndex(); i < pageIndex; ++i) {
            person::key(reader(), Qt::Key_Right);
            QTRY_COMPARE(reader()->currentPageIndex(), i + 1);
        }
        QTRY_VERIFY(pageShown());
        leaveReader();
    }

    // Where the start button opens the reader now: chapter and page index.
    QPair<QString, int> startButtonOpens()
    {
        QPair<QString, int> place;
        [&] {
            PERSON_TAP(comicPage()->readButton());
            QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
            place = { reader()->chapterId(), reader()->currentPageIndex() };
            leaveReader();
        }();
        return place;
    }

private slots:
    void initTestCase()
    {
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        m_comic = *m_site->comic(m_site->comicIdsOfKind(0).first());
        QVERIFY(m_comic.chapters.size() >= 2);
        // Not the first start: no welcome pager over the dock. The comic is
        // on the shelf, never read.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(5);
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().saveAppStatus());
        VEXOBookShelf entry;
        entry.setComicId(m_comic.comicId);
        entry.setComicName(m_comic.name);
        entry.setAdddateTime(QDateTime::currentDateTime());
        QVERIFY(VEXOPersistenceManager::getPersistenceManager().databaseManager().addBookshelfWithBookshelfList(
            { entry }));
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(!checked.isEmpty() || checked.wait(10000));
    }

    void cleanupTestCase()
    {
        qDeleteAll(platform::AlertView::visibleAlerts());
        m_delegate.reset();
        m_disk.free();
    }

    void placeNotKeptIsNotShown()
    {
        PERSON_TAP(root()->dockView()->button(105));
        QTRY_VERIFY(shelfRow());
        QCOMPARE(shelfRow()->lastchapterLabel()->text(), QStringLiteral("您还未曾阅读"));
        PERSON_TAP(shelfRow());
        QTRY_VERIFY_WITH_TIMEOUT(comicPage() && comicPage()->comicInfoDTO(), 10000);
        QCOMPARE(comicPage()->readButtonImage(), QStringLiteral("startread"));

        // Read on a full disk to the third page: nothing of it is kept, and
        // nothing shows it.
        QVERIFY(m_disk.fill());
        readTo(2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(comicPage()->readButtonImage(), QStringLiteral("startread"));
        QTRY_VERIFY(shelfRow());
        QCOMPARE(shelfRow()->lastchapterLabel()->text(), QStringLiteral("您还未曾阅读"));
        QVERIFY(!VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
            m_comic.comicId));

        // Room again: the same reading is kept and shown, and the button
        // continues on the third page.
        QVERIFY(m_disk.free());
        readTo(2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(comicPage()->readButtonImage(), QStringLiteral("comichomecontinueread"));
        QTRY_VERIFY(shelfRow());
        QTRY_COMPARE(shelfRow()->lastchapterLabel()->text(), m_comic.chapters.first().name);
        const QPair<QString, int> opens = startButtonOpens();
        QCOMPARE(opens.first, m_comic.chapters.first().chapterId);
        QCOMPARE(opens.second, 2);
        VEXODatabaseManager nextStart;
        const QList<Bookshelf*> rows = nextStart.getAllBookshelf();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->latestReadChapterName(), m_comic.chapters.first().name);
    }
};

QTEST_MAIN(TestFullDiskReadingPlace)
#include "tst_fulldiskreadingplace.moc"
