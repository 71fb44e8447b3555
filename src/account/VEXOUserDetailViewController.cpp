#include "account/VEXOUserDetailViewController.h"

#include "account/VEXONewPayViewController.h"
#include "account/VEXOThrowOrGetTicketViewController.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"

#include <iterator>

namespace {

const QColor kTextColour(33, 33, 33);
// The nickname and account lines: beside the face, up to the right margin
// of the centre's 539-point width.
constexpr int kNameX = 80;
constexpr int kNameRightMargin = 20;
constexpr int kCentreWidth = 539;

// A row of the centre: the name on the left, the value on the right.
class UserDetailCell : public platform::TableViewCell {
public:
    UserDetailCell()
        : platform::TableViewCell(QStringLiteral("UserDetailCell"))
    {
        setSelectionStyle(SelectionStyle::Gray);
        setBackgroundColor(Qt::white);
        nameLabel = new platform::Label(contentView());
        nameLabel->setFont(platform::Fonts::helvetica(15));
        nameLabel->setTextColor(Qt::black);
        nameLabel->setGeometry(10, 0, 100, 40);
        valueLabel = new platform::Label(contentView());
        valueLabel->setFont(platform::Fonts::helvetica(15));
        valueLabel->setTextColor(QColor(148, 148, 148));
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueLabel->setGeometry(140, 0, 359, 40);
    }
    platform::Label* nameLabel = nullptr;
    platform::Label* valueLabel = nullptr;
};

const char* const kMembershipLines[] = {
    "成为VIP会员将获得以下特权:",
    "1、优先阅读最新更新的漫画,不用苦等七天哦！",
    "2、月票到手，投给你所喜爱的作者！",
    "3、付费章节8折/8.5折,尊享VIP书架！",
    "充值墨狐币:",
    "1、阅读付费漫画。",
    "2、购买墨狐币VIP会员!",
};
constexpr int kMembershipLineCount = int(std::size(kMembershipLines));

} // namespace

VEXOUserDetailViewController::VEXOUserDetailViewController()
{
    m_cellNameArray.reserve(3);
    m_cellDataArray.reserve(3);
}

VEXOUserDetailViewController::~VEXOUserDetailViewController() = default;

bool VEXOUserDetailViewController::purchasesOn()
{
    return VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() != 1;
}

QString VEXOUserDetailViewController::badgeImageName(const QString& vipUser, int level)
{
    if (vipUser == QLatin1String("0"))
        return {};
    const int shown = (level >= 1 && level <= 5) ? level : 6;
    const QString prefix = vipUser == QLatin1String("1") ? QStringLiteral("vip") : QStringLiteral("grayvip");
    return QStringLiteral("%1%2.png").arg(prefix).arg(shown);
}

void VEXOUserDetailViewController::viewDidLoad()
{
    // A purchase confirmed while the centre is on show (the buyer came back
    // here before the browser handed the payment back) shows at once. A
    // sign-out goes back to a login screen from whichever centre is on show
    // when it holds: the panel may have been closed and opened again while
    // it was being stored, and no centre may go on showing a reader the
    // next start will not know.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) {
            if (VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
                // Signed in again (on the login screen it went back to):
                // the next sign-out moves it again.
                m_leftSignedOut = false;
                if (m_table) {
                    viewWillAppear(false);
                    showUser();
                }
                return;
            }
            if (!m_leftSignedOut && navigationController()) {
                m_leftSignedOut = true;
                backToLogin();
            }
        });
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground.png"));
    background->setGeometry(0, 0, 539, 622);
    background->lower();
    auto* strip = new platform::ImageView(background);
    strip->setImageNamed(QStringLiteral("userupbackground.png"));
    strip->setGeometry(0, 0, 539, 50);

    initTopView();

    m_face = new platform::RemoteImageView(this);
    platform::setTag(m_face, kFaceTag);
    m_face->setGeometry(20, 70, 50, 50);
    m_face->setImageNamed(QStringLiteral("userface.png"));

    auto makeLine = [this](int tag) {
        auto* label = new platform::Label(this);
        label->setFont(platform::Fonts::helvetica(17));
        label->setTextColor(kTextColour);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        platform::setTag(label, tag);
        return label;
    };
    m_nickName = makeLine(kNickNameTag);
    m_account = makeLine(kAccountTag);
    m_badge = new platform::ImageView(this);
    platform::setTag(m_badge, kBadgeTag);
    m_badge->hide();

    m_table = new platform::TableView(this);
    m_table->setGeometry(0, 150, 539, 160);
    m_table->setScrollEnabled(false);
    m_table->setSectionHeaderHeight(20);
    m_table->setRowHeight(40);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    if (purchasesOn()) {
        m_vipButton = new platform::ImageButton(this);
        m_vipButton->setGeometry(QRectF(86.5, 310, 133, 35).toRect());
        m_vipButton->setTitle(QStringLiteral("马上成为VIP"));
        m_vipButton->setFont(platform::Fonts::helvetica(13));
        m_vipButton->setBackgroundImageNamed(QStringLiteral("vippayment"));
        m_vipButton->setBackgroundImageNamed(QStringLiteral("vippayment_pressed"),
            platform::ImageButton::State::Highlighted);
        connect(m_vipButton, &QAbstractButton::clicked, this, &VEXOUserDetailViewController::vipBtnClick);

        m_coinButton = new platform::ImageButton(this);
        m_coinButton->setGeometry(QRectF(319.5, 310, 133, 35).toRect());
        m_coinButton->setTitle(QStringLiteral("充值墨狐币"));
        m_coinButton->setTitleColor(Qt::white);
        m_coinButton->setFont(platform::Fonts::helvetica(13));
        m_coinButton->setBackgroundImageNamed(QStringLiteral("mohubipayment"));
        m_coinButton->setBackgroundImageNamed(QStringLiteral("mohubipayment_pressed"),
            platform::ImageButton::State::Highlighted);
        connect(m_coinButton, &QAbstractButton::clicked, this, &VEXOUserDetailViewController::mohubiPayBtnClick);
    }
}

