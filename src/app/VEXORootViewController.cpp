#include "app/VEXORootViewController.h"
#include "app/VEXOScreenWiring.h"

#include "account/VEXOSettingView.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOUserRootView.h"
#include "state/VEXOAppGlobalData.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "app/VEXODockView.h"
#include "app/VEXORootLayout.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadView.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/DeviceScreen.h"
#include "platform/FirstFrame.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRegion>
#include <QTimer>

using namespace VEXORootLayout;

namespace {

const QString kDownloadCountChange = QStringLiteral("DownloadCountChangeNotification");
const QString kBookshelfCountChange = QStringLiteral("BookshelfLatestCountChangeNotification");
const QString kChangeOrientation = QStringLiteral("ChangeApplicationToOrientaionNotification");

// A button that draws nothing: the mask's full-size tap area.
class ClearButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

VEXORootViewController::VEXORootViewController(QWidget* parent)
    : QWidget(parent)
{
    VEXOScreenWiring::wireScreens();
    VEXORootScreen::setRootViewController(this);
    const int orientation = interfaceOrientation();
    resize(platform::DeviceScreen::sizeFor(orientation));
    auto& center = platform::NotificationCenter::defaultCenter();

    // 1. The brightness veil: a view over everything that never takes a
    // touch; hidden until the brightness screen colours and shows it.
    m_adjustLuminanceView = new platform::BrightnessVeil;
    m_adjustLuminanceView->resize(1024, 768);
    m_adjustLuminanceView->setHidden(true);

    // 2. The view: background picture, mask, badge observers.
    m_backgroundImageView = new platform::ImageView(this);
    // The pictures are square: each orientation shows their middle.
    m_backgroundImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_backgroundImageView->setGeometry(toRect(fullScreen(orientation)));
    buildMask();
    center.addObserver(this, kDownloadCountChange, [this](const platform::Notification& n) {
        const QVariantMap info = n.userInfo;
        platform::runOnMainThreadNow(this, [this, info] { downloadUpdate(info); });
    });
    center.addObserver(this, kBookshelfCountChange, [this](const platform::Notification&) {
        platform::runOnMainThreadNow(this, [this] { bookshelfUpdate(); });
    });

    // 3. The veil joins the view.
    m_adjustLuminanceView->setParent(this);
    m_adjustLuminanceView->setGeometry(toRect(fullScreen(orientation)));

    // 4. The dock.
    m_dockView = new VEXODockView(this);
    m_dockView->setGeometry(toRect(dock(orientation, false)));
    m_dockView->rotateToOrientation(orientation);
    m_dockView->setDockViewButton([this](QAbstractButton* button) { switchView(button); });

    // 5. The content panel with its background; it clips its children.
    m_rootView = new QWidget(this);
    m_rootView->setGeometry(toRect(contentPanel(orientation, false)));
    m_contentBackground = new platform::ImageView(m_rootView);
    m_contentBackground->setImageNamed(QStringLiteral("commonbackground.png"));
    platform::setTag(m_contentBackground, kContentBackgroundTag);
    m_contentBackground->setGeometry(0, 0, m_rootView->width(), m_rootView->height());
    // The first frame shows it stretched over the panel: a worker scales it
    // while the window is made, so that its first paint only copies it.
    platform::ImageLibrary::prefetchScaled(QStringLiteral("commonbackground.png"),
        m_contentBackground->size() * m_contentBackground->devicePixelRatioF());
    m_viewFrame = toRect(contentFrame(orientation));

    // 6.
    m_buttonCount = 1;

    // 7. The badges of the download (106) and shelf (105) entries.
    auto makeBadge = [](QWidget* button) {
        platform::Label* label = VEXOGetLabel::getNomalLabel_16_ST();
        label->setParent(button);
        label->setTextColor(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(toRect(badge()));
        // A red disc, so that the white count reads over the entry's picture.
        label->setBackgroundColor(QColor(230, 30, 30));
        label->setMask(QRegion(label->rect(), QRegion::Ellipse));
        label->hide();
        return label;
    };
    m_downloadLabel = makeBadge(m_dockView->button(106));
    m_bookshelfLabel = makeBadge(m_dockView->button(105));

    // 8. The background the reader chose last.
    m_backCount = 0;
    const QString chosen = VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString();
    updateBackground(chosen.isEmpty() ? QStringLiteral("one") : chosen);

    // 9. The shelf badge counts itself, from the object store, which
    // start-up opens once the first frame is out.
    platform::FirstFrame::whenShown([root = QPointer<VEXORootViewController>(this)] {
        if (root)
            platform::NotificationCenter::defaultCenter().postNotification(kBookshelfCountChange, root);
    });

    // 10. The welcome pager at the first start.
    if (VEXOAppGlobalData::shareAppGlobalData().appStatus().appOpenCount() == 1)
        initWelcomeView();

    // 11.
    center.addObserver(this, kChangeOrientation,
        [this](const platform::Notification&) { rootViewControllerToOrientation(); });
    connect(&platform::DeviceScreen::mainScreen(), &platform::DeviceScreen::orientationChanged, this,
        [this](int newOrientation, double seconds) { animationRotationToOrientation(newOrientation, seconds); });
}

VEXORootViewController::~VEXORootViewController()
{
    if (VEXORootScreen::rootViewController() == this)
        VEXORootScreen::setRootViewController(nullptr);
    // First, so that no post from a worker thread reaches a half-gone root.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (QWidget* screen : { static_cast<QWidget*>(m_recommentView), static_cast<QWidget*>(m_sortView),
             static_cast<QWidget*>(m_bookshelfView), static_cast<QWidget*>(m_downloadView),
             static_cast<QWidget*>(m_searchView) }) {
        if (auto* father = qobject_cast<VEXOFatherView*>(screen))
            father->setDelegate(nullptr);
    }
    if (m_settingView)
        m_settingView->setDelegate(nullptr);
    if (m_userRootView)
        m_userRootView->setDelegate(nullptr);
    if (m_themeSkin)
        m_themeSkin->setDelegate(nullptr);
    if (WelcomeViewController* welcome = welcomeView())
        welcome->setDelegate(nullptr);
    if (auto* page = dynamic_cast<VEXOComicHomePageControl*>(platform::viewWithTag(this, kComicPageTag)))
        page->setDelegate(nullptr);
}

