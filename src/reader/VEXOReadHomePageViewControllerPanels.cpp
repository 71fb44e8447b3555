// The reading screen's panels, bookmarks, user panel, leaving and the Sina
// Weibo detour.

#include "reader/VEXOReadHomePageViewController.h"
#include "common/VEXOSaveFailure.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "model/Bookmark.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "platform/WeiboClient.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOReadHistorySaver.h"
#include "reader/VEXOReaderPanels.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QSlider>

namespace {

QRect userViewClosedFrame(int state)
{
    return state == 1 ? QRect(247, -699, 539, 622) : QRect(114, -823, 539, 622);
}

QRect userViewOpenFrame(int state)
{
    return state == 1 ? QRect(247, 77, 539, 622) : QRect(114, 201, 539, 622);
}

} // namespace

void VEXOReadHomePageViewController::showNotice(const QString& text, double seconds)
{
    platform::ProgressHUD* hud = platform::ProgressHUD::showText(this, text, seconds);
    if (hud)
        hud->raise();
    m_luminanceView->raise();
}

// Panels -----------------------------------------------------------------------------

void VEXOReadHomePageViewController::popUpLuminanceView()
{
    new VEXOAdjustLuminanceView(fullScreenFrame(), VEXOUserConfig::shareUserConfigInstance().luminanceValue(), this,
        this);
    m_luminanceView->raise();
}

void VEXOReadHomePageViewController::sliderCurrentValueChanged(float value)
{
    // The veil follows the slider; the dimming is stored once the finger
    // lets the slider go (its steps meanwhile stay in memory). One that
    // cannot be stored is told, and the veil and the panel's slider go back
    // to the kept one.
    m_luminanceView->setColor(QColor(0, 0, 0, qBound(0, int(value * 255), 255)));
    auto* panel = findChild<VEXOAdjustLuminanceView*>(QString(), Qt::FindDirectChildrenOnly);
    if (panel && panel->slider()->isSliderDown())
        return;
    VEXOUserConfig::shareUserConfigInstance().setLuminanceValue(value, this, [this](bool kept) {
        if (kept)
            return;
        const float shown = VEXOUserConfig::shareUserConfigInstance().luminanceValue();
        m_luminanceView->setColor(QColor(0, 0, 0, qBound(0, int(shown * 255), 255)));
        if (auto* open = findChild<VEXOAdjustLuminanceView*>(QString(), Qt::FindDirectChildrenOnly))
            open->showLuminanceValue(shown);
        VEXOSaveFailure::showSettingNotSaved(this);
        m_luminanceView->raise();
    });
}

void VEXOReadHomePageViewController::popUpHelpView()
{
    showMenuView(true);
    if (platform::viewWithTag(this, VEXOHelpView::kTag))
        return;
    // Its arrow points at the page-comment button, which shows under it.
    toolTucaoMenuNotication(false);
    auto* help = new VEXOHelpView(fullScreenFrame(), this);
    help->show();
    help->raise();
    m_luminanceView->raise();
}

void VEXOReadHomePageViewController::popUpChapterView()
{
    if (chapterPanelOpener)
        chapterPanelOpener(this);
}

void VEXOReadHomePageViewController::popUpBookmarkView()
{
    if (bookmarkPanelOpener)
        bookmarkPanelOpener(this);
}

void VEXOReadHomePageViewController::popUpTucaoInputView()
{
    // The bars make way for the input or the sign-in panel.
    showMenuView(true);
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (!global.user().isLogin()) {
        // Signing in first; the comment is written afterwards.
        global.user().setUserViewJumpType(1);
        global.saveUserLater();
        VEXOApplicationShell::shared().setIsTucao(true);
        createUserView();
        return;
    }
    if (tucaoInputOpener)
        tucaoInputOpener(this);
}

void VEXOReadHomePageViewController::addBookmark()
{
    if (!m_comicInfoDTO || !m_chapterInfoDTO || !m_pageInfoDTO)
        return;
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    for (Bookmark* row : db.getBookmark()) {
        if (row->pageId() == m_pageInfoDTO->pageId()) {
            showNotice(QStringLiteral("书签已经存在"), 0.5);
            return;
        }
    }
    if (db.addBookmarkWithComic(*m_comicInfoDTO, *m_chapterInfoDTO, *m_pageInfoDTO))
        showNotice(QStringLiteral("书签添加成功"), 0.5);
    else
        VEXOSaveFailure::show(this, QStringLiteral("书签未能保存"), QStringLiteral("书签添加失败，请稍后重试"));
}

// User panel -------------------------------------------------------------------------

QWidget* VEXOReadHomePageViewController::userRootView() const
{
    return platform::viewWithTag(const_cast<VEXOReadHomePageViewController*>(this), kUserViewTag);
}

