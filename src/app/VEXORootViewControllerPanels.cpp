// The root screen's panels going away (the user and settings panels, the
// theme strip and the mask under them) and the sign-out question.

#include "app/VEXORootViewController.h"

#include "state/VEXOAppGlobalData.h"
#include "app/VEXORootLayout.h"
#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QPointer>

using namespace VEXORootLayout;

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
