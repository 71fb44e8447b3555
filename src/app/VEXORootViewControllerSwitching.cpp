// The root screen's dock: switching its main screens and opening its panels.

#include "app/VEXORootViewController.h"

#include "state/VEXOAppGlobalData.h"
#include "app/VEXORootLayout.h"
#include "platform/Animation.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QPointer>
#include <QTimer>

using namespace VEXORootLayout;

// Switching --------------------------------------------------------------

void VEXORootViewController::switchView(QAbstractButton* button)
{
    // Tag 109 first stores the user-view jump values and queues their save. Every tag except 108
    // and 110 closes an open comic detail or download detail page, and btnSwitchView does the
    // rest.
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
    // Tags 100 to 107 choose main screens; the other tags open panels.
    if (tag >= 100 && tag <= 107) {
        chooseMainScreen(tag);
        return;
    }
    switch (tag) {
    case 108: {
        // A fresh settings panel replaces any earlier one, starts at the closed frame and slides
        // open over 0.5 s. m_switchViewType 1 tells hiddenMengBan which panel to close.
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
        // The theme strip is made once and then reused. It slides in over 0.35 s above a mask that
        // is transparent in colour and at 5% alpha. m_switchViewType 2 is what lets
        // hiddenMengBanSkin act.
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
        // Raised after the mask so that the strip sits above it.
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

// Shows the mask and fades it from its current alpha to 0.6. The mask is raised at once, so only
// widgets made or raised after this call sit above it.
void VEXORootViewController::showMask(double seconds, bool linear)
{
    m_mengbanView->show();
    QWidget* mask = m_mengbanView;
    platform::animate(this, seconds, linear ? platform::Curve::Linear : platform::Curve::EaseInOut,
        [mask](platform::Animator& a) { a.alpha(mask, 0.6); });
    m_mengbanView->raise();
}

// Replaces any earlier user panel with a new one and records which panel, if any, it opens over.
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
        // For the widgets here, children() follows the stacking order, so this scan finds the
        // first visible child above the mask that is not a progress overlay. hiddenMengBan later
        // puts the mask back under that child with the alpha saved here.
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
    // Raised last because showMask raised the mask over the panel just made.
    m_userRootView->raise();
}

// Tags 101 to 104 share the one sort screen. Any other tag, or a screen not yet made, gives null.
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

// m_buttonCount holds tag + 1 (106 for tag 105), so choosing the screen already on show returns at
// once. Otherwise every screen that has been made is hidden, and the chosen one is made on first
// use and then shown.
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
        // Tags 101 to 104 all land here.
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
        // Each sort tag picks a value from this table at index tag - 101: tag 103 gives index 2
        // and type 4. The value is passed to setComicType as it is.
        static const int kTypes[] = { 1, 2, 4, 8 };
        const int type = kTypes[tag - 101];
        // "加载中..." over the list, without dimming, until its request goes out.
        QPointer<platform::ProgressHUD> overlay = platform::ProgressHUD::showHUDAddedTo(m_sortView, true);
        overlay->setMode(platform::ProgressHUD::Mode::Indeterminate);
        overlay->setLabelText(QStringLiteral("加载中..."));
        overlay->setDimBackground(false);
        QPointer<VEXOSortView> list = m_sortView;
        // The request waits 500 ms with the overlay on show. Both are held as QPointer, so a
        // screen or overlay deleted by then is skipped.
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
        // The search screen requests again on every choice, whether it was just made or not.
        m_searchView->begainRequestData();
        break;
    default:
        break;
    }

    // Laid out after showing, so a screen made earlier, possibly in another orientation, takes
    // m_viewFrame and the current orientation.
    layoutMainScreen(tag, interfaceOrientation());
    screen->raise();
}

// Places the screen for a tag into m_viewFrame and lets it lay out its contents for the
// orientation. A tag with no made screen does nothing.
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
