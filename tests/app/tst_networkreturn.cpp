// The running app against the stand-in site, just after the site was away
// and came back while the app still remembers it as away: the person's
// first tap on anything that asks the site goes through (a comic opens, a
// list, a page or a rating is sent), never "网络死掉了…" until a second tap.
// A screen that said the network was dead loads by itself once the app
// finds the site again.

#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORightImageGengXinBtn.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXORecommentCell.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSortView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOCommentaryView.h"
#include "comic/VEXOComposeTextView.h"
#include "comic/VEXORootCommentOrShareView.h"
#include "comic/VEXOYuePiaoOrGradeView.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOUserTopUser.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadView.h"
#include "library/VEXOMyBookshelfCell.h"
#include "library/VEXOComicDownloadCell.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/StarRating.h"
#include "platform/TableView.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "service/VEXOAutoLoginService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/Person.h"
#include "support/SiteAway.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QInputMethodEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The exact text the app shows when a request finds no network. saysNoNetwork matches alert
// messages against it and the home case compares the placeholder's label to it, so if the app's
// wording changes it must change here too or both checks silently stop matching.
const QString kNoNetwork = QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");

// The web views of the account screens want GL contexts shared before the
// application object exists, as the app's main() says.
const bool kWebViewsReady = [] {
    // Runs during static initialization, before QTEST_MAIN builds the application object, because
    // Qt only honours this attribute when it is set before that object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The value only lets the lambda run as an initializer; nothing reads kWebViewsReady.
    return true;
}();

// Where the person taps first once the site is back.
enum class Place {
    // Each value is one row of firstTapAfterTheSiteComesBack_data, and prepare has one case per
    // value that builds the screen and picks the target.
    HomeTile,
    CategoryRow,
    CategoryDock,
    ShelfRow,
    DockUpdate,
    // The only place not reached by a plain tap: the test presses, drags and releases on the
    // comment table instead.
    CommentNextPage,
    Rating,
    Tickets,
    SendComment,
    DownloadPanelComic,
};

// True as soon as one visible alert carries exactly kNoNetwork. Alerts with any other text do not
// count, and with no alert shown the result is false.
bool saysNoNetwork()
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->message() == kNoNetwork)
            return true;
    }
    return false;
}

// Clicks button 0 of each visible alert so a step starts with nothing over the window; what button
// 0 does is up to each alert.
void dismissAlerts()
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        alert->clickButton(0);
}