void VEXOUserDetailViewController::initTopView()
{
    if (platform::viewWithTag(this, kTopUserTag))
        return;
    m_topUser = new VEXOUserTopUser(QRect(0, 0, 539, 45), this);
    platform::setTag(m_topUser, kTopUserTag);
    m_topUser->titleLabel()->setText(QStringLiteral("用户个人中心"));
    m_topUser->titleLabel()->show();
    m_topUser->cancelButton()->setTitle(QStringLiteral("注销"));
    m_topUser->setDelegate(this);
}

void VEXOUserDetailViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    m_cellNameArray = { QStringLiteral("我的月票"), QStringLiteral("我的等级"), QStringLiteral("墨狐币数量") };
    m_cellDataArray = { VEXOCountText::accountCount(user.ticket()), VEXOCountText::accountCount(user.level()),
        VEXOCountText::accountCount(user.userCoin()) };
    m_table->reloadData();
}

void VEXOUserDetailViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    initPuTongHuiYuan();
    showUser();
}

void VEXOUserDetailViewController::initPuTongHuiYuan()
{
    bool missing = false;
    for (int i = 0; i < kMembershipLineCount; ++i)
        missing = missing || !platform::viewWithTag(this, kFirstMembershipTag + i);
    if (missing) {
        int y = 400;
        for (int i = 0; i < kMembershipLineCount; ++i) {
            const bool heading = i == 0 || i == 4;
            platform::Label* line = heading ? VEXOGetLabel::getNomalLabel_16() : VEXOGetLabel::getNomalLabel_14();
            line->setParent(this);
            line->setText(QString::fromUtf8(kMembershipLines[i]));
            line->setTextColor(heading ? kTextColour : QColor(102, 102, 102));
            if (i == 4)
                y += 10;
            line->setGeometry(20, y, width() - 25, 20);
            platform::setTag(line, kFirstMembershipTag + i);
            y += 20;
        }
    }
    const bool on = purchasesOn();
    for (int i = 0; i < kMembershipLineCount; ++i) {
        if (QWidget* line = platform::viewWithTag(this, kFirstMembershipTag + i))
            line->setVisible(on);
    }
}

void VEXOUserDetailViewController::showUser()
{
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    m_face->setGeometry(20, 70, 50, 50);
    m_face->setImageUrl(user.faceImage(), QStringLiteral("userface.png"));

    const QString badge = badgeImageName(user.vipUser(), user.level());
    const QString nickText = badge.isEmpty() ? QStringLiteral("昵称: %1 [普通会员]").arg(user.nickName())
                                             : QStringLiteral("昵称: %1").arg(user.nickName());
    const QFont font = platform::Fonts::helvetica(17);
    // The names take the row up to its right margin (the nickname up to the
    // badge after it): cut at a fixed 300 points a long name stopped half
    // way along an empty row.
    const int row = kCentreWidth - kNameX - kNameRightMargin;
    // The badge is as high as one line of the name (measured unwrapped).
    const qreal lineHeight
        = VEXOUtility::heightForText(nickText, font, platform::LineBreakMode::TruncateTail, 100000).height();
    const int badgeWidth = badge.isEmpty() ? 0 : qRound(lineHeight / 15 * 36 * 0.65);
    const QSizeF nickSize
        = VEXOUtility::heightForText(nickText, font, platform::LineBreakMode::TruncateTail, row - badgeWidth);
    m_nickName->setGeometry(kNameX, 70, int(nickSize.width()), 25);
    m_nickName->setText(nickText);

    const QString accountText = QStringLiteral("账号: %1").arg(user.userName());
    const QSizeF accountSize = VEXOUtility::heightForText(accountText, font, platform::LineBreakMode::TruncateTail, row);
    m_account->setGeometry(m_nickName->x(), m_nickName->y() + m_nickName->height(), int(accountSize.width()), 25);
    m_account->setText(accountText);

    // A QQ sign-in has no site account name: the nickname is centred beside
    // the face instead.
    if (user.siteName() == QLatin1String("qq")) {
        m_account->hide();
        m_nickName->move(m_nickName->x(), 70 + 12);
    } else {
        m_account->show();
    }

    m_badge->setVisible(!badge.isEmpty());
    if (!badge.isEmpty()) {
        const qreal t = lineHeight;
        m_badge->setImageNamed(badge);
        m_badge->setGeometry(m_nickName->x() + m_nickName->width(), m_nickName->y() + 7, qRound(t / 15 * 36 * 0.65),
            qRound(t * 0.65));
    }
}