void VEXOReadHomePageViewController::createUserView()
{
    if (userRootView())
        return;
    const int state = getCurrentScreenState();
    QWidget* panel = VEXOScreenMakers::makeUserRootView(userViewClosedFrame(state), this);
    if (!panel)
        return;
    if (auto* control = dynamic_cast<VEXOUserRootViewControl*>(panel))
        control->setDelegate(this);
    platform::setTag(panel, kUserViewTag);
    VEXOReaderPanels::setHoldsPageKeys(panel, true);
    panel->setGeometry(userViewClosedFrame(state));
    panel->show();
    panel->raise();
    m_luminanceView->raise();
    const QPointer<QWidget> guard(panel);
    platform::animate(this, 0.5, platform::Curve::Linear, [guard, state](platform::Animator& a) {
        if (guard)
            a.geometry(guard, userViewOpenFrame(state));
    });
}

void VEXOReadHomePageViewController::openUserViewForSignIn()
{
    createUserView();
    if (!platform::WeiboClient::isWeiboAppInstalled())
        VEXOApplicationShell::shared().setIsWeiboLogin(true);
}

void VEXOReadHomePageViewController::openUserViewForPurchase(int type)
{
    createUserView();
    if (auto* control = dynamic_cast<VEXOUserRootViewControl*>(userRootView()))
        control->pushPayVC(type);
}

void VEXOReadHomePageViewController::changeUserViewbackFrame()
{
    QWidget* panel = userRootView();
    if (!panel)
        return;
    // Whatever the panel was opened for, the comment button's mark goes
    // with it: left set, it would outlive the panel and follow the next
    // sign-in made anywhere.
    VEXOApplicationShell::shared().setIsTucao(false);
    // Found by tag no more: a second close does nothing.
    platform::setTag(panel, 0);
    VEXOReaderPanels::setHoldsPageKeys(panel, false);
    const QPointer<QWidget> guard(panel);
    const int state = getCurrentScreenState();
    platform::animate(
        this, 0.5, platform::Curve::Linear,
        [guard, state](platform::Animator& a) {
            if (guard)
                a.geometry(guard, userViewClosedFrame(state));
        },
        [guard](bool) {
            if (guard)
                guard->deleteLater();
        });
}

void VEXOReadHomePageViewController::cancleButton()
{
    changeUserViewbackFrame();
    // The step that waited for the panel is given up (unless a sign-in
    // has already set it going again): the chapter on screen stays.
    if (m_pendingManager && !m_pendingManager->isLoaded() && !m_pendingManager->isWaitingForAnswer())
        m_pendingManager.release()->deleteLater();
}

void VEXOReadHomePageViewController::backCurrentChapterIndex(VEXOReadComicManager* manager)
{
    if (manager == m_pendingManager.get())
        m_pendingManager.release()->deleteLater();
}

// Leaving ---------------------------------------------------------------------------

void VEXOReadHomePageViewController::saveReadHistoryInfo()
{
    if (!m_comicInfoDTO || !m_chapterInfoDTO || !m_pageInfoDTO)
        return;
    if (!VEXOReadHistorySaver::saveReadHistoryInfo(VEXOPersistenceManager::getPersistenceManager().databaseManager(),
            *m_comicInfoDTO, *m_chapterInfoDTO, *m_pageInfoDTO))
        tellReadingNotKept();
}

void VEXOReadHomePageViewController::tellReadingNotKept()
{
    // Told where the person looks next: the screen under the reader, which
    // is about to close (or the reader itself while it stays).
    QWidget* view = parentWidget() && m_leaving ? parentWidget() : this;
    VEXOSaveFailure::showOncePerRun(view, QStringLiteral("阅读记录未能保存"), QStringLiteral("阅读记录保存失败"));
}

void VEXOReadHomePageViewController::backPreviousPage()
{
    if (m_leaving)
        return;
    m_leaving = true;
    saveReadHistoryInfo();
    uploadingReadHistoryInfo();
    dismissSelf(true);
}

void VEXOReadHomePageViewController::applicationExitNotification()
{
    saveReadHistoryInfo();
}

void VEXOReadHomePageViewController::dismissSelf(bool animated)
{
    m_pendingManager.reset();
    m_leaving = true;
    placeNotices();
    if (VEXORootScreen* root = VEXORootScreen::rootViewController(); root && parentWidget()) {
        root->dismissViewController(this, animated);
        return;
    }
    hide();
    deleteLater();
}

void VEXOReadHomePageViewController::login()
{
    if (m_leaving)
        return;
    m_leaving = true;
    QStringList& place = VEXOApplicationShell::shared().weiboLoginArr();
    place.clear();
    place << m_comicId << m_chapterId << m_pageId;
    // Nothing of the reading is lost to the detour.
    saveReadHistoryInfo();
    uploadingReadHistoryInfo();
    dismissSelf(false);
    platform::WeiboClient::shared().sendAuthorizeRequest(platform::OutsideServiceSettings::shareRedirectUrl(),
        QStringLiteral("all"));
}
