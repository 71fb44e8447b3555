#include "account/VEXOUserRootView.h"

#include "account/VEXOPendingScreen.h"
#include "account/VEXOSignUpViewController.h"
#include "account/VEXOThrowOrGetTicketViewController.h"
#include "account/VEXOTlLoginViewController.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserTermsWebViewController.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOUserTopUser.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "state/VEXOAppGlobalData.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

VEXOUserRootView::VEXOUserRootView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    platform::ViewController* first = nullptr;
    if (user.userViewJumpIsTopupType() == 0) {
        // The older coin top-up screen, whose back button closes the panel.
        first = new VEXOPendingScreen(VEXOPendingScreen::Kind::CoinTopUp, this);
    } else if (user.isLogin()) {
        auto* centre = new VEXOUserDetailViewController;
        centre->setSignInControllerState(0);
        centre->setUserRootView(this);
        first = centre;
    } else {
        auto* login = new VEXOUserViewController;
        login->setUserloginControllerState(1);
        login->setUserRootView(this);
        first = login;
    }
    m_nav = new platform::NavigationController(first, this);
    m_nav->setGeometry(rect());
}

VEXOUserRootView::~VEXOUserRootView() = default;

VEXOUserRootView::Screen VEXOUserRootView::topScreen() const
{
    platform::ViewController* top = m_nav->topViewController();
    if (qobject_cast<VEXOUserViewController*>(top))
        return Screen::Login;
    if (qobject_cast<VEXOUserDetailViewController*>(top))
        return Screen::UserCentre;
    if (qobject_cast<VEXOSignUpViewController*>(top))
        return Screen::Registration;
    if (qobject_cast<VEXOTlLoginViewController*>(top))
        return Screen::PartnerLogin;
    if (qobject_cast<VEXOUserTermsWebViewController*>(top))
        return Screen::Terms;
    if (qobject_cast<VEXOThrowOrGetTicketViewController*>(top))
        return Screen::TicketRecords;
    if (auto* pending = qobject_cast<VEXOPendingScreen*>(top)) {
        switch (pending->kind()) {
        case VEXOPendingScreen::Kind::CoinTopUp: return Screen::CoinTopUp;
        case VEXOPendingScreen::Kind::VipPurchase: return Screen::VipPurchase;
        case VEXOPendingScreen::Kind::CoinPurchase: return Screen::CoinPurchase;
        case VEXOPendingScreen::Kind::TicketRecords: return Screen::TicketRecords;
        }
    }
    return Screen::Other;
}

void VEXOUserRootView::pushPayVC(int type)
{
    if (auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_nav->rootViewController()))
        centre->pushNewPayVC(type);
}

void VEXOUserRootView::backRootView()
{
    if (vexouserRootViewDelegate* d = m_delegate.get())
        d->cancleButton();
}

QAbstractButton* VEXOUserRootView::closeButton() const
{
    platform::ViewController* top = m_nav->topViewController();
    auto* bar = top ? top->findChild<VEXOUserTopUser*>() : nullptr;
    return bar ? bar->backButton() : nullptr;
}

void VEXOUserRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_nav->setGeometry(rect());
    // The screens are clipped to the rounded corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void VEXOUserRootView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Qt::white);
}