// Text as an input method commits it (how Chinese is typed).
void commit(QWidget* view, const QString& text)
{
    // An event with only a commit string, as an input method delivers finished text; sendEvent
    // delivers it synchronously, so the text is in the view when this returns.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

// Registers Place with the meta-type system so QTest::addColumn<Place> and QFETCH can carry it as
// row data.
Q_DECLARE_METATYPE(Place)

class TestNetworkReturn : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // Started in initTestCase; cleanup starts it again whenever a test left it stopped.
    std::unique_ptr<testsupport::StandInSite> m_site;
    // The running app; window and root controller are both reached through it, so every helper
    // needs it alive.
    std::unique_ptr<VEXOAppDelegate> m_delegate;

    platform::TabletWindow* window() const { return m_delegate->window(); }
    VEXORootViewController* root() const { return m_delegate->rootViewController(); }
    VEXOUser& user() const { return VEXOAppGlobalData::shareAppGlobalData().user(); }
    // Non-null is the sign, used by several Tap::done checks, that a comic page was opened under
    // the root.
    QWidget* comicPage() const { return platform::viewWithTag(root(), VEXOViewTag::kComicPage); }

    int requestsTo(const QString& path, const QString& field = {}, const QString& value = {}) const
    {
        // Counts logged requests to path. With field empty every request to the path counts;
        // otherwise field must equal value in the query or in the form, so GET and POST parameters
        // match alike. For example requestsTo("ios/pad/grade.php", "act", "add") counts only
        // rating requests with act=add. Callers clear the log first, so counts start from zero.
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path == path
                && (field.isEmpty() || r.query.value(field) == value || r.form.value(field) == value))
                ++n;
        }
        return n;
    }

    void turnToLandscape()
    {
        // Does nothing when already in landscape, so calling it twice is harmless.
        if (platform::DeviceScreen::mainScreen().orientation() == platform::Orientation::LandscapeRight)
            return;
        // The window must be active for the key press to reach it; the compare below confirms
        // Ctrl+R turned the screen.
        window()->activateWindow();
        // A failing QVERIFY here only returns from this helper; the QCOMPARE after it is what
        // initTestCase relies on.
        QVERIFY(QTest::qWaitForWindowActive(window()));
        person::key(window(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), int(platform::Orientation::LandscapeRight));
    }

    void signIn()
    {
        // Hands the app the "member" account's key and user id directly, with no sign-in screen;
        // cleanup clears both.
        user().setKey(m_site->loginKey(QStringLiteral("member")));
        user().setUserId(m_site->account(QStringLiteral("member")).userId);
    }

    // A comic page of the site's first comic, loaded; opened as the lists
    // open it.
    VEXOComicHomePageView* openComicPage()
    {
        // Opens the site's first comic the way the lists do, then waits for its comic data; a page
        // that never loads gives null, just as no page does.
        auto* page = qobject_cast<VEXOComicHomePageView*>(
            VEXOScreenMakers::openComicHomePage(m_site->comicIds().first(), root()));
        if (page && !QTest::qWaitFor([page] { return page->comicDTO().has_value(); }, testsupport::waitMs(10000)))
            return nullptr;
        return page;
    }

    VEXOCommentaryView* openCommentList(VEXOComicHomePageView* page)
    {
        // Opens the list with the page's comment button and finds it by tag 4000000; it waits
        // until exactly ten comments are listed, and any other count at the timeout gives null.
        if (!page || !person::tap(page->pinglunButton()))
            return nullptr;
        auto* list = qobject_cast<VEXOCommentaryView*>(platform::viewWithTag(root(), 4000000));
        if (list && !QTest::qWaitFor([list] { return list->commentList().size() == 10; }, testsupport::waitMs(10000)))
            return nullptr;
        return list;
    }

    VEXOYuePiaoOrGradeView* openRisenPanel(platform::ImageButton* button)
    {
        // Does not wait for the panel's content; each caller waits on its own label.
        if (!person::tap(button))
            return nullptr;
        return qobject_cast<VEXOYuePiaoOrGradeView*>(platform::viewWithTag(root(), 1000014));
    }

    // A comic of the site on the local shelf, marked as updated (so that it
    // also shows on the dock's update strip in landscape).
    QString putOnShelf(int which)
    {
        // ShelfRow uses index 1 and DockUpdate index 2, so the two places use different comics.
        // The has-update flag and current time are what put the entry on the update strip.
        const QString id = m_site->comicIds().at(which);
        VEXOBookShelf e;
        e.setComicId(id);
        e.setComicName(m_site->comic(id)->name);
        e.setUpdateTime(QDateTime::currentDateTime());
        e.setIsHasUpdate(true);
        VEXOAppGlobalData::shareAppGlobalData().bookShelfManager().addBookshelfList({ e });
        return id;
    }

    // A comic of the site with one finished chapter in the app's store.
    bool fillDownloads()
    {
        VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        // Any downloaded comic already in the store counts as done, so running a second time in
        // the same process adds no second record.
        if (!db.getAllDownloadComic().isEmpty())
            return true;
        const devsite::ComicRef comic = *m_site->comic(m_site->comicIds().first());
        VEXODownloadComicInfoDTO record;
        record.setComicId(comic.comicId);
        record.setComicName(comic.name);
        record.setAuthorName(comic.author);
        // Each store step stops at the first failure; prepare then leaves the target null and the
        // test reports the place as unreachable.
        if (!db.addDownlaodComicWithComic(record))
            return false;
        const devsite::ChapterRef& c = comic.chapters.first();
        VEXODownloadChapterInfoDTO chapter;
        chapter.setComicId(c.comicId);
        chapter.setChapterId(c.chapterId);
        chapter.setChapterName(c.name);
        chapter.setChapterIndex(c.index);
        chapter.setImageCount(c.pageCount);
        chapter.setImageSize(c.sizeKb);
        if (!db.addDownlaodChapter(chapter))
            return false;
        QStringList done;
        // One id per page as "chapterId-page". A chapter "c1" with three pages gives
        // "c1-0,c1-1,c1-2", and the same list fills both completed-id fields.
        for (int p = 0; p < c.pageCount; ++p)
            done << QStringLiteral("%1-%2").arg(c.chapterId).arg(p);
        chapter.setPageCompleteIds(done.join(QLatin1Char(',')));
        chapter.setTucaoCompleteIds(done.join(QLatin1Char(',')));
        chapter.setIsFinishDownload(true);
        // The comic's record is updated last, with counters VEXODownloadCounters derives from the
        // record and its one finished chapter.
        return db.updateDownloadChapter(chapter)
            && db.updateDownlaodComicWithComic(VEXODownloadCounters::fromChapters(record, { chapter }));
    }

    // Sets the place up with the site there and gives what the person taps
    // there once it is back, with what the tap must bring about.
    struct Tap {
        // Left null whenever prepare could not reach the place; the test checks this before
        // anything else.
        QWidget* target = nullptr;
        QPoint at;           // where on the target; its centre when null
        // The proof that the tap reached the site. The test requires it false before the site goes
        // away, so state left from setup cannot pass.
        std::function<bool()> done;
    };

    // Every case returns the Tap early, target still null, when a wait or lookup fails.
    Tap prepare(Place place)
    {
        Tap tap;
        switch (place) {
        case Place::HomeTile: {
            (void)person::tap(root()->dockView()->button(100));
            VEXORecommentView* home = root()->recommentView();
            if (!QTest::qWaitFor([home] { return home && !home->list().isEmpty(); }, testsupport::waitMs(10000)))
                return tap;
            // The first row's tile is found by tag 260 inside the row's content view, and its
            // cover button is what gets tapped.
            platform::TableViewCell* row = home->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
            auto* tile = row ? static_cast<VEXORecommentCell*>(platform::viewWithTag(row->contentView(), 260)) : nullptr;
            tap.target = tile ? tile->coverButton() : nullptr;
            tap.done = [this] { return comicPage() != nullptr; };
            break;
        }
        case Place::CategoryRow: {
            (void)person::tap(root()->dockView()->button(101));
            VEXOSortView* list = root()->sortView();
            // Waits for the first load to finish and fill the list, so the later tap is not
            // confused with it.
            if (!QTest::qWaitFor([list] { return list && !list->request().isRunning() && !list->list().isEmpty(); }, testsupport::waitMs(10000)))
                return tap;
            // The layout button is tapped only when sortTableType is not 1, before the first row
            // is taken.
            if (list->sortTableType() != 1)
                (void)person::tap(list->layoutButton());
            platform::TableViewCell* row = list->tableView()->cellForRowAtIndexPath(platform::IndexPath(0, 0));
            tap.target = row ? row->contentView() : nullptr;
            tap.done = [this] { return comicPage() != nullptr; };
            break;
        }
        case Place::CategoryDock: {
            // Another category of the dock, the list of the first on show.
            (void)person::tap(root()->dockView()->button(101));
            VEXOSortView* list = root()->sortView();
            if (!QTest::qWaitFor([list] { return list && !list->request().isRunning() && !list->list().isEmpty(); }, testsupport::waitMs(10000)))
                return tap;
            // The target is a different dock button while the category list is still showing. Done
            // needs a list request with argval=2 and the same list loaded again.
            tap.target = root()->dockView()->button(102);
            // The girls' comics: "cate" 2.
            tap.done = [this, list] {
                return requestsTo(QStringLiteral("ios/pad/list.php"), QStringLiteral("argval"), QStringLiteral("2")) > 0
                    && !list->request().isRunning() && !list->list().isEmpty();
            };
            break;
        }
        case Place::ShelfRow: {
            const QString id = putOnShelf(1);
            (void)person::tap(root()->dockView()->button(105));
            VEXOBookshelfView* screen = root()->bookshelfView();
            if (!screen)
                return tap;
            (void)person::tap(screen->tabLabel(VEXOBookshelfView::kShelfTab));
            // Looks only at visible cells for the row of the comic just added; if that row is off
            // screen the target stays null.
            for (platform::TableViewCell* cell : screen->bookShelfView()->bookshelfTableView()->visibleCells()) {
                auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
                if (row && row->bookShelfDTO().comicId() == id)
                    tap.target = row->contentView();
            }
            tap.done = [this] { return comicPage() != nullptr; };
            break;
        }
        case Place::DockUpdate: {
            // The strip of updated comics beside the content panel, made as
            // the root screen makes it (its own start-up leaves it out).
            if (!platform::viewWithTag(root(), VEXORootViewController::kUpdateStripFirstTag))
                root()->initRighGengXinImage();
            // Added after the strip exists, then awaited below: the strip must be visible and show
            // this comic within 5 s.
            const QString id = putOnShelf(2);
            auto* strip = qobject_cast<VEXORightImageGengXinBtn*>(
                platform::viewWithTag(root(), VEXORootViewController::kUpdateStripFirstTag));
            if (!QTest::qWaitFor([strip, id] { return strip && strip->isVisible() && strip->bookShelf().comicId() == id; }, testsupport::waitMs(5000)))
                return tap;
            tap.target = strip->imageBtn();
            tap.done = [this] { return comicPage() != nullptr; };
            break;
        }
        case Place::CommentNextPage: {
            VEXOCommentaryView* list = openCommentList(openComicPage());
            if (!list)
                return tap;
            // Pulled up from the end of the first page.
            platform::TableView* table = list->tableView();
            // Scrolls to the end: offset is content height minus table height, never below 0.
            // Content 1200 high in a 700-high table gives 500; content shorter than the table
            // gives 0.
            table->setContentOffset(QPointF(0, qMax<qreal>(0, table->contentSize().height() - table->height())));
            tap.target = table;
            // 200 px in and 20 px above the bottom edge: the drag in the test starts here.
            tap.at = QPoint(200, table->height() - 20);
            // Only a request for page 2 counts, so reloading the first page does not satisfy it.
            tap.done = [this] { return requestsTo(QStringLiteral("ios/pad/comment_list.php"), QStringLiteral("page"), QStringLiteral("2")) > 0; };
            break;
        }
        case Place::Rating: {
            signIn();
            // Star 3 is chosen while the site is still there, so the later tap on the title bar's
            // cancel button only has to send it, which done checks as a grade request with
            // act=add.
            VEXOYuePiaoOrGradeView* grade = openRisenPanel(openComicPage()->gradeButton());
            // Text in the score label is the sign the panel has loaded from the site.
            if (!grade || !QTest::qWaitFor([grade] { return !grade->scoreLabel()->text().isEmpty(); }, testsupport::waitMs(10000)))
                return tap;
            (void)person::tap(grade->starRating()->starButton(3));
            tap.target = grade->titleBar()->cancelButton();
            tap.done = [this] { return requestsTo(QStringLiteral("ios/pad/grade.php"), QStringLiteral("act"), QStringLiteral("add")) > 0; };
            break;
        }
        case Place::Tickets: {
            signIn();
            VEXOYuePiaoOrGradeView* tickets = openRisenPanel(openComicPage()->yuepiaoButton());
            // The balance label filling in is the sign the tickets panel has loaded.
            if (!tickets || !QTest::qWaitFor([tickets] { return !tickets->balanceLabel()->text().isEmpty(); }, testsupport::waitMs(10000)))
                return tap;
            tap.target = tickets->titleBar()->cancelButton();
            // Done needs a ticket request with act=cast after the cancel button is tapped.
            tap.done = [this] { return requestsTo(QStringLiteral("ios/pad/ticket.php"), QStringLiteral("act"), QStringLiteral("cast")) > 0; };
            break;
        }
        case Place::SendComment: {
            signIn();
            VEXOCommentaryView* list = openCommentList(openComicPage());
            // The write button stays disabled until the list allows writing; tapping it earlier
            // would not open the compose panel.
            if (!list || !QTest::qWaitFor([list] { return list->writeButton()->isEnabled(); }, testsupport::waitMs(10000))
                || !person::tap(list->writeButton()))
                return tap;
            // The compose panel is found by tag 1000008; text is committed before the site goes
            // away, so the later tap only sends it.
            auto* compose = qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(root(), 1000008));
            if (!compose)
                return tap;
            commit(compose->textView(), QStringLiteral("网回来了"));
            tap.target = compose->titleBar()->cancelButton();
            tap.done = [this] { return requestsTo(QStringLiteral("ios/pad/comment_add.php")) > 0; };
            break;
        }
        case Place::DownloadPanelComic: {
            if (!fillDownloads())
                return tap;
            (void)person::tap(root()->dockView()->button(106));
            VEXODownloadView* screen = root()->downloadView();
            // The finished tab is where fillDownloads' comic shows.
            if (!screen || !person::tap(screen->tabLabel(VEXODownloadView::kFinishedTabTag)))
                return tap;
            for (platform::TableViewCell* cell : screen->downloadTableView()->visibleCells()) {
                if (qobject_cast<VEXOComicDownloadCell*>(cell)) {
                    (void)person::tapAt(cell->contentView(), QPoint(300, 20));
                    break;
                }
            }
            auto* panel = qobject_cast<VEXODownloadDetailView*>(platform::viewWithTag(root(), VEXOViewTag::kDownloadDetail));
            tap.target = panel ? panel->viewComicBtn() : nullptr;
            tap.done = [this] { return comicPage() != nullptr; };
            break;
        }
        }
        return tap;
    }

