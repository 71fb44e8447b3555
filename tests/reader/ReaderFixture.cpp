#include "ReaderFixture.h"

#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOPageLoadPool.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOTuCaoEditManager.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOTucaoEditMenuView.h"
#include "service/VEXOAddTucaoService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>

namespace testsupport {

platform::AlertView* alertWithTag(int tag)
{
    // Goes through the alerts in the order visibleAlerts gives; with two alerts of one tag, the
    // first wins.
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->tag() == tag)
            return alert;
    }
    return nullptr;
}

QString noticeOn(QWidget* view)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(view);
    // Unlike shownNoticeOn, a notice whose HUD is not visible still gives its text here.
    return hud ? hud->labelText() : QString();
}

QString shownNoticeOn(QWidget* view)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(view);
    return hud && hud->isVisible() ? hud->labelText() : QString();
}

ReaderFixture::ReaderFixture() = default;

ReaderFixture::~ReaderFixture()
{
    // The screen's requests and page jobs refer to the site and the root.
    delete m_screen.data();
}

bool ReaderFixture::start(const std::function<bool(const QString& home)>& prepareHome)
{
    // Set first, so every later step of the start, the store's opening included, finds the file
    // backend.
    qputenv("INKFOX_SECRET_BACKEND", "file");
    m_home = std::make_unique<TestHome>();
    // A false from prepareHome ends the start before the site is made or started.
    if (prepareHome && !prepareHome(m_home->path()))
        return false;
    // A scale of 0 gives every animation no duration, so the waits below do not sit through them.
    platform::setAnimationTimeScale(0);
    m_site = std::make_unique<StandInSite>();
    if (!m_site->start(5, true))
        return false;
    // Called only for its effect: the shared store opens here, inside the home readied above.
    VEXOPersistenceManager::getPersistenceManager();
    VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
    return true;
}

void ReaderFixture::clearSite()
{
    m_site->clearFaults();
    m_site->clearRequestLog();
}

QList<devsite::RequestRecord> ReaderFixture::requests(const QString& path) const
{
    QList<devsite::RequestRecord> found;
    // Only exact path matches count; the site's log order is kept.
    for (const devsite::RequestRecord& r : m_site->requestLog()) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

int ReaderFixture::requestCount(const QString& path) const
{
    return int(requests(path).size());
}

VEXOUser& ReaderFixture::user()
{
    return VEXOAppGlobalData::shareAppGlobalData().user();
}

void ReaderFixture::signIn(const QString& role)
{
    // The key and coins come from the site, so they match what the site itself will accept and
    // report.
    const devsite::DemoAccount account = m_site->account(role);
    user().setKey(m_site->loginKey(role));
    user().setUserId(account.userId);
    user().setUserCoin(m_site->coins(account.userId));
    user().setVipUser(m_site->memberMark(account.userId));
}

void ReaderFixture::signOut()
{
    user().setKey(std::nullopt);
    user().setUserId(QString());
    user().setUserCoin(0);
    user().setVipUser(QStringLiteral("0"));
}

void ReaderFixture::recordUserPanels()
{
    VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* {
        auto* panel = new RecordingUserPanel;
        panel->setGeometry(frame);
        return panel;
    });
}

void ReaderFixture::turn(bool portrait)
{
    platform::DeviceScreen::mainScreen().setOrientation(
        portrait ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight);
}

VEXOReadHomePageViewController* ReaderFixture::open(const QString& comicId, const QString& chapterId,
    const QString& pageId, QWidget* parent)
{
    // Deleting the earlier screen first keeps one reading screen at a time; with none open the
    // QPointer gives null and the delete does nothing.
    delete m_screen.data();
    m_screen = new VEXOReadHomePageViewController(comicId, chapterId, pageId, parent);
    m_screen->show();
    return m_screen;
}

VEXOPictureImageView* ReaderFixture::shownPage() const
{
    // Can be null when no page view stands at the current index, which is why pageShown checks it.
    return m_screen->comicViewManager()->pageView(m_screen->currentPageIndex());
}

bool ReaderFixture::pageShown() const
{
    // Checked before shownPage, which would otherwise reach into a missing screen or manager.
    if (!m_screen || !m_screen->readComicManager())
        return false;
    VEXOPictureImageView* view = shownPage();
    return view && view->hasImage();
}

bool ReaderFixture::readerReady() const
{
    return pageShown() && !m_screen->isOrientationPending();
}

bool ReaderFixture::commentsReady() const
{
    return readerReady() && shownPage()->tucaoList().has_value();
}

bool ReaderFixture::waitForReader(bool withComments)
{
    return QTest::qWaitFor([&] { return withComments ? commentsReady() : readerReady(); }, testsupport::waitMs(10000));
}