int VEXORootViewController::interfaceOrientation() const
{
    return platform::DeviceScreen::mainScreen().orientation();
}

void VEXORootViewController::buildMask()
{
    m_mengbanView = new QWidget(this);
    platform::setBackgroundColor(m_mengbanView, QColor(0, 0, 0));
    m_mengbanView->setGeometry(toRect(fullScreen(interfaceOrientation())));
    platform::setAlpha(m_mengbanView, 0);
    m_mengbanView->setHidden(true);
    platform::setTag(m_mengbanView, kMaskTag);

    m_mengbanButton = new ClearButton(m_mengbanView);
    m_mengbanButton->setGeometry(m_mengbanView->rect());
    platform::setTag(m_mengbanButton, kMaskButtonTag);
    connect(m_mengbanButton, &QAbstractButton::clicked, this, [this] { hiddenMengBanSkin(); });
}

WelcomeViewController* VEXORootViewController::welcomeView() const
{
    return qobject_cast<WelcomeViewController*>(
        platform::viewWithTag(const_cast<VEXORootViewController*>(this), kWelcomeTag));
}

void VEXORootViewController::removeFromSuperview(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// Switching --------------------------------------------------------------

void VEXORootViewController::switchView(QAbstractButton* button)
{
    if (!button)
        return;
    const int tag = platform::tag(button);
    if (tag == 109) {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.user().setUserViewJumpType(0);
        global.user().setUserViewJumpIsTopupType(2);
        global.saveUserLater();
    }
    if (tag != 108 && tag != 110)
        removeComicDetailAndDownloadDeitail();
    btnSwitchView(tag);
}

void VEXORootViewController::btnSwitchView(int tag)
{
    if (tag >= 100 && tag <= 107) {
        chooseMainScreen(tag);
        return;
    }
    switch (tag) {
    case 108: {
        showMask(0.5, true);
        if (m_settingView)
            removeFromSuperview(m_settingView);
        const int orientation = interfaceOrientation();
        m_settingView = new VEXOSettingView(toRect(panelClosed(orientation)), this);
        m_settingView->setDelegate(this);
        m_settingView->show();
        QPointer<VEXOSettingView> panel = m_settingView;
        platform::animate(this, 0.5, platform::Curve::Linear, [panel, orientation](platform::Animator& a) {
            if (panel)
                a.geometry(panel, toRect(panelOpen(orientation)));
        });
        m_switchViewType = 1;
        break;
    }
    case 109:
        openUserPanel();
        break;
    case 110: {
        const int orientation = interfaceOrientation();
        if (!m_themeSkin) {
            m_themeSkin = new VEXOThemeSkin(toRect(themeStripAway(orientation)), this);
            m_themeSkin->setDelegate(this);
        }
        m_themeSkin->show();
        m_themeSkin->updateSkinView(this);
        m_switchViewType = 2;
        QPointer<VEXOThemeSkin> strip = m_themeSkin;
        platform::animate(this, 0.35, platform::Curve::Linear, [strip, orientation](platform::Animator& a) {
            if (strip)
                a.geometry(strip, toRect(themeStripOpen(orientation)));
        });
        m_isSkinOut = true;
        platform::setBackgroundColor(m_mengbanView, Qt::transparent);
        m_mengbanView->show();
        m_mengbanView->raise();
        platform::setAlpha(m_mengbanView, 0.05);
        m_themeSkin->raise();
        break;
    }
    case 111:
    case 112:
        openUserPanel();
        if (m_userRootView)
            m_userRootView->pushPayVC(tag == 111 ? 1 : 2);
        break;
    default:
        break;
    }
}

void VEXORootViewController::showMask(double seconds, bool linear)
{
    m_mengbanView->show();
    QWidget* mask = m_mengbanView;
    platform::animate(this, seconds, linear ? platform::Curve::Linear : platform::Curve::EaseInOut,
        [mask](platform::Animator& a) { a.alpha(mask, 0.6); });
    m_mengbanView->raise();
}

void VEXORootViewController::openUserPanel()
{
    const int orientation = interfaceOrientation();
    if (m_userRootView)
        removeFromSuperview(m_userRootView);
    // A panel already lying on the shown mask (the compose or ticket panel
    // sending a guest to sign in) stays up under the user panel.
    m_panelUnderUserPanel = nullptr;
    if (m_mengbanView->isVisible()) {
        const QObjectList children = this->children();
        for (qsizetype i = children.indexOf(m_mengbanView) + 1; i < children.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(children.at(i));
            if (above && above->isVisible() && !qobject_cast<platform::ProgressHUD*>(above)) {
                m_panelUnderUserPanel = above;
                m_maskAlphaUnderUserPanel = platform::alpha(m_mengbanView);
                break;
            }
        }
    }
    m_userRootView = new VEXOUserRootView(toRect(panelClosed(orientation)), this);
    m_userRootView->setDelegate(this);
    m_userRootView->show();
    showMask(0.5, false);
    QPointer<VEXOUserRootView> panel = m_userRootView;
    platform::animate(this, 0.5, platform::Curve::Linear, [panel, orientation](platform::Animator& a) {
        if (panel)
            a.geometry(panel, toRect(panelOpen(orientation)));
    });
    m_switchViewType = 0;
    m_userRootView->raise();
}

QWidget* VEXORootViewController::mainScreen(int tag) const
{
    switch (tag) {
    case 100: return m_recommentView;
    case 101:
    case 102:
    case 103:
    case 104: return m_sortView;
    case 105: return m_bookshelfView;
    case 106: return m_downloadView;
    case 107: return m_searchView;
    default: return nullptr;
    }
}

void VEXORootViewController::chooseMainScreen(int tag)
{
    if (m_buttonCount == tag + 1)
        return; // the screen on show stays untouched
    m_buttonCount = tag + 1;

    for (QWidget* screen : { static_cast<QWidget*>(m_recommentView), static_cast<QWidget*>(m_sortView),
             static_cast<QWidget*>(m_bookshelfView), static_cast<QWidget*>(m_downloadView),
             static_cast<QWidget*>(m_searchView) }) {
        if (screen)
            screen->hide();
    }

    const bool existed = mainScreen(tag) != nullptr;
    if (!existed) {
        VEXOFatherView* made = nullptr;
        switch (tag) {
        case 100: made = m_recommentView = new VEXORecommentView(m_viewFrame, this, m_rootView); break;
        case 105: made = m_bookshelfView = new VEXOBookshelfView(m_viewFrame, m_rootView); break;
        case 106: made = m_downloadView = new VEXODownloadView(m_viewFrame, m_rootView); break;
        case 107: made = m_searchView = new VEXOSearchView(m_viewFrame, this, m_rootView); break;
        default: made = m_sortView = new VEXOSortView(m_viewFrame, this, m_rootView); break;
        }
        made->setDelegate(this);
    }
    QWidget* screen = mainScreen(tag);
    screen->show();

    switch (tag) {
    case 101:
    case 102:
    case 103:
    case 104: {
        static const int kTypes[] = { 1, 2, 4, 8 };
        const int type = kTypes[tag - 101];
        // "加载中..." over the list, without dimming, until its request goes out.
        QPointer<platform::ProgressHUD> overlay = platform::ProgressHUD::showHUDAddedTo(m_sortView, true);
        overlay->setMode(platform::ProgressHUD::Mode::Indeterminate);
        overlay->setLabelText(QStringLiteral("加载中..."));
        overlay->setDimBackground(false);
        QPointer<VEXOSortView> list = m_sortView;
        QTimer::singleShot(500, this, [list, type, overlay] {
            if (list) {
                list->setComicCategory(1);
                list->setComicType(type);
                list->begainRequestData();
            }
            if (overlay)
                overlay->hide(true);
        });
        break;
    }
    case 105:
        if (existed)
            m_bookshelfView->updateView();
        break;
    case 106:
        if (existed) {
            m_downloadView->refresheditButton();
            m_downloadView->initDownload();
            m_downloadView->refresh();
        }
        break;
    case 107:
        m_searchView->begainRequestData();
        break;
    default:
        break;
    }

    layoutMainScreen(tag, interfaceOrientation());
    screen->raise();
}

void VEXORootViewController::layoutMainScreen(int tag, int orientation)
{
    QWidget* screen = mainScreen(tag);
    if (!screen)
        return;
    screen->setGeometry(m_viewFrame);
    switch (tag) {
    case 100: m_recommentView->recommendToOrientation(orientation); break;
    case 101:
    case 102:
    case 103:
    case 104: m_sortView->sortToOrientation(orientation); break;
    case 105: m_bookshelfView->bookShelfToOrientation(orientation); break;
    case 106: m_downloadView->downloadToOrientation(orientation); break;
    case 107: m_searchView->searchToOrientation(orientation); break;
    default: break;
    }
}

// Comic pages and sliding ---------------------------------------------------

void VEXORootViewController::removeComicDetailAndDownloadDeitail()
{
    for (int tag : { kComicPageTag, kDownloadDetailTag }) {
        QWidget* page = platform::viewWithTag(this, tag);
        if (!page)
            continue;
        // From now on it is no longer the open panel: a new one may take the
        // tag while this one fades out, and it takes no more touches.
        platform::setTag(page, 0);
        page->setEnabled(false);
        if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page))
            control->setDelegate(nullptr);
        touchOutFrame();
        QPointer<QWidget> guarded = page;
        platform::animate(
            this, 0.2, platform::Curve::Linear, [guarded](platform::Animator& a) { a.alpha(guarded, 0); },
            [guarded](bool) { removeFromSuperview(guarded); });
    }
}

