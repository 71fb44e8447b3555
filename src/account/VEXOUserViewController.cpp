// The login screen: its views, the own-account sign-in, the answers and
// what follows a sign-in. QQ, Sina Weibo and the partner web login are in
// VEXOUserViewControllerOutside.cpp.

#include "account/VEXOUserViewController.h"

#include "account/VEXOForgetPasswordViewController.h"
#include "account/VEXOSignInAnswer.h"
#include "account/VEXOSignUpViewController.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOWeiboSignIn.h"
#include "common/VEXORootScreen.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "service/VEXOGetAuthenticateInkfoxUserService.h"
#include "service/VEXOOpenLoginService.h"
#include "service/VEXOTianluLoginService.h"
#include "state/VEXOAppGlobalData.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Horizontal placement uses this fixed width, not width(); kRowX = (539 - 300) / 2 = 119 centres
// the 300-point rows.
constexpr int kWidth = 539;
constexpr int kRowWidth = 300;
constexpr int kRowHeight = 40;
constexpr int kRowX = (kWidth - kRowWidth) / 2;

// Both input fields come from here: frameless and transparent over the row images, with input
// hints for email-style characters and no automatic capitals.
QLineEdit* makeField(QWidget* parent, const QString& placeholder)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #333333; }"));
    field->setFont(platform::Fonts::helvetica(17));
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    return field;
}

} // namespace

// The own-account and partner services live as long as the screen; the open-login service is made
// anew for each QQ attempt and may be null.
VEXOUserViewController::VEXOUserViewController()
    : m_authenticateService(std::make_unique<VEXOGetAuthenticateInkfoxUserService>())
    , m_tianluService(std::make_unique<VEXOTianluLoginService>())
{
    platform::setBackgroundColor(this, Qt::white);
}