bool ReaderFixture::tapPage()
{
    // Apart from any earlier tap, so that it is no double tap.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    return person::tap(shownPage());
}

bool ReaderFixture::showMenu()
{
    // A shown menu is left as it is, with no tap made.
    if (!m_screen->isMenuHidden())
        return true;
    if (!tapPage())
        return false;
    return QTest::qWaitFor([this] { return !m_screen->isMenuHidden(); }, testsupport::waitMs(5000));
}

bool ReaderFixture::openCommentFan(int buttonTag)
{
    VEXOTuCaoMenuView* menu = m_screen->comicViewManager()->tucaoMenuView();
    // A page tap is made only when the menu is hidden; the second check then fails the test
    // outright if that tap did not bring it up.
    if (!menu->isVisibleTo(m_screen) && !tapPage())
        return false;
    if (!menu->isVisibleTo(m_screen)) {
        QTest::qFail("a tap on the page does not show the page-comment menu", __FILE__, __LINE__);
        return false;
    }
    // The holder is tapped only while the fan is closed, so an open fan is not closed again.
    if (!menu->isFanOpen() && !person::tap(menu->mainButton()))
        return false;
    return QTest::qWaitFor([&] {
        // An empty reason from whyNotReachable means a finger can touch the button.
        return menu->isFanOpen() && person::whyNotReachable(menu->fanButton(buttonTag)).isEmpty();
    }, testsupport::waitMs(5000));
}

bool ReaderFixture::tapWriteButton()
{
    return openCommentFan(704) && person::tap(m_screen->comicViewManager()->tucaoMenuView()->fanButton(704));
}

QString ReaderFixture::addCommentOnSite(const QString& pageId, const VEXOImageRect& rect)
{
    VEXOAddTucaoService add;
    add.setObjectId(pageId);
    add.setContent(QStringLiteral("我的吐槽"));
    add.setCreateTime(QDateTime::currentDateTime());
    add.setX(rect.x);
    add.setY(rect.y);
    add.setWidth(rect.width);
    add.setHeight(rect.height);
    ServiceRecorder recorder;
    add.asynchronousRequestWithDelegate(&recorder);
    // QTRY_COMPARE returns from the function it is in when it fails, so it runs inside a lambda
    // that returns nothing; on a failure the id is still read and returned.
    [&] { QTRY_COMPARE(recorder.calls, 1); }();
    return add.tucaoId();
}

TucaoView* ReaderFixture::bubbleOf(const QString& tucaoId) const
{
    for (TucaoView* bubble : shownPage()->tucaoViewLists()) {
        if (bubble->tucao().tucaoId() == tucaoId)
            return bubble;
    }
    return nullptr;
}

VEXOTucaoEditMenuView* ReaderFixture::openEditFan() const
{
    // The editing object is looked for among all the screen's descendants; without it, or its
    // editor or fan, the result is null at once.
    auto* editing = m_screen->findChild<VEXOReadTucaoEditing*>();
    VEXOTuCaoEditManager* editor = editing ? editing->tucaoEditManager() : nullptr;
    if (!editor || !editor->tucaoEditMenuView())
        return nullptr;
    VEXOTucaoEditMenuView* menu = editor->tucaoEditMenuView();
    return QTest::qWaitFor([&] { return fanOpen(menu); }, testsupport::waitMs(5000)) ? menu : nullptr;
}

VEXOTucaoEditMenuView* ReaderFixture::editBubble(TucaoView* bubble)
{
    // An opacity above 0.99 means the bubble has faded in; the long press of 900 ms comes only
    // then.
    if (!QTest::qWaitFor([&] { return bubble->isVisibleTo(shownPage()) && bubble->opacity() > 0.99; }, testsupport::waitMs(5000))
        || !person::longPress(bubble, 900))
        return nullptr;
    return openEditFan();
}

void ReaderFixture::closeReader()
{
    // Each shown alert gets its button 0 clicked before the screen goes.
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        alert->clickButton(0);
    delete m_screen.data();
    // Page jobs can outlive the screen, so the case ends only when the shared pool has none left,
    // within 10000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(VEXOPageLoadPool::shared().jobCount(), 0, 10000);
}

bool fanOpen(VEXOTucaoEditMenuView* menu)
{
    for (int i = 0; i < VEXOTucaoEditMenuView::kItemCount; ++i) {
        // An item more than 1.5 from its end point counts as still moving: 1 away is open, 2 away
        // is not.
        if (QLineF(menu->item(i)->center(), menu->item(i)->endPoint).length() > 1.5)
            return false;
    }
    return !menu->isFanAnimating();
}

} // namespace testsupport