void VEXORootViewController::touchInFrame()
{
    m_isTouchIn = true;
    const int orientation = interfaceOrientation();
    QWidget* panel = m_rootView;
    QWidget* dockView = m_dockView;
    platform::animate(this, 0.35, platform::Curve::Linear, [=](platform::Animator& a) {
        a.geometry(panel, toRect(contentPanel(orientation, true)));
        a.geometry(dockView, toRect(dock(orientation, true)));
    });
}

void VEXORootViewController::touchOutFrame()
{
    m_isTouchIn = false;
    const int orientation = interfaceOrientation();
    QWidget* panel = m_rootView;
    QWidget* dockView = m_dockView;
    platform::animate(this, 0.35, platform::Curve::Linear, [=](platform::Animator& a) {
        a.geometry(panel, toRect(contentPanel(orientation, false)));
        a.geometry(dockView, toRect(dock(orientation, false)));
    });
}

void VEXORootViewController::removeComicHomePage(QWidget* comicHomePage)
{
    if (auto* page = dynamic_cast<VEXOComicHomePageControl*>(comicHomePage))
        page->setDelegate(nullptr);
    removeFromSuperview(comicHomePage);
    touchOutFrame();
    platform::NotificationCenter::defaultCenter().postNotification(kBookshelfCountChange, this);
}

