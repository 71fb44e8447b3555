/*
 * Builds the root window's children in a fixed order: background picture, dimming mask, brightness
 * veil, dock, content panel and, at the first start, the welcome pager. The dock's action block
 * sends every tap to switchView. Badge counts arrive as notifications and are moved to the main
 * thread before the badges change. Comic pages and the welcome pager are found by view tag rather
 * than held in fields, so closing a page clears its tag first. The destructor removes the
 * observers and clears the delegate pointers the root's screens and panels hold to it, so no late
 * callback reaches a destroyed root.
 */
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
#include "app/VEXODockView.h"
#include "app/VEXORootLayout.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "catalogue/VEXOSortView.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadView.h"
#include "common/VEXOGetLabel.h"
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

using namespace VEXORootLayout;

namespace {

// The observers match on these exact strings; the root also posts the shelf and orientation names
// itself.
const QString kDownloadCountChange = QStringLiteral("DownloadCountChangeNotification");
const QString kBookshelfCountChange = QStringLiteral("BookshelfLatestCountChangeNotification");
const QString kChangeOrientation = QStringLiteral("ChangeApplicationToOrientaionNotification");

// A button that draws nothing: the mask's full-size tap area.
class ClearButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Painting nothing lets only the mask's own colour and alpha show, while the button still
    // takes taps.
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

VEXORootViewController::VEXORootViewController(QWidget* parent)
    : QWidget(parent)
{
    VEXOScreenWiring::wireScreens();
    // Registers this widget as the root; the destructor clears the registration only while it
    // still points here.
    VEXORootScreen::setRootViewController(this);
    const int orientation = interfaceOrientation();
    resize(platform::DeviceScreen::sizeFor(orientation));
    auto& center = platform::NotificationCenter::defaultCenter();

    // 1. The brightness veil: a view over everything that never takes a
    // touch; hidden until the brightness screen colours and shows it.
    m_adjustLuminanceView = new platform::BrightnessVeil;
    // A provisional size; the full-screen frame replaces it once the veil has a parent.
    m_adjustLuminanceView->resize(1024, 768);
    m_adjustLuminanceView->setHidden(true);

    // 2. The view: background picture, mask, badge observers.
    m_backgroundImageView = new platform::ImageView(this);
    // The pictures are square: each orientation shows their middle.
    m_backgroundImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_backgroundImageView->setGeometry(toRect(fullScreen(orientation)));
    // The mask is built before the veil joins, so the veil, added later as a sibling, stacks above
    // it.
    buildMask();
    center.addObserver(this, kDownloadCountChange, [this](const platform::Notification& n) {
        const QVariantMap info = n.userInfo;
        // The user info is copied into the capture, so the main-thread call does not refer to the
        // notification itself.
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
    // The dock gets its frame first, then lays its entries out for the orientation and the
    // purchases-off flag.
    m_dockView->rotateToOrientation(orientation);
    m_dockView->setDockViewButton([this](QAbstractButton* button) { switchView(button); });

    // 5. The content panel with its background; it clips its children.
    m_rootView = new QWidget(this);
    m_rootView->setGeometry(toRect(contentPanel(orientation, false)));
    m_contentBackground = new platform::ImageView(m_rootView);
    m_contentBackground->setImageNamed(QStringLiteral("commonbackground.png"));
    // The tag lets code that holds only the root find this background through viewWithTag.
    platform::setTag(m_contentBackground, kContentBackgroundTag);
    m_contentBackground->setGeometry(0, 0, m_rootView->width(), m_rootView->height());
    // The first frame shows it stretched over the panel: a worker scales it
    // while the window is made, so that its first paint only copies it.
    platform::ImageLibrary::prefetchScaled(QStringLiteral("commonbackground.png"),
        m_contentBackground->size() * m_contentBackground->devicePixelRatioF());
    // Kept in panel coordinates and rounded by toRect: landscape 9.5, 11.5, 511 by 694 becomes 10,
    // 12, 511, 694.
    m_viewFrame = toRect(contentFrame(orientation));

    // 6.
    m_buttonCount = 1;

    // 7. The badges of the download (106) and shelf (105) entries.
    auto makeBadge = [](QWidget* button) {
        platform::Label* label = VEXOGetLabel::getNomalLabel_16_ST();
        label->setParent(button);
        label->setTextColor(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        // Taps pass through the badge to the dock entry beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(toRect(badge()));
        // A red disc, so that the white count reads over the entry's picture.
        label->setBackgroundColor(QColor(230, 30, 30));
        // Clips the 25 by 25 label to an ellipse, so its red fill shows as a disc.
        label->setMask(QRegion(label->rect(), QRegion::Ellipse));
        // Stays hidden until a count arrives.
        label->hide();
        return label;
    };
    m_downloadLabel = makeBadge(m_dockView->button(106));
    m_bookshelfLabel = makeBadge(m_dockView->button(105));

    // 8. The background the reader chose last.
    m_backCount = 0;
    const QString chosen = VEXOAppGlobalData::shareAppGlobalData().appStatus().backgroundString();
    // An empty stored name falls back to "one", the first built-in picture.
    updateBackground(chosen.isEmpty() ? QStringLiteral("one") : chosen);

    // 9. The shelf badge counts itself, from the object store, which
    // start-up opens once the first frame is out.
    platform::FirstFrame::whenShown([root = QPointer<VEXORootViewController>(this)] {
        // The QPointer drops the post if the root is destroyed before the first frame. Otherwise
        // the post reaches the observer above, which recounts through bookshelfUpdate.
        if (root)
            platform::NotificationCenter::defaultCenter().postNotification(kBookshelfCountChange, root);
    });

    // 10. The welcome pager at the first start.
    if (VEXOAppGlobalData::shareAppGlobalData().appStatus().appOpenCount() == 1)
        initWelcomeView();

    // 11.
    center.addObserver(this, kChangeOrientation,
        [this](const platform::Notification&) { rootViewControllerToOrientation(); });
    // The signal carries the turn's duration, which the layout animation reuses.
    connect(&platform::DeviceScreen::mainScreen(), &platform::DeviceScreen::orientationChanged, this,
        [this](int newOrientation, double seconds) { animationRotationToOrientation(newOrientation, seconds); });
}

VEXORootViewController::~VEXORootViewController()
{
    // A newer root that registered itself in the meantime keeps its registration.
    if (VEXORootScreen::rootViewController() == this)
        VEXORootScreen::setRootViewController(nullptr);
    // First, so that no post from a worker thread reaches a half-gone root.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (QWidget* screen : { static_cast<QWidget*>(m_recommentView), static_cast<QWidget*>(m_sortView),
             static_cast<QWidget*>(m_bookshelfView), static_cast<QWidget*>(m_downloadView),
             static_cast<QWidget*>(m_searchView) }) {
        // A null QPointer yields null here, and qobject_cast of null is null, so screens never
        // made are skipped.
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
    // The root keeps no field for a comic page, so it is found by its tag.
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
    // Black at alpha 0 and hidden: the mask starts fully clear.
    platform::setAlpha(m_mengbanView, 0);
    m_mengbanView->setHidden(true);
    platform::setTag(m_mengbanView, kMaskTag);

    m_mengbanButton = new ClearButton(m_mengbanView);
    m_mengbanButton->setGeometry(m_mengbanView->rect());
    platform::setTag(m_mengbanButton, kMaskButtonTag);
    // A tap anywhere on the mask closes what lies over it.
    connect(m_mengbanButton, &QAbstractButton::clicked, this, [this] { hiddenMengBanSkin(); });
}

WelcomeViewController* VEXORootViewController::welcomeView() const
{
    // viewWithTag takes a non-const widget. The result is null when no child carries the tag or
    // the child is of another type.
    return qobject_cast<WelcomeViewController*>(
        platform::viewWithTag(const_cast<VEXORootViewController*>(this), kWelcomeTag));
}

void VEXORootViewController::removeFromSuperview(QWidget* view)
{
    if (!view)
        return;
    // Hiding first removes it from view at once. Unparenting stops viewWithTag from finding it,
    // and deletion waits until control returns to the event loop.
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

// Comic pages and sliding ---------------------------------------------------

void VEXORootViewController::removeComicDetailAndDownloadDeitail()
{
    // Either page may be absent; both are closed the same way.
    for (int tag : { kComicPageTag, kDownloadDetailTag }) {
        QWidget* page = platform::viewWithTag(this, tag);
        if (!page)
            continue;
        // From now on it is no longer the open panel: a new one may take the
        // tag while this one fades out, and it takes no more touches.
        platform::setTag(page, 0);
        page->setEnabled(false);
        // The fading page can no longer call back into the root.
        if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page))
            control->setDelegate(nullptr);
        touchOutFrame();
        // The page may be deleted by other code during the 0.2-second fade; removeFromSuperview
        // returns on null.
        QPointer<QWidget> guarded = page;
        platform::animate(
            this, 0.2, platform::Curve::Linear, [guarded](platform::Animator& a) { a.alpha(guarded, 0); },
            [guarded](bool) { removeFromSuperview(guarded); });
    }
}

void VEXORootViewController::touchInFrame()
{
    // The flag is set before the slide starts, so isTouchIn reports the target state while it
    // runs.
    m_isTouchIn = true;
    const int orientation = interfaceOrientation();
    QWidget* panel = m_rootView;
    QWidget* dockView = m_dockView;
    // One animation moves both, so the dock (to x -58) and the panel (to x 127) stay in step.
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
    // The page is deleted later, so its delegate is cleared now to stop calls back into the root.
    if (auto* page = dynamic_cast<VEXOComicHomePageControl*>(comicHomePage))
        page->setDelegate(nullptr);
    removeFromSuperview(comicHomePage);
    touchOutFrame();
    // bookshelfUpdate recounts the shelf badge through this notification.
    platform::NotificationCenter::defaultCenter().postNotification(kBookshelfCountChange, this);
}

QWidget* VEXORootViewController::adjustLuminanceView() const
{
    return m_adjustLuminanceView;
}

void VEXORootViewController::dismissViewController(QWidget* screen, bool animated)
{
    Q_UNUSED(animated);
    // Only screens the root itself holds as children are removed; any other widget is ignored.
    if (!screen || screen->parentWidget() != this)
        return;
    screen->hide();
    screen->deleteLater();
    // The orientation observer then lays the root out again for the current orientation.
    platform::NotificationCenter::defaultCenter().postNotification(
        kChangeOrientation, this);
}

void VEXORootViewController::presentViewController(QWidget* screen, bool animated)
{
    Q_UNUSED(animated);
    if (!screen)
        return;
    screen->setParent(this);
    // The screen covers the whole root, and raising it places it above every sibling.
    screen->setGeometry(rect());
    screen->show();
    screen->raise();
}

// Welcome pager -------------------------------------------------------------

void VEXORootViewController::initWelcomeView()
{
    const int orientation = interfaceOrientation();
    // The pager spans the full screen and is raised over everything built so far.
    auto* welcome = new WelcomeViewController(toRect(fullScreen(orientation)), orientation, this);
    welcome->setDelegate(this);
    // welcomeView() and the destructor find the pager by this tag.
    platform::setTag(welcome, kWelcomeTag);
    welcome->show();
    welcome->raise();
}

void VEXORootViewController::showHomePage(WelcomeViewController* welcomeView)
{
    if (!welcomeView)
        return;
    // The delegate is cleared before removal, so the deleted pager cannot call back.
    welcomeView->setDelegate(nullptr);
    removeFromSuperview(welcomeView);
}
