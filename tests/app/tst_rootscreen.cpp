/*
 * Drives the tablet app's root view controller end to end with Qt Test. Each test builds a root in
 * a shown window through makeRoot, then acts on it the way a person would (dock taps, key presses,
 * direct slot calls) and checks frames, visibility, stacking order and stored state. The root
 * reads app-wide singletons: global data, user config, persistence, notification centre and device
 * screen. For that reason init resets orientation, background, user and update notices before each
 * test, and cleanup drops the window and flushes deferred deletes after it. initTestCase sets the
 * animation time scale to zero so animated frames land at once; the one timing test raises it and
 * then sets it back.
 */
#include "account/VEXOSettingView.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOUserRootView.h"
#include "state/VEXOAppGlobalData.h"
#include "app/VEXODockView.h"
#include "app/VEXORootLayout.h"
#include "app/VEXORootViewController.h"
#include "state/VEXOUserConfig.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOUtility.h"
#include "platform/DiskWriter.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/ScrollView.h"
#include "platform/NotificationCenter.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "service/NetworkReachability.h"
#include "service/Reachability.h"
#include "store/VEXOBookShelfManager.h"
#include "platform/AlertView.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QAction>
#include <QTcpServer>
#include <QImage>
#include <QTest>
#include <QPushButton>
#include <QThread>

#include <memory>

using platform::DeviceScreen;
namespace L = VEXORootLayout;

namespace {

// Orientations travel as plain ints through the root, the layout helpers and the fake page; these
// are the only two values the tests turn between.
constexpr int kPortrait = platform::Orientation::Portrait;
constexpr int kLandscape = platform::Orientation::LandscapeRight;

// Stands in for the comic page, which the root only finds by its tag and
// asks to reload.
class FakeComicPage : public QWidget, public VEXOComicHomePageControl {
public:
    // Counts initBookshelfAndReadHistory calls; a closing user panel is expected to add exactly
    // one when the root's refurbish flag is set, and none otherwise.
    int reloads = 0;
    int requests = 0;
    // Every orientation passed on by the root, in order, so a test can check that two turns arrive
    // as two entries and not as more.
    QList<int> orientations;
    QString comicId;
    VEXOComicHomePageViewDelegate* delegate = nullptr;
    void setComicId(const QString& id) override { comicId = id; }
    void initBookshelfAndReadHistory() override { ++reloads; }
    void beginRequestData() override { ++requests; }
    void comicHomePageToOrientation(int orientation) override { orientations.append(orientation); }
    void setDelegate(VEXOComicHomePageViewDelegate* d) override { delegate = d; }
};

// Index of a child in its parent's stacking order (higher is in front).
int stackIndex(QWidget* view)
{
    // Works because raise() and lower() reorder the parent's children list, so list position
    // matches stacking; the view must have a parent or this dereferences null.
    return view->parentWidget()->children().indexOf(view);
}

} // namespace