QWidget* VEXORootViewController::adjustLuminanceView() const
{
    return m_adjustLuminanceView;
}

void VEXORootViewController::dismissViewController(QWidget* screen, bool animated)
{
    Q_UNUSED(animated);
    if (!screen || screen->parentWidget() != this)
        return;
    screen->hide();
    screen->deleteLater();
    platform::NotificationCenter::defaultCenter().postNotification(
        kChangeOrientation, this);
}

void VEXORootViewController::presentViewController(QWidget* screen, bool animated)
{
    Q_UNUSED(animated);
    if (!screen)
        return;
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->show();
    screen->raise();
}

// Panels --------------------------------------------------------------------

void VEXORootViewController::hiddenMengBan()
{
    const int orientation = interfaceOrientation();
    QPointer<QWidget> panel;
    if (m_switchViewType == 0)
        panel = m_userRootView;
    else if (m_switchViewType == 1)
        panel = m_settingView;
    if (panel) {
        platform::animate(
            this, 0.5, platform::Curve::EaseInOut,
            [panel, orientation](platform::Animator& a) { a.geometry(panel, toRect(panelClosed(orientation))); },
            [panel](bool) { removeFromSuperview(panel); });
        if (m_switchViewType == 0)
            m_userRootView = nullptr;
        else
            m_settingView = nullptr;
        if (auto* user = qobject_cast<VEXOUserRootView*>(panel.data()))
            user->setDelegate(nullptr);
        if (auto* setting = qobject_cast<VEXOSettingView*>(panel.data()))
            setting->setDelegate(nullptr);
    }
    if (m_switchViewType == 0 && m_panelUnderUserPanel && m_panelUnderUserPanel->isVisible()) {
        // The panel the user panel was opened over keeps its mask.
        m_mengbanView->stackUnder(m_panelUnderUserPanel);
        platform::setAlpha(m_mengbanView, m_maskAlphaUnderUserPanel);
        m_panelUnderUserPanel = nullptr;
        return;
    }
    m_panelUnderUserPanel = nullptr;
    m_mengbanView->hide();
    platform::setAlpha(m_mengbanView, 0);
}

