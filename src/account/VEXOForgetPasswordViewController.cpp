/*
 * Shows the password-recovery web page under a title bar and keeps the screen matched to its
 * parent. When the screen gets a parent, event() moves an event filter onto it. The filter copies
 * each parent resize into this widget's geometry, which runs resizeEvent and so layoutForSize.
 * That method stacks the header, the bar and the web view, and posts a notification when the
 * orientation flips. The web view's delegate callbacks raise a progress HUD while a page loads and
 * take it down when loading ends or fails, showing a short error text on failure.
 */
#include "account/VEXOForgetPasswordViewController.h"

#include "account/VEXOAccountAddresses.h"
#include "common/VEXORootScreen.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <QEvent>

namespace {

// The status bar lies inside the view: everything starts below it.
constexpr int kTop = 20;
constexpr int kBarHeight = 50;

} // namespace

VEXOForgetPasswordViewController::VEXOForgetPasswordViewController()
{
    platform::setBackgroundColor(this, QColor(245, 245, 245));
    auto* header = new platform::ImageView(this);
    header->setImageNamed(QStringLiteral("comicFirstUpBackGround"));
    platform::setTag(header, kHeaderTag);
    m_header = header;

    m_topUser = new VEXOUserTopUser(QRect(0, kTop, 768, kBarHeight), this);
    platform::setTag(m_topUser, kTopUserTag);
    m_topUser->setDelegate(this);
    m_topUser->backButton()->setTitle(QStringLiteral("返回"));
    m_topUser->backButton()->setTitleColor(Qt::white);
    m_topUser->titleLabel()->setText(QStringLiteral("找回密码"));
    m_topUser->titleLabel()->show();
    m_topUser->cancelButton()->hide();

    m_webView = new platform::WebView(this);
    platform::setTag(m_webView, kWebViewTag);
    m_webView->setScalesPageToFit(true);
    m_webView->setDelegate(this);
    m_webView->loadRequest(VEXOAccountAddresses::passwordRecoveryPage());
}

VEXOForgetPasswordViewController::~VEXOForgetPasswordViewController()
{
    // The web view is a child and is deleted only later, by the QWidget base destructor. Clearing
    // the delegate first means no load callback reaches this half-destroyed object in that
    // interval.
    m_webView->setDelegate(nullptr);
}

bool VEXOForgetPasswordViewController::event(QEvent* event)
{
    // Presented over the root screen: it keeps the root's size through its
    // turns.
    if (event->type() == QEvent::ParentChange) {
        // The filter moves with the parent, so resizes of a former parent no longer reach this
        // screen. A null parent leaves nothing watched.
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parentWidget();
        if (m_watchedParent)
            m_watchedParent->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool VEXOForgetPasswordViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        setGeometry(m_watchedParent->rect());
    return QWidget::eventFilter(watched, event);
}

void VEXOForgetPasswordViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutForSize();
}

void VEXOForgetPasswordViewController::layoutForSize()
{
    // For example, 1024 by 768 gives 3 (landscape) and 768 by 1024 gives 1 (portrait). A square
    // size counts as portrait.
    const int orientation = width() > height() ? 3 : 1;
    const QRect bar(0, kTop, width(), kBarHeight);
    m_header->setGeometry(bar);
    m_topUser->setGeometry(bar);
    m_topUser->userTopRefreshFrame();
    // bar.bottom() is 20 + 50 - 1 = 69, so the web view starts at y 70 and takes the rest. On a
    // 768-high screen its height is 768 - 70 = 698.
    m_webView->setGeometry(0, bar.bottom() + 1, width(), height() - bar.bottom() - 1);
    // The first layout only records the orientation, because m_orientation is still 0. Later
    // layouts post the notification only when the orientation actually changes, not on every
    // resize.
    const bool turned = m_orientation != 0 && m_orientation != orientation;
    m_orientation = orientation;
    if (turned)
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ChangeApplicationToOrientaionNotification"));
}

void VEXOForgetPasswordViewController::backLastpage()
{
    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        root->dismissViewController(this, true);
}

void VEXOForgetPasswordViewController::webViewDidStartLoad(platform::WebView* webView)
{
    platform::ProgressHUD::showHUDAddedTo(webView, true);
}

void VEXOForgetPasswordViewController::webViewDidFinishLoad(platform::WebView* webView)
{
    // The loop keeps hiding while the call reports a HUD removed. Each start of a load adds one
    // HUD, so a page that starts more than once before it finishes leaves none behind.
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
}

void VEXOForgetPasswordViewController::didFailLoadWithError(platform::WebView* webView, const QString& error)
{
    Q_UNUSED(error);
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
    platform::ProgressHUD::showText(webView, QStringLiteral("请求服务器失败，网络信号不是太好哟~"), 2);
}