VEXOUserViewController::~VEXOUserViewController()
{
    // No answer reaches a screen that has gone; a QQ or partner sign-in
    // still running ends without it.
    const bool waiting = m_authenticateService->isRunning() || m_tianluService->isRunning()
        || (m_openLoginService && m_openLoginService->isRunning());
    // waiting is read before these cancels. The shared overlay is closed only when one of this
    // screen's requests was still outstanding, because each of them was started with that overlay
    // shown.
    m_authenticateService->cancelRequest();
    m_tianluService->cancelRequest();
    if (m_openLoginService)
        m_openLoginService->cancelRequest();
    if (waiting)
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

// qqLoginButtonClick passes these names to the QQ client's authorize call.
QStringList VEXOUserViewController::qqPermissions()
{
    return { QStringLiteral("add_share"), QStringLiteral("get_user_info"), QStringLiteral("get_simple_userinfo"),
        QStringLiteral("get_vip_info"), QStringLiteral("get_vip_rich_info") };
}

void VEXOUserViewController::viewDidLoad()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground.png"));
    background->setGeometry(0, 0, kWidth, 622);
    auto* band = new platform::ImageView(this);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    band->setGeometry(0, 0, kWidth, 50);

    auto* logo = new platform::ImageView(this);
    logo->setImageNamed(QStringLiteral("userlogogreen.png"));
    // If the image does not load, a 200 by 60 fallback keeps everything placed below the logo in
    // position.
    const QSize logoSize = logo->image().isNull() ? QSize(200, 60) : logo->image().size();
    logo->setGeometry((kWidth - logoSize.width()) / 2, 80, logoSize.width(), logoSize.height());
    platform::setTag(logo, kLogoTag);

    // The two input rows, 30 points below the logo and 10 apart.
    const int firstRow = logo->geometry().bottom() + 1 + 30;
    // With the logo at y 80 and 60 high, geometry().bottom() is 139, so firstRow is 170 and the
    // rows sit at y 170 and 220.
    const QString captions[] = { QStringLiteral("账     号:"), QStringLiteral("密      码:") };
    for (int i = 0; i < 2; ++i) {
        const int y = firstRow + i * (kRowHeight + 10);
        auto* row = new platform::ImageView(this);
        row->setImageNamed(QStringLiteral("userinputbackground.png"));
        row->setGeometry(kRowX, y, kRowWidth, kRowHeight);
        auto* caption = new platform::Label(captions[i], this);
        caption->setFont(platform::Fonts::helveticaBold(18));
        caption->setTextColor(QColor(51, 51, 51));
        caption->setAlignment(Qt::AlignCenter);
        // The caption covers the first 100 points of the row. The field is placed at kRowX + 100
        // and is 190 wide, leaving 10 points at the right.
        caption->setGeometry(kRowX, y, 100, kRowHeight);
    }
    m_nameField = makeField(this, QStringLiteral("个性账号/邮箱/手机号"));
    m_nameField->setGeometry(kRowX + 100, firstRow, kRowWidth - 110, kRowHeight);
    m_passwordField = makeField(this, QStringLiteral("密码"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setGeometry(kRowX + 100, firstRow + kRowHeight + 10, kRowWidth - 110, kRowHeight);
    // "Next" moves on to the password; "Done" signs in.
    connect(m_nameField, &QLineEdit::returnPressed, m_passwordField, [this] { m_passwordField->setFocus(); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, &VEXOUserViewController::loginButtonClick);

    m_loginButton = new platform::ImageButton(this);
    m_loginButton->setBackgroundImageNamed(QStringLiteral("loginon.png"));
    m_loginButton->setBackgroundImageNamed(QStringLiteral("loginonpressed.png"), platform::ImageButton::State::Highlighted);
    m_loginButton->setTitle(QStringLiteral("登录"));
    m_loginButton->setTitleColor(Qt::white);
    m_loginButton->setFont(platform::Fonts::helveticaBold(18));
    m_loginButton->setFocusPolicy(Qt::NoFocus);
    // The button sits 50 points under the second row; with firstRow 170, that row ends at 260 and
    // loginTop is 310.
    const int loginTop = firstRow + 2 * kRowHeight + 10 + 50;
    m_loginButton->setGeometry(kRowX, loginTop, kRowWidth, 44);
    connect(m_loginButton, &QAbstractButton::clicked, this, &VEXOUserViewController::loginButtonClick);

    // When fromAppStore() returns 1, the QQ, Weibo and partner buttons and the QQ client are never
    // made. restoreQQSession, qqLoginButtonClick and the button getters then meet null.
    if (VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() != 1)
        buildOtherWaysIn(loginTop + 44);

    // "忘记密码?" at the top right, beside the title bar's buttons.
    m_forgetButton = new platform::ImageButton(this);
    m_forgetButton->setTitle(QStringLiteral("忘记密码?"));
    m_forgetButton->setTitleColor(Qt::white);
    m_forgetButton->setTitleColor(QColor(245, 245, 245), platform::ImageButton::State::Highlighted);
    m_forgetButton->setFont(platform::Fonts::helveticaBold(15));
    m_forgetButton->setFocusPolicy(Qt::NoFocus);
    // x = 539 - 64 - 90 = 385, so the 84-point button ends 70 points from the right edge.
    m_forgetButton->setGeometry(kWidth - 64 - 90, 7, 84, 31);
    platform::setTag(m_forgetButton, kForgetPasswordTag);
    connect(m_forgetButton, &QAbstractButton::clicked, this, &VEXOUserViewController::forgetPassword);

    m_topUser = new VEXOUserTopUser(QRect(0, 0, kWidth, 45), this);
    platform::setTag(m_topUser, kTopUserTag);
    // The title stays hidden: the logo says who we are.
    m_topUser->titleLabel()->setText(QStringLiteral("墨狐社用户登陆"));
    m_topUser->setDelegate(this);
    // The top bar is created later and covers y 0 to 45, which would stack it over this button and
    // take its clicks; raise puts the button back on top.
    m_forgetButton->raise();
}

void VEXOUserViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated);
    // This runs on every appearance, so a QQ session saved by an earlier sign-in reaches the
    // client and qqLoginButtonClick can skip authorisation.
    restoreQQSession();
}

void VEXOUserViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    // The fields are emptied on every appearance, also when coming back from a screen this one
    // pushed.
    m_nameField->clear();
    m_passwordField->clear();
}

void VEXOUserViewController::closeKeyboard()
{
    m_nameField->clearFocus();
    m_passwordField->clearFocus();
}

void VEXOUserViewController::mousePressEvent(QMouseEvent* event)
{
    // A touch outside the text fields puts the keyboard away.
    closeKeyboard();
    // The event still reaches the base class after the fields give up focus.
    platform::ViewController::mousePressEvent(event);
}

// Own account --------------------------------------------------------------------

