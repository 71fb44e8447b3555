#include "account/VEXOUserRootView.h"

#include "state/VEXOAppGlobalData.h"

#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QString titleOf(VEXOUserRootView::Screen screen)
{
    using S = VEXOUserRootView::Screen;
    switch (screen) {
    case S::CoinTopUp: return QStringLiteral("漫币充值");
    case S::VipTopUp: return QStringLiteral("VIP充值");
    case S::UserCentre: return QStringLiteral("用户中心");
    case S::Login: return QStringLiteral("登录");
    case S::VipPurchase: return QStringLiteral("开通VIP会员");
    case S::CoinPurchase: return QStringLiteral("购买漫币");
    }
    return {};
}

} // namespace

VEXOUserRootView::VEXOUserRootView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);

    m_titleLabel = VEXOGetLabel::getNomalLabel_18();
    m_titleLabel->setParent(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(64, 0, width() - 128, 50);

    m_closeButton = new platform::ImageButton(this);
    m_closeButton->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    m_closeButton->setBackgroundImageNamed(
        QStringLiteral("sendbackgroundpressed.png"), platform::ImageButton::State::Highlighted);
    m_closeButton->setTitle(QStringLiteral("关闭"));
    m_closeButton->setTitleColor(Qt::white);
    m_closeButton->setFont(platform::Fonts::helveticaBold(15));
    m_closeButton->setGeometry(10, (50 - 31) / 2, 54, 31);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->cancleButton();
    });

    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    switch (user.userViewJumpIsTopupType()) {
    case 0: showScreen(Screen::CoinTopUp); break;
    case 1: showScreen(Screen::VipTopUp); break;
    default: showScreen(user.isLogin() ? Screen::UserCentre : Screen::Login); break;
    }
}

void VEXOUserRootView::pushPayVC(int kind)
{
    if (m_top != Screen::UserCentre)
        return;
    if (kind == 1)
        showScreen(Screen::VipPurchase);
    else if (kind == 2)
        showScreen(Screen::CoinPurchase);
}

void VEXOUserRootView::showScreen(Screen screen)
{
    m_top = screen;
    m_titleLabel->setText(titleOf(screen));
}

void VEXOUserRootView::paintEvent(QPaintEvent*)
{
    // White, corner radius 10, clipped.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, Qt::white);
}