private slots:
    void initTestCase()
    {
        // Set before any app object exists, so every part that reads INKFOX_SECRET_BACKEND sees
        // it.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        // Set before any screen is built; cleanup still waits with QTRY wherever a slide's end
        // matters.
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        // Not the first start: no welcome pager over the dock.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(1);
        m_delegate = std::make_unique<VEXOAppDelegate>();
        // The spy exists before didFinishLaunching, so a signal emitted during that call is not
        // missed; the check below accepts either that or a later signal.
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(!checked.isEmpty() || checked.wait(testsupport::waitMs(10000)));
        // The start-up's automatic sign-in answers before a test signs in.
        if (VEXOAutoLoginService* autoLogin = m_delegate->autoLoginService())
            QTRY_VERIFY_WITH_TIMEOUT(!autoLogin->isRunning(), 10000);
        // Alerts from start-up are cleared before the first test.
        dismissAlerts();
        // Every prepared place assumes landscape, where the dock's update strip shows.
        turnToLandscape();
    }

    void cleanupTestCase()
    {
        // The app is destroyed before the site it talks to.
        m_delegate.reset();
        m_site.reset();
    }

    void cleanup()
    {
        // The order matters: restart the site, wait for any pending send's overlay, close panels,
        // wait for the mask, then drop the comic page and sign out.
        dismissAlerts();
        // A test that failed after stopping the site would otherwise leave every later test
        // without one.
        if (!m_site->isRunning())
            QVERIFY(m_site->startAgain());
        // A send that went out keeps the app busy (its overlay over the
        // window) until the site has answered.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::ProgressHUD::HUDForView(window()), 20000);
        dismissAlerts();
        // The panels over the root view, then the comic page.
        for (int tag : { 1000014, 1000008 }) {
            if (auto* panel = platform::viewWithTag(root(), tag)) {
                if (auto* bar = panel->findChild<VEXOUserTopUser*>())
                    (void)person::tap(bar->backButton());
            }
        }
        // A panel that closes by itself (the comment sent) takes the root's
        // mask with it only at the end of its slide.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::viewWithTag(root(), VEXORootViewController::kMaskTag)
                || platform::viewWithTag(root(), VEXORootViewController::kMaskTag)->isHidden(),
            10000);
        // A view still tagged 5000009 is tapped near its left edge at half its height.
        if (QWidget* mask = platform::viewWithTag(root(), 5000009))
            (void)person::tapAt(mask, QPoint(20, mask->height() / 2));
        QTRY_VERIFY(!platform::viewWithTag(root(), 4000000));
        root()->removeComicDetailAndDownloadDeitail();
        QTRY_VERIFY(!comicPage());
        dismissAlerts();
        // The next test starts signed out; only the rating, tickets and comment places sign in.
        user().setKey(std::nullopt);
        user().setUserId(QString());
        // Cleared last so requests made while tearing down do not count in the next test.
        m_site->clearRequestLog();
    }

    // A screen says the network is dead: home (a tab chosen while the site
    // was away) or a comic page (opened from the downloads while the site
    // was away). The site comes back. With no tap, the screen loads once the
    // app's reachability monitor finds the site again (it looks on its own
    // every 20 seconds while a screen waits for the site).
    void screenLoadsWhenTheSiteComesBack_data()
    {
        QTest::addColumn<bool>("home");
        QTest::newRow("home") << true;
        QTest::newRow("comic page") << false;
    }
    void screenLoadsWhenTheSiteComesBack()
    {
        // True tests the home list's tab, false a comic page opened while the site is away.
        QFETCH(bool, home);
        VEXORecommentView* homeView = nullptr;
        int tab = 0;
        if (home) {
            PERSON_TAP(root()->dockView()->button(100));
            homeView = root()->recommentView();
            QTRY_VERIFY_WITH_TIMEOUT(homeView && !homeView->list().isEmpty() && !homeView->request().isRunning(), 10000);
            // Picks a tab other than the current one: kFirstTab + 1 when on the first tab,
            // otherwise kFirstTab, so the tap needs a fresh request.
            tab = homeView->currentTab() == VEXORecommentView::kFirstTab ? VEXORecommentView::kFirstTab + 1
                                                                         : VEXORecommentView::kFirstTab;
        }
        const QString comicId = m_site->comicIds().first();
        // Stopped only after the home list has loaded, so only the new tab's request or the new
        // comic page meets the absent site.
        m_site->stop();
        QPointer<VEXOComicHomePageView> page;
        if (home) {
            PERSON_TAP(homeView->tabLabel(tab));
            QTRY_VERIFY_WITH_TIMEOUT(homeView->placeholder() && homeView->placeholder()->isVisible(), 10000);
            QCOMPARE(homeView->placeholder()->contextLabel()->text(), kNoNetwork);
        } else {
            page = qobject_cast<VEXOComicHomePageView*>(
                VEXOScreenMakers::openComicHomePage(comicId, root()));
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->wartView()->isDownloadFailed() && page->wartView()->isVisible(), 10000);
        }
        // Gives the app time to record the failure before checking that it believes the site away.
        QTest::qWait(500);
        QVERIFY(testsupport::appBelievesTheSiteAway());

        QVERIFY(m_site->startAgain());
        // Cleared after the restart so only requests the app makes afterwards are counted.
        m_site->clearRequestLog();
        const QString path = home ? QStringLiteral("ios/pad/list.php") : QStringLiteral("ios/pad/comic_127.php");
        // Up to 40 s, twice the monitor's 20-second look, scaled by waitMs; no tap is made, so
        // only the app's own retry can send this request.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(path) > 0, testsupport::waitMs(40000));
        if (home) {
            QTRY_VERIFY_WITH_TIMEOUT(!homeView->placeholder() && !homeView->request().isRunning(), 10000);
            // The retry must load the tab chosen while the site was away, not fall back to
            // another.
            QCOMPARE(homeView->currentTab(), tab);
            QVERIFY(!homeView->list().isEmpty());
        } else {
            // QPointer turns to null if the page was closed, which fails the wait rather than
            // crashing.
            QTRY_VERIFY_WITH_TIMEOUT(page && page->comicDTO().has_value(), 10000);
            QVERIFY(!page->wartView()->isVisible());
        }
        // Checked last: even a screen that reloaded must not have raised the no-network alert
        // along the way.
        QVERIFY(!saysNoNetwork());
    }

    // Each place a person asks the site from.
    void firstTapAfterTheSiteComesBack_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("home tile") << Place::HomeTile;
        QTest::newRow("category list row") << Place::CategoryRow;
        QTest::newRow("category of the dock") << Place::CategoryDock;
        QTest::newRow("shelf row") << Place::ShelfRow;
        QTest::newRow("dock update strip") << Place::DockUpdate;
        QTest::newRow("comment list next page") << Place::CommentNextPage;
        QTest::newRow("rating") << Place::Rating;
        QTest::newRow("monthly tickets") << Place::Tickets;
        QTest::newRow("send a comment") << Place::SendComment;
        QTest::newRow("download panel comic page") << Place::DownloadPanelComic;
    }

    void firstTapAfterTheSiteComesBack()
    {
        QFETCH(Place, place);
        const Tap tap = prepare(place);
        // A null target means setup failed, not the behaviour under test.
        QVERIFY2(tap.target && tap.done, "the place could not be reached");
        // Done must still be false here, or the tap could pass without reaching the site.
        QVERIFY(!tap.done());
        // The log is emptied so only requests after this point satisfy done.
        m_site->clearRequestLog();

        // An empty result means the site went away and came back with the app still believing it
        // away; anything else is the reason it did not.
        const QString away = testsupport::takeTheSiteAwayAndBack(*m_site);
        QVERIFY2(away.isEmpty(), qPrintable(away));

        if (place == Place::CommentNextPage) {
            // A pull-up past the end of the list.
            platform::TableView* table = qobject_cast<platform::TableView*>(tap.target);
            QVERIFY(person::press(table, tap.at));
            // Moves up in three steps to 300 px above the start, pulling past the end of the list.
            for (int dy : { 100, 200, 300 })
                person::moveTo(table, tap.at - QPoint(0, dy));
            QTest::qWait(130); // let go without speed
            person::release(table, tap.at - QPoint(0, 300));
        } else if (tap.at.isNull()) {
            // A null point means the tap goes to the target's centre.
            QVERIFY(person::tap(tap.target));
        } else {
            QVERIFY(person::tapAt(tap.target, tap.at));
        }
        // Stops waiting at the first of the two outcomes, so the alert fails the test at once
        // instead of after the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(tap.done() || saysNoNetwork(), 10000);
        QVERIFY2(!saysNoNetwork(), "the first tap after the site came back said there is no network");
        // Checked again after the alert check, since the wait also ends on timeout with neither
        // outcome.
        QVERIFY(tap.done());
    }

};

QTEST_MAIN(TestNetworkReturn)
#include "tst_networkreturn.moc"