bool VEXOUserViewController::checkSignInAccount()
{
    // The name is checked first, so an attempt with both fields empty shows only the account
    // alert.
    if (m_nameField->text().isEmpty()) {
        VEXOSignInAnswer::alert(QStringLiteral("请输入您的账号"));
        return false;
    }
    if (m_passwordField->text().isEmpty()) {
        VEXOSignInAnswer::alert(QStringLiteral("请输入您的密码"));
        return false;
    }
    return true;
}

void VEXOUserViewController::loginButtonClick()
{
    // Focus leaves the fields before validation, also when validation fails.
    closeKeyboard();
    if (!checkSignInAccount())
        return;
    // The overlay opened here is closed in requestDidFinishWithService, whatever the answer.
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("Inkfox登录中..."));
    // The field texts are sent as typed, with no trimming.
    m_authenticateService->setUserName(m_nameField->text());
    m_authenticateService->setPassword(m_passwordField->text());
    m_authenticateService->asynchronousRequestWithDelegate(this);
}

// Answers ------------------------------------------------------------------------

void VEXOUserViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    VEXOApplicationShell& shell = VEXOApplicationShell::shared();
    // The answer is matched to its service by pointer; an answer from no known service only closes
    // the overlay.
    if (service == m_authenticateService.get()) {
        // Every sign-in is announced, also one begun from the reader's
        // comment button: the home screen, an open comic page and the
        // reader's lists all follow the user. The comment button's mark has
        // served its turn.
        if (VEXOSignInAnswer::handle(error, m_authenticateService->result(), {})) {
            shell.setIsTucao(false);
            moveOnAfterSignIn();
        }
    } else if (service == m_tianluService.get()) {
        VEXOSignInAnswer::Options options;
        // Only the partner answer passes a non-default option to handle.
        options.userType = 3;
        if (VEXOSignInAnswer::handle(error, m_tianluService->result(), options))
            moveOnAfterSignIn();
    } else if (service == m_openLoginService.get()) {
        if (VEXOSignInAnswer::handle(error, m_openLoginService->result(), {}))
            moveOnAfterSignIn();
    }
    // The overlay closes after every answer, failed ones included, and after moveOnAfterSignIn has
    // run.
    shell.closeOrvoProgressHUD();
}

void VEXOUserViewController::moveOnAfterSignIn()
{
    // The jump type is checked first, so in that case neither the navigation stack nor the state
    // matters.
    if (VEXOAppGlobalData::shareAppGlobalData().user().userViewJumpType() == 1) {
        // Opened to sign in for an action elsewhere: back there.
        if (m_userRootView)
            m_userRootView->backRootView();
        return;
    }
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return;
    if (m_userloginControllerState != 1) {
        // Pushed by the user centre after a log-out: back to it, together
        // with whatever this screen pushed (the partner page).
        const QList<platform::ViewController*> stack = nav->viewControllers();
        // Example: with a stack of user centre, this screen and the partner page, index is 1 and
        // the pop returns to the user centre, removing both later screens. At index 0 or when
        // absent (-1), nothing moves.
        const qsizetype index = stack.indexOf(this);
        if (index > 0)
            nav->popToViewController(stack.at(index - 1), true);
        return;
    }
    // In state 1 a new user centre is pushed, in the same state and sharing this panel's root
    // view.
    auto* centre = new VEXOUserDetailViewController;
    centre->setSignInControllerState(1);
    centre->setUserRootView(m_userRootView);
    nav->pushViewController(centre, true);
}

// Title bar, registration, recovery -----------------------------------------------

void VEXOUserViewController::backLastpage()
{
    // m_userRootView is a QPointer, so a destroyed root view reads as null and the call is
    // skipped.
    if (m_userRootView)
        m_userRootView->backRootView();
}

void VEXOUserViewController::cancelExecute()
{
    platform::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // The registration screen reports back through this controller (backToRootView) and shares the
    // panel's root view; without a navigation controller nothing is pushed.
    auto* signUp = new VEXOSignUpViewController;
    signUp->setDelegate(this);
    signUp->setUserRootView(m_userRootView);
    nav->pushViewController(signUp, true);
}

void VEXOUserViewController::backToRootView()
{
    // Returning from registration closes the panel the same way as the close button.
    backLastpage();
}

void VEXOUserViewController::forgetPassword()
{
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    if (!root)
        return;
    // Recovery is presented from the root screen, not pushed onto this panel's navigation stack.
    root->presentViewController(new VEXOForgetPasswordViewController, true);
}
