#include "account/VEXOUserRootView.h"

#include "account/VEXOFoxMenoyTopUpViewController.h"
#include "account/VEXONewPayViewController.h"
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
        // A guest who orders there is sent to the login screen first.
        auto* topUp = new VEXOFoxMenoyTopUpViewController;
        topUp->setViewSourceType(2);
        topUp->setUserRootView(this);
        first = topUp;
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

    // A clear cover over the screens, which draws nothing and takes no
    // touches. A screen that paints its own opaque background would else be
    // slid (and a list in it scrolled) by shifting the pixels already on
    // screen within a plain rectangle that knows nothing of the rounded
    // outline: the pixels of the corners, which show what lies behind the
    // panel, travel with the screen into the title bar and the screen's
    // own land in the corners, and nothing draws them again. Under a cover
    // the toolkit draws the moved screen afresh, clipped to the outline.
    m_cornerGuard = new QWidget(this);
    m_cornerGuard->setObjectName(QStringLiteral("cornerGuard"));
    m_cornerGuard->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cornerGuard->setAttribute(Qt::WA_NoSystemBackground);
    m_cornerGuard->setFocusPolicy(Qt::NoFocus);
    m_cornerGuard->setGeometry(rect());
    m_cornerGuard->raise();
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
    if (qobject_cast<VEXOFoxMenoyTopUpViewController*>(top))
        return Screen::CoinTopUp;
    if (auto* purchase = qobject_cast<VEXONewPayViewController*>(top))
        return purchase->buyType() == 1 ? Screen::VipPurchase : Screen::CoinPurchase;
    return Screen::Other;
}

void VEXOUserRootView::pushPayVC(int type)
{
    if (type != 1 && type != 2)
        return;
    // A guest has the login screen first: an order needs a signed-in user.
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin())
        return;
    if (auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_nav->rootViewController())) {
        centre->pushNewPayVC(type);
        return;
    }
    // Whatever else the first screen is (the older top-up for a stored
    // top-up type 0), the purchase screen goes on top of it.
    m_nav->pushViewController(new VEXONewPayViewController(type, this), false);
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
    m_cornerGuard->setGeometry(rect());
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