void VEXOUserDetailViewController::pushNewPayVC(int kind)
{
    platform::NavigationController* nav = navigationController();
    if (!nav || (kind != 1 && kind != 2))
        return;
    nav->pushViewController(new VEXONewPayViewController(kind, m_userRootView), false);
}

void VEXOUserDetailViewController::vipBtnClick()
{
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new VEXONewPayViewController(1), true);
}

void VEXOUserDetailViewController::mohubiPayBtnClick()
{
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new VEXONewPayViewController(2), true);
}

void VEXOUserDetailViewController::backLastpage()
{
    if (platform::NavigationController* nav = navigationController())
        nav->popToRootViewControllerAnimated(false);
    if (m_userRootView)
        m_userRootView->backRootView();
}

void VEXOUserDetailViewController::cancelExecute()
{
    if (VEXOAppGlobalData::shareAppGlobalData().isSigningOut())
        return; // the sign-out confirmed before is being stored
    auto* alert = new platform::AlertView(QStringLiteral("温馨提醒"), QStringLiteral("您真的要注销么，真的么？雅蠛蝶"), this,
        QString(), { QStringLiteral("确定"), QStringLiteral("取消") });
    alert->show();
}

void VEXOUserDetailViewController::alertView(platform::AlertView* alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex == 0)
        logOut();
}

void VEXOUserDetailViewController::logOut()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (!global.user().isLogin()) {
        leaveSignedOut();
        return;
    }
    if (global.isSigningOut())
        return;
    // The one sign-out of the app. It is stored off the main thread, and
    // the screens move on its answer: a sign-out that could not be stored
    // would sign the user in again at the next start, so the user then
    // stays signed in and is told. The answer is told also when the panel
    // was closed meanwhile.
    global.signOutLater(nullptr, [](bool signedOut) {
        if (!signedOut) {
            VEXOUtility::requestAtlerMessage(QStringLiteral("退出登录失败，请稍后再试"), QStringLiteral("提示"), nullptr);
            return;
        }
        leaveSignedOut();
    });
}

void VEXOUserDetailViewController::leaveSignedOut()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().setUserViewJumpType(0);
    global.saveUserLater();
    // The centres on show go back to a login screen as they hear it.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
}

void VEXOUserDetailViewController::backToLogin()
{
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (m_signInControllerState == 1 || m_signInControllerState == 2) {
        // Back to the login screen that led here, whatever lies between (the
        // partner page, the registration screen).
        const QList<platform::ViewController*> stack = nav->viewControllers();
        for (qsizetype i = stack.indexOf(this) - 1; i >= 0; --i) {
            if (qobject_cast<VEXOUserViewController*>(stack.at(i))) {
                nav->popToViewController(stack.at(i), true);
                return;
            }
        }
    }
    // What was opened from here meanwhile (a purchase screen) was the
    // reader's who left: it goes, and the login screen's way back is to
    // this screen.
    if (nav->topViewController() != this)
        nav->popToViewController(this, false);
    auto* login = new VEXOUserViewController;
    login->setUserRootView(m_userRootView);
    login->setUserloginControllerState(0);
    nav->pushViewController(login, true);
}

int VEXOUserDetailViewController::numberOfRowsInSection(platform::TableView*, int)
{
    return int(m_cellNameArray.size());
}

platform::TableViewCell* VEXOUserDetailViewController::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    auto* cell = static_cast<UserDetailCell*>(tableView->dequeueReusableCell(QStringLiteral("UserDetailCell")));
    if (!cell)
        cell = new UserDetailCell;
    cell->nameLabel->setText(m_cellNameArray.value(indexPath.row));
    cell->valueLabel->setText(m_cellDataArray.value(indexPath.row));
    const bool arrow = purchasesOn() && indexPath.row < 2;
    cell->setAccessoryType(arrow ? platform::TableViewCell::AccessoryType::DisclosureIndicator
                                 : platform::TableViewCell::AccessoryType::None);
    return cell;
}

qreal VEXOUserDetailViewController::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return 40;
}

void VEXOUserDetailViewController::didSelectRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (!purchasesOn() || indexPath.row != 0)
        return;
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new VEXOThrowOrGetTicketViewController, true);
}