// Each private slot below is one test; the fixture holds the temporary home directory, the window
// and a non-owning pointer to the root under test.
class TestRootScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // The root is handed to this window and never deleted on its own; cleanup destroys the window
    // and then only nulls m_root.
    std::unique_ptr<platform::TabletWindow> m_window;
    VEXORootViewController* m_root = nullptr;

    // A root screen in a shown window, with the home entry chosen by the
    // dock's first drawing.
    void makeRoot(int openCount = 2)
    {
        // Stored in global app status before the root exists, so the root sees it from its first
        // drawing; the default is 2.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(openCount);
        m_window = std::make_unique<platform::TabletWindow>();
        m_root = new VEXORootViewController;
        m_window->setRootView(m_root);
        m_window->show();
        m_window->activateWindow();
        // Waits for exposure first and then polls for the home screen, which only appears once the
        // dock has drawn and chosen its home entry.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_root->recommentView());
    }

    // Without a site the screens say their requests failed in alerts,
    // which take every touch until they are read: a person taps them away
    // (the cancel button, or the last one) before going on. False when a
    // finger could not reach one.
    [[nodiscard]] static bool readAlerts()
    {
        // The list is read afresh each round because a tap may close one alert and open another.
        while (!platform::AlertView::visibleAlerts().isEmpty()) {
            platform::AlertView* alert = platform::AlertView::visibleAlerts().constLast();
            // Answers with index 0 when the alert has a cancel button, else with the last button;
            // for example, three buttons and no cancel gives index 2.
            const int answer = alert->cancelButtonIndex() >= 0 ? 0 : alert->numberOfButtons() - 1;
            if (!person::tap(alert->button(answer)))
                return false;
        }
        return true;
    }

    // A failed QVERIFY here returns from this helper only: the failure is already recorded, but
    // the calling test keeps running.
    void click(int dockTag)
    {
        auto* b = m_root->dockView()->button(dockTag);
        QVERIFY(b);
        QVERIFY(b->isVisible());
        // Alerts left open would swallow the dock tap, so they are read first.
        QVERIFY(readAlerts());
        PERSON_TAP(b);
    }

    // Screens are made on first use, so entries may be null; callers skip the nulls.
    QList<QWidget*> mainScreens() const
    {
        return { m_root->recommentView(), m_root->sortView(), m_root->bookshelfView(), m_root->downloadView(),
            m_root->searchView() };
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        // A scale of 0 finishes animations at once; the tests still use QTRY where the final frame
        // needs a turn of the event loop.
        platform::setAnimationTimeScale(0);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
    }

    void init()
    {
        // Landscape is the baseline that all the expected frames assume; a data row that needs
        // portrait sets it again before makeRoot.
        DeviceScreen::mainScreen().setOrientation(kLandscape);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        // The background, the user and the update-notice flag are changed by some tests, so they
        // go back to a plain, logged-out, notices-on state here.
        global.appStatus().setBackgroundString(QString());
        global.user() = VEXOUser();
        VEXOUserConfig::shareUserConfigInstance().setIsNotifyUpdate(true);
    }

    void cleanup()
    {
        // Dropping the window destroys the root and its children; posting DeferredDelete then runs
        // pending deleteLater calls, so objects from this test cannot act during the next one.
        m_window.reset();
        m_root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void firstDrawingShowsHome()
    {
        makeRoot();
        // buttonCount holds the last main entry's tag plus one, so 101 means home (tag 100) is on
        // show.
        QCOMPARE(m_root->buttonCount(), 101);
        QVERIFY(m_root->recommentView()->isVisible());
        QCOMPARE(m_root->recommentView()->parentWidget(), m_root->rootView());
        // The landscape content frame inside rootView; the turn test expects 511x941 for the same
        // frame in portrait.
        QCOMPARE(m_root->recommentView()->geometry(), QRect(10, 12, 511, 694));
        QCOMPARE(m_root->recommentView()->orientation(), kLandscape);
        QCOMPARE(m_root->recommentView()->delegate(), static_cast<VEXOFatherViewDelegate*>(m_root));
        QCOMPARE(m_root->dockView()->imageNameOf(100), QStringLiteral("tabbarrecommentpressed"));
    }

    void switchingCreatesEachScreenOnceAndShowsOnlyIt()
    {
        makeRoot();
        QHash<int, QWidget*> first;
        // Covers home, categories 101, 102 and 104, shelf, downloads and search, and revisits
        // several entries, so reuse and visibility are checked after every switch.
        const QList<int> order { 101, 105, 106, 107, 100, 102, 105, 106, 107, 104 };
        for (int tag : order) {
            click(tag);
            // For example, tapping 105 leaves buttonCount at 106.
            QCOMPARE(m_root->buttonCount(), tag + 1);
            QWidget* shown = nullptr;
            switch (tag) {
            case 100: shown = m_root->recommentView(); break;
            case 105: shown = m_root->bookshelfView(); break;
            case 106: shown = m_root->downloadView(); break;
            case 107: shown = m_root->searchView(); break;
            // Tags 101, 102 and 104 all show the single sort view.
            default: shown = m_root->sortView(); break;
            }
            QVERIFY2(shown, qPrintable(QString::number(tag)));
            // Folds 101 to 104 into one key, so tapping 102 after 101 must show the very same sort
            // view pointer.
            const int key = (tag >= 101 && tag <= 104) ? 101 : tag;
            if (first.contains(key))
                QCOMPARE(shown, first.value(key)); // made once, kept
            first.insert(key, shown);
            for (QWidget* screen : mainScreens()) {
                if (screen)
                    QCOMPARE(screen->isVisible(), screen == shown);
            }
            QCOMPARE(shown->geometry(), m_root->viewFrame());
            // The chosen screen has to be the last child of rootView, i.e. in front of its
            // siblings.
            QCOMPARE(stackIndex(shown), m_root->rootView()->children().size() - 1);
        }
        // Four category taps still leave only one sort view under rootView.
        QCOMPARE(m_root->rootView()->findChildren<VEXOSortView*>().size(), 1);
    }

    void categoryEntriesAskForTheirTypeHalfASecondLater()
    {
        makeRoot();
        click(101);
        click(102);
        VEXOSortView* list = m_root->sortView();
        auto overlays = [list] {
            int n = 0;
            // Counts only direct children that carry the loading text, are visible and do not dim
            // the background, which leaves out any other HUD the list may hold.
            for (auto* hud : list->findChildren<platform::ProgressHUD*>(Qt::FindDirectChildrenOnly))
                n += hud->labelText() == QStringLiteral("加载中...") && hud->isVisible() && !hud->dimBackground();
            return n;
        };
        // An overlay lies over the list for each choice while its request waits.
        QCOMPARE(overlays(), 2);
        // Right after the taps the type is still 0; QTRY then waits for the delayed request, which
        // sets 2 for entry 102.
        QCOMPARE(list->comicType(), 0);
        QTRY_COMPARE(list->comicType(), 2);
        QCOMPARE(list->comicCategory(), 1);
        QTRY_COMPARE(overlays(), 0);
    }

    void tapOnTheShownEntryChangesNothing()
    {
        makeRoot();
        click(103);
        VEXOSortView* list = m_root->sortView();
        // Entry 103 ends at type 4 once its delayed request runs.
        QTRY_COMPARE(list->comicType(), 4);
        // Sentinel values: a second tap that reloaded or relaid out the list would overwrite them.
        list->setComicType(0);
        list->setGeometry(1, 1, 50, 50);
        click(103);
        // 700 ms is longer than the half-second delay, so a delayed type change would have landed
        // by now.
        QTest::qWait(700);
        QCOMPARE(list->comicType(), 0);
        QCOMPARE(list->geometry(), QRect(1, 1, 50, 50));

        // A second tap on home keeps the home screen as it is, too.
        click(100);
        // Same check for home: a second tap on 100 must not reset the frame set here.
        m_root->recommentView()->setGeometry(2, 2, 60, 60);
        click(100);
        QCOMPARE(m_root->recommentView()->geometry(), QRect(2, 2, 60, 60));
    }

    void panelsOpenOverTheMask_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<double>("maskAlpha");
        // The panel is centred: (1024-539)/2 = 242.5 rounds to 243 and (768-622)/2 gives 73; in
        // portrait (768-539)/2 rounds to 115 and (1024-622)/2 gives 201.
        QTest::newRow("settings, landscape") << kLandscape << 108 << QRect(243, 73, 539, 622) << 0.6;
        QTest::newRow("settings, portrait") << kPortrait << 108 << QRect(115, 201, 539, 622) << 0.6;
        QTest::newRow("user, landscape") << kLandscape << 109 << QRect(243, 73, 539, 622) << 0.6;
        QTest::newRow("user, portrait") << kPortrait << 109 << QRect(115, 201, 539, 622) << 0.6;
        // The theme strip keeps its top 268 points above the bottom edge: 768-268 = 500 in
        // landscape and 1024-268 = 756 in portrait, with a fainter mask.
        QTest::newRow("theme, landscape") << kLandscape << 110 << QRect(0, 500, 1024, 150) << 0.05;
        QTest::newRow("theme, portrait") << kPortrait << 110 << QRect(0, 756, 768, 150) << 0.05;
    }

    void panelsOpenOverTheMask()
    {
        QFETCH(int, orientation);
        QFETCH(int, tag);
        QFETCH(QRect, frame);
        QFETCH(double, maskAlpha);
        DeviceScreen::mainScreen().setOrientation(orientation);
        makeRoot();
        click(tag);
        QWidget* panel = nullptr;
        switch (tag) {
        // Each panel leaves its own switchViewType value: 1 for settings, 0 for user, 2 for
        // themes.
        case 108: panel = m_root->settingView(); QCOMPARE(m_root->switchViewType(), 1); break;
        case 109: panel = m_root->userRootView(); QCOMPARE(m_root->switchViewType(), 0); break;
        case 110: panel = m_root->themeSkin(); QCOMPARE(m_root->switchViewType(), 2); break;
        }
        QVERIFY(panel);
        // The mask is found by its tag as well as by its accessor, and both have to be the same
        // widget.
        QWidget* mask = platform::viewWithTag(m_root, VEXORootViewController::kMaskTag);
        QCOMPARE(mask, m_root->mengbanView());
        QVERIFY(mask->isVisible());
        // The mask covers the whole screen for the orientation in use.
        QCOMPARE(mask->geometry(), L::toRect(L::fullScreen(orientation)));
        QVERIFY(platform::viewWithTag(mask, VEXORootViewController::kMaskButtonTag));
        // Frame and alpha are animated, so both are polled.
        QTRY_COMPARE(panel->geometry(), frame);
        QTRY_VERIFY(qAbs(platform::alpha(mask) - maskAlpha) < 0.001);
        // The panel lies over the mask, which lies over the dock.
        QVERIFY(stackIndex(panel) > stackIndex(mask));
        QVERIFY(stackIndex(mask) > stackIndex(m_root->dockView()));
        // 108 and 110 leave the home screen as it was.
        QCOMPARE(m_root->buttonCount(), 101);
    }

    void settingsPanelClosesOnlyWithItsBackControl()
    {
        makeRoot();
        click(108);
        QPointer<VEXOSettingView> panel = m_root->settingView();
        QTRY_COMPARE(panel->geometry(), QRect(243, 73, 539, 622));
        // A tap on the mask leaves it open.
        PERSON_TAP_AT(static_cast<QWidget*>(platform::viewWithTag(m_root, VEXORootViewController::kMaskButtonTag)), QPoint(20, 20));
        QVERIFY(panel);
        QVERIFY(m_root->mengbanView()->isVisible());
        PERSON_TAP(panel->backButton());
        QVERIFY(!m_root->mengbanView()->isVisible());
        // Mask hidden and transparent at once when back is tapped; the panel itself is deleted
        // later, so QTRY waits for the QPointer to clear.
        QCOMPARE(platform::alpha(m_root->mengbanView()), 0.0);
        QTRY_VERIFY(!panel);
        // The root forgets the panel as well, so the next tap on 108 has to build a new one.
        QVERIFY(!m_root->settingView());
    }

    void themeStripIsMadeOnceAndLeavesOnAMaskTap()
    {
        makeRoot();
        click(110);
        QPointer<VEXOThemeSkin> strip = m_root->themeSkin();
        QVERIFY(m_root->isSkinOut());
        // (600,100) is on the mask, well above the strip, which starts at y 500.
        PERSON_TAP_AT(static_cast<QWidget*>(platform::viewWithTag(m_root, VEXORootViewController::kMaskButtonTag)), QPoint(600, 100));
        QVERIFY(!m_root->mengbanView()->isVisible());
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(!m_root->isSkinOut());
        // The hidden strip is parked just below the landscape screen, at y 768, and kept instead
        // of deleted.
        QCOMPARE(strip->geometry(), QRect(0, 768, 1024, 150));

        click(110);
        // Reopening reuses the parked strip: same pointer, one instance, slid back up to y 500.
        QCOMPARE(m_root->themeSkin(), strip.data());
        QCOMPARE(m_root->findChildren<VEXOThemeSkin*>().size(), 1);
        QTRY_COMPARE(strip->geometry(), QRect(0, 500, 1024, 150));

        // Choosing a theme changes the background and stores the choice.
        PERSON_TAP(strip->themeButton(2));
        // Theme button 2 stores "three"; the shown picture is built as "big" + name + ".jpg", the
        // same pattern the background test sees for one, two and four.
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigthree.jpg"));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("three"));
    }

    void userPanelOpensOnTheScreenItsJumpAsksFor()
    {
        makeRoot();
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        // A key and a pending jump are set so the test can see the dock entry overwrite them.
        user.setKey(QStringLiteral("k"));
        user.setUserViewJumpType(1);
        user.setUserViewJumpIsTopupType(0);
        // The dock's user entry resets the jump and opens the user centre.
        click(109);
        // Both the in-memory user and the stored user carry the reset jump values.
        QCOMPARE(user.userViewJumpType(), 0);
        QCOMPARE(user.userViewJumpIsTopupType(), 2);
        QCOMPARE(VEXOAppGlobalData::loadUser()->userViewJumpIsTopupType(), 2);
        QCOMPARE(m_root->userRootView()->topScreen(), VEXOUserRootView::Screen::UserCentre);
        PERSON_TAP(m_root->userRootView()->closeButton());
        QTRY_VERIFY(!m_root->findChild<VEXOUserRootView*>());

        // 112 pushes the coin purchase on the user centre.
        m_root->btnSwitchView(112);
        QCOMPARE(m_root->userRootView()->topScreen(), VEXOUserRootView::Screen::CoinPurchase);
    }

    void closingTheUserPanelReloadsTheComicPageWhenAsked_data()
    {
        QTest::addColumn<bool>("refurbish");
        QTest::addColumn<int>("tag");
        // Sign-in, VIP and coin jumps each reload the page when flagged; the last row has no flag
        // and expects no reload.
        QTest::newRow("sign-in jump") << true << 109;
        QTest::newRow("VIP jump") << true << 111;
        QTest::newRow("coin jump") << true << 112;
        QTest::newRow("no flag") << false << 109;
    }

    void closingTheUserPanelReloadsTheComicPageWhenAsked()
    {
        QFETCH(bool, refurbish);
        QFETCH(int, tag);
        makeRoot();
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(QStringLiteral("k"));
        // The root finds the page only by this tag; fatherToucuInView is called as an opening page
        // calls it.
        QPointer<FakeComicPage> page = new FakeComicPage;
        page->setParent(m_root);
        platform::setTag(page, VEXORootViewController::kComicPageTag);
        page->show();
        m_root->fatherToucuInView();

        m_root->setIsRefurbish(refurbish);
        m_root->btnSwitchView(tag);
        QVERIFY(page); // the jump keeps the comic page
        QCOMPARE(page->reloads, 0);
        // The purchase screen's busy indicator goes with its first answer.
        QTRY_VERIFY_WITH_TIMEOUT(readAlerts() && person::whyNotReachable(m_root->userRootView()->closeButton()).isEmpty(), 20000);
        PERSON_TAP(m_root->userRootView()->closeButton());
        QVERIFY(page);
        // Reload and data request both happen exactly once, and only when the flag was set.
        QCOMPARE(page->reloads, refurbish ? 1 : 0);
        QCOMPARE(page->requests, refurbish ? 1 : 0);
        // The flag is cleared by the close, so a later close does not reload again.
        QVERIFY(!m_root->isRefurbish());
        QVERIFY(!m_root->mengbanView()->isVisible());
    }

    // The compose or ticket panel lies on the mask and sends a guest to
    // the user panel; closing the user panel leaves that panel on its mask,
    // in reach; closing it then takes the mask away.
    void closingTheUserPanelGivesThePanelUnderItItsMask()
    {
        makeRoot();
        QWidget* mask = m_root->mengbanView();
        // As the comic page lays its compose panel over the root.
        mask->show();
        platform::setAlpha(mask, 0.7);
        mask->raise();
        QPointer<QPushButton> compose = new QPushButton(QStringLiteral("发表"), m_root);
        compose->setGeometry(212, 234, 600, 300);
        compose->show();
        compose->raise();
        m_root->btnSwitchView(109); // the panel's sign-in jump
        QVERIFY(m_root->userRootView());
        // whyNotReachable returns an empty string only when a finger could reach the widget.
        QVERIFY(!person::whyNotReachable(compose).isEmpty()); // under the user panel now

        PERSON_TAP(m_root->userRootView()->closeButton());
        QTRY_VERIFY(!m_root->userRootView());
        QVERIFY(mask->isVisible());
        // The mask comes back with its own alpha and directly under the compose panel, not simply
        // hidden.
        QCOMPARE(platform::alpha(mask), 0.7);
        QCOMPARE(stackIndex(mask) + 1, stackIndex(compose));
        QVERIFY2(person::whyNotReachable(compose).isEmpty(), qPrintable(person::whyNotReachable(compose)));

        // The panel's own close takes its mask away; the next user panel
        // opened from the dock closes to no mask.
        mask->hide();
        delete compose;
        click(109);
        PERSON_TAP(m_root->userRootView()->closeButton());
        QVERIFY(!mask->isVisible());
    }

    void dockEntriesCloseTheComicPageButSettingsAndThemesDoNot()
    {
        makeRoot();
        QPointer<FakeComicPage> page = new FakeComicPage;
        page->setParent(m_root);
        page->setGeometry(L::toRect(L::comicPage(kLandscape)));
        platform::setTag(page, VEXORootViewController::kComicPageTag);
        page->show();
        m_root->fatherToucuInView();
        // Slid frames in landscape: the dock sits 58 points left of its rest position and rootView
        // sits at x 127.
        QCOMPARE(m_root->dockView()->geometry(), QRect(-58, 20, 193, 748));
        QCOMPARE(m_root->rootView()->geometry(), QRect(127, 30, 530, 717));

        click(108);
        // Settings is closed without any other entry chosen, so the page stays open and the root
        // stays slid.
        m_root->cancelSetting();
        QVERIFY(page);
        QVERIFY(m_root->isTouchIn());

        // A main entry closes the page and slides back: dock x goes from -58 to 0 and rootView x
        // from 127 to 185, the same 58-point shift.
        click(101);
        QTRY_VERIFY(!page);
        QVERIFY(!m_root->isTouchIn());
        QTRY_COMPARE(m_root->dockView()->geometry(), QRect(0, 20, 193, 748));
        QCOMPARE(m_root->rootView()->geometry(), QRect(185, 30, 530, 717));
    }

    // The comic page leaves in a 0.2 s linear fade: during it the page is no
    // longer the open one (a new page may take its tag) and takes no touch.
    void dockSwitchFadesTheComicPageOutInAFifthOfASecond()
    {
        makeRoot();
        QPointer<FakeComicPage> page = new FakeComicPage;
        page->setParent(m_root);
        platform::setTag(page, VEXORootViewController::kComicPageTag);
        page->show();
        m_root->fatherToucuInView();
        // Real timing only for this test; the scale goes back to 0 right after the measurement.
        platform::setAnimationTimeScale(1);
        QElapsedTimer clock;
        clock.start();
        m_root->removeComicDetailAndDownloadDeitail();
        QVERIFY(page);
        // Straight after removal the page is disabled and no longer found by its tag, yet it still
        // exists until the fade ends.
        QVERIFY(!page->isEnabled());
        QVERIFY(!platform::viewWithTag(m_root, VEXORootViewController::kComicPageTag));
        QTRY_VERIFY(!page);
        const qint64 took = clock.elapsed();
        platform::setAnimationTimeScale(0);
        // A 150 ms floor leaves room under the 200 ms fade for timer granularity.
        QVERIFY2(took >= 150, qPrintable(QString::number(took)));
    }

    void badgesFollowTheirCounts_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero hides") << "0" << false << "";
        QTest::newRow("one") << "1" << true << "1";
        QTest::newRow("99") << "99" << true << "99";
        // Counts above 99 show "N" instead of the number.
        QTest::newRow("100 is N") << "100" << true << "N";
        QTest::newRow("no count hides") << "<none>" << false << "";
        QTest::newRow("empty count hides") << "" << false << "";
        QTest::newRow("not a number hides") << "x" << false << "";
    }

    void badgesFollowTheirCounts()
    {
        QFETCH(QString, count);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        makeRoot();
        platform::Label* badge = m_root->downloadLabel();
        // The badge is a child of the downloads dock button (106), at a fixed spot on it.
        QCOMPARE(badge->parentWidget(), m_root->dockView()->button(106));
        QCOMPARE(badge->geometry(), QRect(10, 7, 25, 25));
        auto& center = platform::NotificationCenter::defaultCenter();
        // A main-thread post of 7 first makes the badge visible, so each row has to change it from
        // a known state.
        center.postNotification(QStringLiteral("DownloadCountChangeNotification"), nullptr, { { "DownloadCount", "7" } });
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("7"));
        // The download engine may post from its own threads.
        QThread* poster = QThread::create([count] {
            const QVariantMap info = count == QLatin1String("<none>") ? QVariantMap() : QVariantMap { { "DownloadCount", count } };
            platform::NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("DownloadCountChangeNotification"), nullptr, info);
        });
        poster->start();
        QVERIFY(poster->wait(5000));
        delete poster;
        QTRY_COMPARE(badge->isVisible(), shown);
        if (shown)
            QTRY_COMPARE(badge->text(), text);
    }

    void shelfBadgeCountsUpdatedEntries_data()
    {
        QTest::addColumn<int>("updated");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << true << false << "";
        QTest::newRow("three") << 3 << true << true << "3";
        QTest::newRow("over 99") << 100 << true << true << "N";
        QTest::newRow("notices off") << 3 << false << false << "";
    }

    void shelfBadgeCountsUpdatedEntries()
    {
        QFETCH(int, updated);
        QFETCH(bool, notify);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        VEXODatabaseManager& store = VEXOPersistenceManager::getPersistenceManager().databaseManager();
        // The shelf is emptied first so the badge counts only the rows added here.
        for (Bookshelf* row : store.getAllBookshelf())
            QVERIFY(store.deleteBookshelf(*row));
        QList<VEXOBookShelf> entries;
        // Adds updated + 2 entries and flags the first `updated`; for example, 3 gives ids 1000 to
        // 1004, of which three are flagged, so the badge reads "3".
        for (int i = 0; i < updated + 2; ++i) {
            VEXOBookShelf e;
            e.setComicId(QString::number(1000 + i));
            e.setComicName(QStringLiteral("comic %1").arg(i));
            e.setUpdateTime(QDateTime::fromSecsSinceEpoch(1700000000 + i));
            e.setIsHasUpdate(i < updated);
            entries.append(e);
        }
        QVERIFY(store.addBookshelfWithBookshelfList(entries));
        // With update notices off the badge stays hidden whatever the count.
        VEXOUserConfig::shareUserConfigInstance().setIsNotifyUpdate(notify);
        makeRoot();
        platform::Label* badge = m_root->bookshelfLabel();
        QCOMPARE(badge->parentWidget(), m_root->dockView()->button(105));
        QCOMPARE(badge->isVisible(), shown);
        if (shown)
            QCOMPARE(badge->text(), text);
        // The root is dropped inside the test, straight after the check.
        m_window.reset();
        m_root = nullptr;
    }

    void turningRelaysEverythingOut()
    {
        makeRoot();
        click(105);
        QWidget* shelf = m_root->bookshelfView();
        // Ctrl+R turns the device; the window resizes to the portrait size 768x1024.
        person::key(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(DeviceScreen::mainScreen().orientation(), kPortrait);
        QCOMPARE(m_window->size(), QSize(768, 1024));
        // In portrait the dock grows by 256 points to 1004 (1024 minus its top of 20), while
        // rootView and the content frame each grow by 247, to 964 and 941.
        QTRY_COMPARE(m_root->dockView()->geometry(), QRect(0, 20, 193, 1004));
        QCOMPARE(m_root->rootView()->geometry(), QRect(185, 30, 530, 964));
        QCOMPARE(m_root->viewFrame(), QRect(10, 12, 511, 941));
        QCOMPARE(m_root->mengbanView()->geometry(), QRect(0, 0, 768, 1024));
        QCOMPARE(m_root->backgroundImageView()->geometry(), QRect(0, 0, 768, 1024));
        QCOMPARE(m_root->adjustLuminanceView()->geometry(), QRect(0, 0, 768, 1024));
        QCOMPARE(m_root->dockView()->button(109)->geometry(), QRect(32, 919, 34, 34));
        // The screen on show follows; hidden ones keep their frames until chosen.
        QCOMPARE(shelf->geometry(), QRect(10, 12, 511, 941));
        QCOMPARE(m_root->bookshelfView()->orientation(), kPortrait);
        // Home was hidden during the turn and keeps its landscape height of 694 until it is chosen
        // again.
        QCOMPARE(m_root->recommentView()->geometry(), QRect(10, 12, 511, 694));
        click(100);
        QCOMPARE(m_root->recommentView()->geometry(), QRect(10, 12, 511, 941));
        QCOMPARE(m_root->recommentView()->orientation(), kPortrait);

        // A slid root stays slid.
        m_root->touchInFrame();
        person::key(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(m_root->dockView()->geometry(), QRect(-58, 20, 193, 748));
        QCOMPARE(m_root->rootView()->geometry(), QRect(127, 30, 530, 717));
    }

    // Whichever screen is on show, an open comic page turns with the root:
    // the downloads screen passes no turn on to it.
    void openComicPageFollowsATurn()
    {
        makeRoot();
        click(106);
        QPointer<FakeComicPage> page = new FakeComicPage;
        page->setParent(m_root);
        platform::setTag(page, VEXORootViewController::kComicPageTag);
        // Starts from the landscape comic frame, so the turns below reposition it.
        page->setGeometry(VEXOScreenMakers::comicHomePageFrame(kLandscape));
        page->show();
        m_root->fatherToucuInView();

        person::key(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(DeviceScreen::mainScreen().orientation(), kPortrait);
        // The page is told once per turn, even with the downloads screen on show.
        QCOMPARE(page->orientations, QList<int> { kPortrait });
        // Right-aligned to the screen: 293 + 475 = 768 in portrait, and 363 + 661 = 1024 in
        // landscape.
        QCOMPARE(page->geometry(), QRect(293, 0, 475, 1024));

        person::key(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(page->orientations, (QList<int> { kPortrait, kLandscape }));
        QCOMPARE(page->geometry(), QRect(363, 0, 661, 768));
    }

    void openPanelsFollowATurn()
    {
        makeRoot();
        click(109);
        // The orientation is set directly instead of by key; the open user panel re-centres to the
        // portrait frame.
        DeviceScreen::mainScreen().setOrientation(kPortrait);
        QTRY_COMPARE(m_root->userRootView()->geometry(), QRect(115, 201, 539, 622));
        // cancleButton closes the user panel before the theme strip is opened.
        m_root->cancleButton();

        m_root->btnSwitchView(110);
        DeviceScreen::mainScreen().setOrientation(kLandscape);
        QTRY_COMPARE(m_root->themeSkin()->geometry(), QRect(0, 500, 1024, 150));
        // After the turn the strip's theme buttons are still visible, not only its frame.
        QCOMPARE(m_root->themeSkin()->themeButton(0)->isVisible(), true);
    }

    void backgroundsAreStoredAndShown()
    {
        makeRoot();
        // With no stored choice the first theme, "one", is shown.
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        m_root->respaceImageView(QStringLiteral("four"));
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigfour.jpg"));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("four"));

        // A wallpaper file is shown from the wallpaper folder.
        const QString folder = VEXOUtility::getUserWallPapersDirectory();
        VEXOUtility::createDir(folder);
        QImage wallpaper(1024, 768, QImage::Format_RGB32);
        wallpaper.fill(Qt::darkGreen);
        // The saved file's name has spaces in it; it goes to the wallpaper folder, where the
        // custom-background call looks it up by bare name.
        QVERIFY(wallpaper.save(folder + "2024-01-01 10:00:00 000.png"));
        m_root->respaceZiDingYiImageView(QStringLiteral("2024-01-01 10:00:00 000.png"));
        // A custom background is shown by its full path in the folder, while only the bare name is
        // stored.
        QTRY_COMPARE(m_root->backgroundPicture(), folder + "2024-01-01 10:00:00 000.png");
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("2024-01-01 10:00:00 000.png"));

        // A wallpaper that is gone, or a name that is not a plain file name,
        // falls back to the first theme, which becomes the stored choice.
        m_root->respaceZiDingYiImageView(QStringLiteral("gone.png"));
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->backgroundString(), QStringLiteral("one"));
        m_root->respaceZiDingYiImageView(QStringLiteral("../User.txt"));
        // Flushing the disk writer makes any queued write land before the checks, so a stored
        // change from the rejected name would show.
        QVERIFY(platform::DiskWriter::shared().flush());
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigone.jpg"));

        // A restart shows the stored choice.
        m_root->respaceImageView(QStringLiteral("two"));
        QTRY_COMPARE(m_root->backgroundPicture(), QStringLiteral("bigtwo.jpg"));
        // cleanup followed by makeRoot stands in for a restart: the new root reads the stored
        // choice.
        cleanup();
        makeRoot();
        QCOMPARE(m_root->backgroundPicture(), QStringLiteral("bigtwo.jpg"));
    }

    // The update strip lists the updated shelf entries in landscape; a tap
    // without a network clears the entry's mark and shows an alert whose
    // answer cannot reach the root's sign-out.
    void updateStripShowsUpdatedComics()
    {
        // Listens on a free local port and then closes it, so probes to that port are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // A monitor an earlier root started (its home screen asks for the
        // network when it loads) would go on probing the old address.
        Reachability::destroyShareInstance();
        NetworkReachability::setDefaultMonitorUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        Reachability::startDefaultMonitor();
        bool known = false;
        QTRY_VERIFY_WITH_TIMEOUT((Reachability::lastKnownStatus(&known), known), 10000);
        QCOMPARE(Reachability::lastKnownStatus(), int(NetworkReachability::NotReachable));

        makeRoot();
        VEXOBookShelfManager& shelf = VEXOAppGlobalData::shareAppGlobalData().bookShelfManager();
        QList<VEXOBookShelf> entries;
        for (int i = 0; i < 2; ++i) {
            VEXOBookShelf e;
            e.setComicId(QString::number(2000 + i));
            e.setComicName(QStringLiteral("更新 %1").arg(i));
            e.setUpdateTime(QDateTime::fromSecsSinceEpoch(1700000000 + i));
            e.setIsHasUpdate(true);
            entries.append(e);
        }
        // Two flagged entries, ids 2000 and 2001, go in through the manager the root uses.
        QVERIFY(shelf.addBookshelfList(entries));

        m_root->initRighGengXinImage();
        QList<VEXORightImageGengXinBtn*> strip;
        // The strip's buttons are tagged one after another from kUpdateStripFirstTag, each framed
        // by the landscape layout.
        for (int i = 0; i < 3; ++i) {
            auto* b = qobject_cast<VEXORightImageGengXinBtn*>(
                platform::viewWithTag(m_root, VEXORootViewController::kUpdateStripFirstTag + i));
            QVERIFY(b);
            QCOMPARE(b->geometry(), L::toRect(L::updateStripButton(i, kLandscape)));
            strip.append(b);
        }
        m_root->rightGengXinEvaluate(entries);
        // With two updated entries the first two buttons are filled; the third is only an empty
        // frame.
        QVERIFY(strip[0]->isVisible() && strip[0]->imageBtn()->isVisible() && strip[0]->gengxinImage()->isVisible());
        QCOMPARE(strip[1]->bookShelf().comicId(), QStringLiteral("2001"));
        // The next one is an empty frame, the last one hidden.
        QVERIFY(strip[2]->isVisible());
        QVERIFY(!strip[2]->imageBtn()->isVisible());
        QVERIFY(!strip[2]->gengxinImage()->isVisible());

        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(QStringLiteral("k"));
        // Tapping clears the mark on the tapped entry (2001) alone; 2000 keeps its update mark.
        PERSON_TAP(strip[1]->imageBtn());
        QVERIFY(!shelf.getBookshelfWithComicId(QStringLiteral("2001"))->isHasUpdate());
        QVERIFY(shelf.getBookshelfWithComicId(QStringLiteral("2000"))->isHasUpdate());
        // The site is asked afresh before the alert: it comes once the
        // probe is refused.
        QTRY_COMPARE(platform::AlertView::visibleAlerts().size(), 1);
        QVERIFY(!platform::viewWithTag(m_root, VEXORootViewController::kComicPageTag));
        const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
        QCOMPARE(alerts.first()->message(), QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
        QCOMPARE(alerts.first()->title(), QStringLiteral("温馨提醒"));
        // Answering with button 0 leaves the user signed in.
        alerts.first()->clickButton(0);
        QVERIFY(user.isLogin());

        // In portrait the strip is hidden.
        DeviceScreen::mainScreen().setOrientation(kPortrait);
        // Re-evaluated in portrait, every strip button is hidden.
        m_root->rightGengXinEvaluate(entries);
        for (VEXORightImageGengXinBtn* b : strip)
            QVERIFY(!b->isVisible());
        // Drops the monitor so it stops probing the closed port after this test.
        Reachability::destroyShareInstance();
    }

    void signOutAnswer()
    {
        makeRoot();
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(QStringLiteral("k"));
        user.setNickName(QStringLiteral("reader"));
        int posts = 0;
        // The observer is tied to a scoped owner, so its lambda cannot outlive posts and the
        // counter it increments.
        QObject owner;
        platform::NotificationCenter::defaultCenter().addObserver(
            &owner, QStringLiteral("UserViewPostInfo"), [&](const platform::Notification&) { ++posts; });
        // Answer 1 leaves the user signed in and sends no post.
        m_root->alertView(nullptr, 1);
        QVERIFY(user.isLogin());
        QCOMPARE(posts, 0);
        m_root->alertView(nullptr, 0);
        // Stored first: the user views are told on the answer, once.
        QVERIFY(user.isLogin());
        QCOMPARE(posts, 0);
        m_root->alertView(nullptr, 0);
        // Sign-out is polled for, then checked on the stored user as well.
        QTRY_VERIFY(!user.isLogin());
        QVERIFY(!VEXOAppGlobalData::loadUser()->isLogin());
        QCOMPARE(posts, 1);
        // The 50 ms wait gives a late second post time to show up.
        QTest::qWait(50);
        QCOMPARE(posts, 1);
    }
};

// QTEST_MAIN makes the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestRootScreen)
#include "tst_rootscreen.moc"