void VEXORootViewController::cancleButton()
{
    if (m_isRefurbish) {
        if (auto* page = dynamic_cast<VEXOComicHomePageControl*>(platform::viewWithTag(this, kComicPageTag))) {
            page->initBookshelfAndReadHistory();
            page->beginRequestData();
        }
        m_isRefurbish = false;
    }
    hiddenMengBan();
}

void VEXORootViewController::cancelSetting()
{
    hiddenMengBan();
}

void VEXORootViewController::hiddenMengBanSkin()
{
    if (m_switchViewType != 2)
        return; // the user and settings panels close with their own controls
    if (m_themeSkin) {
        QPointer<VEXOThemeSkin> strip = m_themeSkin;
        const int orientation = interfaceOrientation();
        platform::animate(
            this, 0.35, platform::Curve::Linear,
            [strip, orientation](platform::Animator& a) { a.geometry(strip, toRect(themeStripAway(orientation))); },
            [this, strip](bool finished) {
                // A strip that was called out again meanwhile stays.
                if (!finished || !strip)
                    return;
                strip->hide();
                m_isSkinOut = false;
            });
    }
    platform::setBackgroundColor(m_mengbanView, QColor(0, 0, 0));
    m_mengbanView->hide();
    platform::setAlpha(m_mengbanView, 0);
}

void VEXORootViewController::alertView(platform::AlertView* alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex != 0)
        return;
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (global.isSigningOut())
        return; // asked again before the first answer
    // Stored off the main thread; the user views are told on its answer. A
    // sign-out that could not be stored would sign the user in again at the
    // next start: the user stays signed in and is told. The notice has no
    // delegate, so that its "确定" signs nobody out.
    global.signOutLater(this, [](bool signedOut) {
        if (!signedOut) {
            VEXOUtility::requestAtlerMessage(QStringLiteral("退出登录失败，请稍后再试"), QStringLiteral("提示"), nullptr);
            return;
        }
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
    });
}

// Welcome pager -------------------------------------------------------------

void VEXORootViewController::initWelcomeView()
{
    const int orientation = interfaceOrientation();
    auto* welcome = new WelcomeViewController(toRect(fullScreen(orientation)), orientation, this);
    welcome->setDelegate(this);
    platform::setTag(welcome, kWelcomeTag);
    welcome->show();
    welcome->raise();
}

void VEXORootViewController::showHomePage(WelcomeViewController* welcomeView)
{
    if (!welcomeView)
        return;
    welcomeView->setDelegate(nullptr);
    removeFromSuperview(welcomeView);
}
