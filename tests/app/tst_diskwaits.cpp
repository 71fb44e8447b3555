// The main thread never waits for the disk: through a start, a reading
// session with a bookmark, a download, a comic put on the shelf and taken
// off, a setting, a background, a sign-out and a sign-in, and a QQ sign-in
// found expired later, in the running app against the stand-in site, it
// makes no fsync, fdatasync or syncfs (MainThreadSyncs counts every one, of
// Qt, SQLite and the app alike, with its file).

#include "account/VEXOSettingView.h"
#include "account/VEXOSettingViewController.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserRootView.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "comic/VEXOChapterCell.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOUserTopUser.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "common/VEXOScreenMakers.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DiskWriter.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/TabletWindow.h"
#include "platform/TableView.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOQQLoginRecord.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/MainThreadSyncs.h"
#include "support/Person.h"
#include "support/SignIn.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestDiskWaits : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<VEXOAppDelegate> m_delegate;

    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    // What the main thread synced since the last call, once every write
    // asked for so far is done (their answers have come back).
    static QStringList mainThreadSyncs()
    {
        platform::DiskWriter::shared().flush();
        QTest::qWait(50);
        return testsupport::MainThreadSyncs::take();
    }

    // The reading screen, wherever it is presented.
    static VEXOReadHomePageViewController* shownReader()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* reader = qobject_cast<VEXOReadHomePageViewController*>(top))
                return reader;
            if (auto* reader = top->findChild<VEXOReadHomePageViewController*>())
                return reader;
        }
        return nullptr;
    }

    static VEXOMyBookshelfCell* shelfCell(VEXOBoolshelf* list, const QString& comicId)
    {
        for (platform::TableViewCell* c : list->bookshelfTableView()->visibleCells()) {
            auto* cell = dynamic_cast<VEXOMyBookshelfCell*>(c);
            if (cell && cell->bookShelfDTO().comicId() == comicId)
                return cell;
        }
        return nullptr;
    }

    static VEXOChapterCell* chapterCell(VEXOComicHomePageView* page, const QString& chapterId)
    {
        for (platform::TableViewCell* c : page->chapterView()->chapterViewTable()->visibleCells()) {
            auto* cell = qobject_cast<VEXOChapterCell*>(c);
            if (cell && cell->downloadChapterDTO().chapterId() == chapterId)
                return cell;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (!testsupport::MainThreadSyncs::countsSyncs)
            QSKIP("the sanitizers take the calls this suite counts");
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start());
        // A reader signed in at the last run, which has started before: the
        // start saves the status and the automatic sign-in's answer.
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.appStatus().setAppOpenCount(5);
        QVERIFY(global.saveAppStatus());
        global.user().setKey(m_site->loginKey(QStringLiteral("reader")));
        global.user().setUserType(2);
        QVERIFY(global.saveUser());
        testsupport::MainThreadSyncs::take();
        testsupport::MainThreadSyncs::start();
    }

    void cleanupTestCase()
    {
        testsupport::MainThreadSyncs::stop();
        m_delegate.reset();
    }

    // The steps share one run of the app, in this order.
    void start()
    {
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(m_delegate->window()));
        QVERIFY(!checked.isEmpty() || checked.wait(10000));
        // The automatic sign-in's answer names the reader (the stored user
        // has a key alone); the version answer ends its request.
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QTRY_VERIFY_WITH_TIMEOUT(!user.nickName().isEmpty() && !m_delegate->checkVersionService(), 10000);
        QVERIFY(user.isLogin());
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The start's saves are on the disk.
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->appOpenCount(), 6);
    }

    // A comic's page, its first chapter read a few pages in, and back.
    void readingSession()
    {
        const QString comicId = m_site->comicIdsOfKind(0).at(0);
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        QTRY_VERIFY(!page->chapterListDTOArray().isEmpty());
        PERSON_TAP(page->readButton());
        QPointer<VEXOReadHomePageViewController> reader;
        QTRY_VERIFY((reader = shownReader()));
        const auto pageShown = [&] {
            VEXOPictureImageView* view
                = reader->readComicManager() ? reader->comicViewManager()->pageView(reader->currentPageIndex()) : nullptr;
            return view && view->hasImage();
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        for (int turn = 1; turn <= 3; ++turn) {
            person::key(reader, Qt::Key_Right);
            QTRY_COMPARE(reader->currentPageIndex(), turn);
            QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(reader->comicViewManager()->pageView(reader->currentPageIndex()));
        QTRY_VERIFY(!reader->isMenuHidden());
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        const qsizetype bookmarks = db.getBookmark().size();
        PERSON_TAP(reader->menuView()->addBookmarkButton());
        QCOMPARE(db.getBookmark().size(), bookmarks + 1);
        PERSON_TAP(reader->menuView()->backButton());
        QTRY_VERIFY(!reader);
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The reading place is stored.
        QTRY_VERIFY(db.getReadHistoryWithComic(comicId));
    }

    // A chapter downloaded from the comic page, to its end.
    void download()
    {
        auto* page = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), 300000));
        QVERIFY(page);
        const QString comicId = page->comicId();
        const devsite::ChapterRef chapter = m_site->comic(comicId)->chapters.at(1);
        VEXOChapterCell* cell = chapterCell(page, chapter.chapterId);
        QVERIFY(cell);
        PERSON_TAP(cell->downButton());
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        QTRY_VERIFY_WITH_TIMEOUT(db.getDownloadChapterWithChapterId(chapter.chapterId)
                && db.getDownloadChapterWithChapterId(chapter.chapterId)->isFinishDownload(),
            30000);
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
    }

    // The comic put on the shelf from its page and taken off again there,
    // put on once more, and deleted on the shelf screen (whose delete is
    // kept for the site first).
    void shelf()
    {
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(platform::viewWithTag(root(), 300000));
        QVERIFY(page);
        const QString comicId = page->comicId();
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        QVERIFY(!shelf.getBookshelfWithComicId(comicId));
        PERSON_TAP(page->addBookShelfButton());
        QVERIFY(shelf.getBookshelfWithComicId(comicId));
        QTest::qWait(50);
        PERSON_TAP(page->addBookShelfButton());
        QTRY_VERIFY(!shelf.getBookshelfWithComicId(comicId));
        QTRY_VERIFY(!page->isShelfRemovalPending());
        PERSON_TAP(page->addBookShelfButton());
        QVERIFY(shelf.getBookshelfWithComicId(comicId));
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // A swipe to the right closes the page.
        const QPoint from(page->width() / 4, page->height() / 2);
        QVERIFY(person::drag(page, from, from + QPoint(300, 0), 8, 16));
        QTRY_VERIFY(!page);

        PERSON_TAP(root()->dockView()->button(105));
        VEXOBookshelfView* screen = root()->bookshelfView();
        QVERIFY(screen);
        PERSON_TAP(screen->tabLabel(VEXOBookshelfView::kShelfTab));
        PERSON_TAP(screen->editButton());
        VEXOBoolshelf* list = screen->bookShelfView();
        // The shelf's first showing syncs it with the web shelf: its answer
        // is seen to first.
        QTRY_VERIFY_WITH_TIMEOUT(list->requestsInFlight() == 0 && platform::AlertView::visibleAlerts().size() == 1, 10000);
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0));
        QTRY_VERIFY(platform::AlertView::visibleAlerts().isEmpty());
        VEXOMyBookshelfCell* cell = nullptr;
        QTRY_VERIFY((cell = shelfCell(list, comicId)));
        PERSON_TAP(cell->editBtn());
        QTRY_VERIFY(!shelf.getBookshelfWithComicId(comicId));
        QTRY_VERIFY(list->requestsInFlight() == 0);
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        PERSON_TAP(screen->editButton());
    }

    // A switch of the settings panel turned, and back.
    void setting()
    {
        PERSON_TAP(root()->dockView()->button(108));
        QVERIFY(root()->settingView());
        VEXOSettingViewController* list = root()->settingView()->settingViewController();
        QTRY_VERIFY(list->switchButton(144));
        const bool before = platform::UserDefaults::standard().value(QStringLiteral("KIsDisplayTuCao")).toBool();
        PERSON_TAP(list->switchButton(144));
        QCOMPARE(platform::UserDefaults::standard().value(QStringLiteral("KIsDisplayTuCao")).toBool(), !before);
        QTRY_VERIFY(list->switchButton(144));
        PERSON_TAP(list->switchButton(144));
        QVERIFY(platform::UserDefaults::standard().flush());
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        PERSON_TAP(root()->settingView()->backButton());
        QTRY_VERIFY(!root()->settingView() || !root()->settingView()->isVisible());
    }

    // A theme chosen on the background strip.
    void background()
    {
        PERSON_TAP(root()->dockView()->button(110));
        VEXOThemeSkin* strip = root()->themeSkin();
        QVERIFY(strip);
        QTRY_VERIFY(person::whyNotReachable(strip->themeButton(2)).isEmpty());
        PERSON_TAP(strip->themeButton(2));
        QTRY_COMPARE(root()->backgroundPicture(), QStringLiteral("bigthree.jpg"));
        const QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("three"));
        // A tap on the shade beside the strip puts it away.
        PERSON_TAP_AT(static_cast<QWidget*>(platform::viewWithTag(root(), VEXORootViewController::kMaskButtonTag)),
            QPoint(600, 100));
        QTRY_VERIFY(!strip->isVisible());
    }

    // 注销 -> 确定 in the user centre, then a sign-in on the login screen
    // it leads to.
    void signOutAndIn()
    {
        PERSON_TAP(root()->dockView()->button(109));
        VEXOUserRootView* panel = root()->userRootView();
        QVERIFY(panel);
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(panel->nav()->topViewController());
        QVERIFY(centre);
        PERSON_TAP(centre->topUser()->cancelButton()); // "注销"
        QTRY_VERIFY(!platform::AlertView::visibleAlerts().isEmpty());
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(!user.isLogin());
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());

        testsupport::signInWith(testsupport::loginScreenOf(panel), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->topScreen(), VEXOUserRootView::Screen::UserCentre, 10000);
        QVERIFY(user.isLogin());
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(VEXOAppGlobalData::loadUser()->isLogin());
    }

    // A sign-in with QQ after a sign-out (its record keeps the QQ token),
    // then that sign-in found expired on a paid chapter's read button: the
    // sign-in and its QQ record are dropped.
    void qqSignInAndExpiry()
    {
        VEXOUserRootView* panel = root()->userRootView();
        QVERIFY(panel);
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(panel->nav()->topViewController());
        QVERIFY(centre);
        PERSON_TAP(centre->topUser()->cancelButton()); // "注销"
        QTRY_VERIFY(!platform::AlertView::visibleAlerts().isEmpty());
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        QVERIFY(testsupport::loginScreenOf(panel));
        QTRY_VERIFY(person::whyNotReachable(testsupport::loginScreenOf(panel)->qqButton()).isEmpty());
        PERSON_TAP(testsupport::loginScreenOf(panel)->qqButton());
        QTRY_COMPARE_WITH_TIMEOUT(panel->topScreen(), VEXOUserRootView::Screen::UserCentre, 10000);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(user.isLogin());
        QCOMPARE(user.siteName(), QStringLiteral("qq"));
        const devsite::OpenIdentity qq = m_site->openIdentities().constFirst();
        QCOMPARE(VEXOQQLoginRecord::load()->accessToken, qq.accessToken);
        QStringList syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The record is on the disk as the screen has it.
        QCOMPARE(VEXOQQLoginRecord::load()->accessToken, qq.accessToken);
        QCOMPARE(platform::SecretStore::instance().read(QStringLiteral("QQLoginAccessTokenkey")), qq.accessToken);
        PERSON_TAP(panel->closeButton());
        QTRY_VERIFY(!root()->userRootView() || !root()->userRootView()->isVisible());

        // The site no longer knows the sign-in kept here.
        user.setKey(QStringLiteral("expired-key"));
        QString comicId;
        devsite::ChapterRef locked;
        for (int kind : { 1, 2 }) {
            for (const QString& id : m_site->comicIdsOfKind(kind)) {
                const std::optional<devsite::ComicRef> comic = m_site->comic(id);
                for (const devsite::ChapterRef& c : comic->chapters) {
                    if (comicId.isEmpty() && c.type == 2 && c.isView == 0 && c.price > 5) {
                        comicId = id;
                        locked = c;
                    }
                }
            }
        }
        QVERIFY(!comicId.isEmpty());
        QPointer<VEXOComicHomePageView> page
            = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, root()));
        QVERIFY(page);
        VEXOChapterCell* cell = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cell = chapterCell(page, locked.chapterId)), 10000);
        QTRY_VERIFY(cell->downloadChapterDTO().buyed() == -1);
        PERSON_TAP(cell->readButton());
        QVERIFY(!user.isLogin());
        QVERIFY(!VEXOQQLoginRecord::load());
        syncs = mainThreadSyncs();
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());
        QVERIFY(!platform::SecretStore::instance().read(QStringLiteral("QQLoginAccessTokenkey")));
    }
};

QTEST_MAIN(TestDiskWaits)
#include "tst_diskwaits.moc"
