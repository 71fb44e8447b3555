/*
 * Shows the registration form and switches it between account mode and phone mode, depending on
 * whether the name field holds a phone number when editing ends. In phone mode the first password
 * field takes a numeric verification code fetched by the code button, which then counts down once
 * a second before it can be used again. Registration checks the fields locally, sends them through
 * one service and hands the answer to VEXOSignInAnswer::handle; on success the user detail screen
 * is pushed. Both request services report to requestDidFinishWithService, which tells them apart
 * by pointer.
 */
#include "account/VEXOSignUpViewController.h"

#include "account/VEXOSignInAnswer.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserTermsWebViewController.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewStyle.h"
#include "service/VEXOCreateMoHuSheUserService.h"
#include "service/VEXOGetPhoneVerifyCodeService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// All fields, hints and the register button share this left edge and width; text sits 10 points
// inside the input background.
constexpr int kRowX = 119;
constexpr int kRowWidth = 300;
constexpr int kFieldInset = 10;
constexpr int kCodeButtonWidth = 120;

// Letters and digits only, as the messages promise.
bool lettersAndDigits(const QString& text)
{
    // Anchored at both ends, so one other character anywhere fails the whole text; length is
    // checked separately by lengthWithin.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9]*$"));
    return rule.match(text).hasMatch();
}

bool lengthWithin(const QString& text, int low, int high)
{
    // Both bounds are inclusive and QString::size counts UTF-16 code units: "abcdef" passes 6 to
    // 16, and a 17-character text fails.
    return text.size() >= low && text.size() <= high;
}

QLineEdit* makeField(QWidget* parent, int y, const QString& placeholder)
{
    // The background picture and the line edit are siblings over the same rectangle; the edit is
    // created second, so it stacks above.
    auto* row = new platform::ImageView(parent);
    row->setImageNamed(QStringLiteral("userinputbackground.png"));
    row->setGeometry(kRowX, y, kRowWidth, 40);
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #333333; }"));
    field->setFont(platform::Fonts::helvetica(17));
    // Worked example: the edit spans x 129 to 409 (119 + 10, width 300 - 20 = 280) inside the
    // 300-point background.
    field->setGeometry(kRowX + kFieldInset, y, kRowWidth - 2 * kFieldInset, 40);
    return field;
}

platform::Label* makeHint(QWidget* parent, int y, const QString& text)
{
    auto* hint = new platform::Label(text, parent);
    hint->setFont(platform::Fonts::helvetica(13));
    hint->setTextColor(QColor(148, 148, 148));
    hint->setGeometry(kRowX + kFieldInset, y, kRowWidth - kFieldInset, 20);
    return hint;
}

platform::ImageButton* makeBarButton(QWidget* parent, const QString& title, int x)
{
    auto* button = new platform::ImageButton(parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setFont(platform::Fonts::helveticaBold(15));
    button->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    button->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed.png"), platform::ImageButton::State::Highlighted);
    button->setFocusPolicy(Qt::NoFocus);
    // Bar buttons are 54 wide at y 7. The close button at 539 - 64 = 475 ends at 529, leaving 10
    // points on the right, the same as the back button's left margin.
    button->setGeometry(x, 7, 54, 31);
    return button;
}

} // namespace

VEXOSignUpViewController::VEXOSignUpViewController()
{
    // The timer repeats until turnVerifyCodeButtonToNormal stops it, giving one countdown tick per
    // second.
    m_countDownTimer.setInterval(1000);
    connect(&m_countDownTimer, &QTimer::timeout, this, &VEXOSignUpViewController::countdownToWaitGetCodeAgain);
}

VEXOSignUpViewController::~VEXOSignUpViewController()
{
    m_countDownTimer.stop();
    // Read before the cancels, which may end the running state. The HUD opened by
    // registerButtonAction is closed only if a registration was still in flight.
    const bool registering = m_userRegisterService && m_userRegisterService->isRunning();
    if (m_verifyCodeService)
        m_verifyCodeService->cancelRequest();
    if (m_userRegisterService)
        m_userRegisterService->cancelRequest();
    if (registering)
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

void VEXOSignUpViewController::viewDidLoad()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground.png"));
    background->setGeometry(0, 0, 539, 622);
    auto* band = new platform::ImageView(this);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    band->setGeometry(0, 0, 539, 50);
    auto* title = VEXOGetLabel::getNomalLabel_18();
    title->setParent(this);
    title->setText(QStringLiteral("注册墨狐社账号"));
    title->setTextColor(Qt::white);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(74, 0, 391, 45);
    m_backButton = makeBarButton(this, QStringLiteral("返回"), 10);
    connect(m_backButton, &QAbstractButton::clicked, this, &VEXOSignUpViewController::backButtonAction);
    m_closeButton = makeBarButton(this, QStringLiteral("关闭"), 539 - 64);
    connect(m_closeButton, &QAbstractButton::clicked, this, &VEXOSignUpViewController::closeButtonAction);

    m_userNameTextField = makeField(this, 80, QStringLiteral("账号/邮箱/手机号"));
    m_userNameAlertLabel = makeHint(this, 122, QStringLiteral("6-26位字母或数字，或邮箱、手机号"));
    m_userPasswordTextField = makeField(this, 150, QStringLiteral("请输入密码"));
    m_userPasswordAlertLabel = makeHint(this, 192, QStringLiteral("6-16位字母或数字，不能为纯数字"));
    m_userPasswordComfirmTextField = makeField(this, 220, QStringLiteral("再次输入密码"));

    m_getVerifyCodeButton = new platform::ImageButton(this);
    m_getVerifyCodeButton->setTitle(QStringLiteral("获取验证码"));
    m_getVerifyCodeButton->setTitleColor(Qt::white);
    m_getVerifyCodeButton->setTitleColor(QColor(230, 230, 230), platform::ImageButton::State::Disabled);
    m_getVerifyCodeButton->setFont(platform::Fonts::helveticaBold(13));
    m_getVerifyCodeButton->setBackgroundImageNamed(QStringLiteral("loginon.png"));
    m_getVerifyCodeButton->setBackgroundImageNamed(QStringLiteral("loginonpressed.png"),
        platform::ImageButton::State::Highlighted);
    m_getVerifyCodeButton->setFocusPolicy(Qt::NoFocus);
    // Worked example: x = 119 + 300 - 120 - 5 = 294 and y 155, so the 30-point button sits 5
    // points inside the 40-point password row at the right. It stays hidden until phone mode.
    m_getVerifyCodeButton->setGeometry(kRowX + kRowWidth - kCodeButtonWidth - 5, 155, kCodeButtonWidth, 30);
    m_getVerifyCodeButton->hide();
    connect(m_getVerifyCodeButton, &QAbstractButton::clicked, this, &VEXOSignUpViewController::getVerifyCodeButtonAction);

    m_agreeTermsButton = new QCheckBox(QStringLiteral("我已阅读并同意"), this);
    m_agreeTermsButton->setFont(platform::Fonts::helvetica(14));
    m_agreeTermsButton->setFocusPolicy(Qt::NoFocus);
    m_agreeTermsButton->setGeometry(kRowX, 275, 150, 30);
    auto* terms = new QPushButton(QStringLiteral("《墨狐社用户协议》"), this);
    terms->setFlat(true);
    terms->setFocusPolicy(Qt::NoFocus);
    terms->setFont(platform::Fonts::helvetica(14));
    terms->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #5a8c00; "
                                        "text-align: left; } QPushButton:pressed { color: #2d4600; }"));
    terms->setGeometry(kRowX + 150, 275, 150, 30);
    connect(terms, &QAbstractButton::clicked, this, &VEXOSignUpViewController::userTermsButtonAction);
    m_userTermsButton = terms;

    m_registerButton = new platform::ImageButton(this);
    m_registerButton->setTitle(QStringLiteral("注册"));
    m_registerButton->setTitleColor(Qt::white);
    m_registerButton->setFont(platform::Fonts::helveticaBold(18));
    m_registerButton->setBackgroundImageNamed(QStringLiteral("loginon.png"));
    m_registerButton->setBackgroundImageNamed(QStringLiteral("loginonpressed.png"),
        platform::ImageButton::State::Highlighted);
    // Taps on the buttons leave the keyboard (and the mode) as they are.
    m_registerButton->setFocusPolicy(Qt::NoFocus);
    m_registerButton->setGeometry(kRowX, 325, kRowWidth, 44);
    connect(m_registerButton, &QAbstractButton::clicked, this, &VEXOSignUpViewController::registerButtonAction);

    // Set-up: account mode with empty fields.
    m_textFieldNormalWidth = m_userPasswordTextField->width();
    m_userNameTextField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The mode is chosen only when editing of the name ends, not on each keystroke.
    connect(m_userNameTextField, &QLineEdit::editingFinished, this, &VEXOSignUpViewController::textFieldShouldEndEditing);
    // Starts in account mode to match m_isNormalRegister being true, so a later
    // setPhoneMode(false) has nothing to undo.
    m_userNameTextField->clear();
    m_userPasswordTextField->clear();
    m_userPasswordComfirmTextField->clear();
    m_userPasswordTextField->setEchoMode(QLineEdit::Password);
    m_userPasswordComfirmTextField->setEchoMode(QLineEdit::Password);
    m_isNormalRegister = true;
}

int VEXOSignUpViewController::userPasswordTextFiledHeight() const
{
    return m_userPasswordTextField->width();
}

void VEXOSignUpViewController::closeKeyboard()
{
    for (QLineEdit* field : { m_userNameTextField, m_userPasswordTextField, m_userPasswordComfirmTextField })
        field->clearFocus();
}

void VEXOSignUpViewController::mousePressEvent(QMouseEvent* event)
{
    // A tap on the form's background takes focus from all three fields, which closes the keyboard.
    closeKeyboard();
    platform::ViewController::mousePressEvent(event);
}

// Mode -------------------------------------------------------------------------------

void VEXOSignUpViewController::textFieldShouldEndEditing()
{
    setPhoneMode(VEXOUtility::isValidataPhoneNumber(m_userNameTextField->text()));
}

void VEXOSignUpViewController::setPhoneMode(bool phone)
{
    // Returns early when the requested mode is already on; phone mode is the state where
    // m_isNormalRegister is false.
    if (phone == !m_isNormalRegister)
        return;
    m_isNormalRegister = !phone;
    m_getVerifyCodeButton->setVisible(phone);
    m_userPasswordTextField->setPlaceholderText(phone ? QStringLiteral("请输入验证码") : QStringLiteral("请输入密码"));
    m_userPasswordTextField->setEchoMode(phone ? QLineEdit::Normal : QLineEdit::Password);
    // In phone mode the code shows as plain text with a digits hint; account mode restores
    // password echo.
    m_userPasswordTextField->setInputMethodHints(phone ? Qt::ImhDigitsOnly : Qt::ImhNone);
    m_userPasswordComfirmTextField->setPlaceholderText(phone ? QStringLiteral("请输入密码") : QStringLiteral("再次输入密码"));
    m_userNameAlertLabel->setVisible(!phone);
    m_userPasswordAlertLabel->setVisible(!phone);
    // In phone mode the code field shrinks to leave room for the code button: 280 - 120 - 20 = 140
    // points.
    const int width = phone ? m_textFieldNormalWidth - m_getVerifyCodeButton->width() - 20 : m_textFieldNormalWidth;
    m_userPasswordTextField->resize(width, m_userPasswordTextField->height());
}

// Checks and registration ------------------------------------------------------------

QString VEXOSignUpViewController::registerInfoProblem() const
{
    const QString name = m_userNameTextField->text();
    const QString first = m_userPasswordTextField->text();
    const QString second = m_userPasswordComfirmTextField->text();
    const QString lengthMessage = QStringLiteral("密码长度必须在6到16个字符之间且只能使用数字或者字母!");
    // Account mode: a name containing "@" must be a valid email, and any other name must be 6 to
    // 26 letters or digits. The password must be 6 to 16 letters or digits, not all digits, and
    // equal to the confirmation.
    if (m_isNormalRegister) {
        if (name.contains(QLatin1Char('@'))) {
            if (!VEXOUtility::isValidataEmail(name))
                return QStringLiteral("请输入正确的邮箱地址!");
        } else if (!lengthWithin(name, 6, 26) || !lettersAndDigits(name)) {
            return QStringLiteral("账号长度必须在6到26个字符之间且只能使用数字或者字母!");
        }
        if (!lengthWithin(first, 6, 16) || !lettersAndDigits(first))
            return lengthMessage;
        if (VEXOUtility::isNumberOnlyString(first))
            return QStringLiteral("密码不能为纯数字");
        if (second != first)
            return QStringLiteral("两次密码应一样");
    } else {
        // Phone mode: the first field holds the code and the second holds the password. "abc123"
        // passes as a password and "1234" as a code; "123456" is refused as a password.
        if (!lengthWithin(second, 6, 16) || !lettersAndDigits(second))
            return lengthMessage;
        if (!lengthWithin(first, 4, 6) || !VEXOUtility::isNumberOnlyString(first))
            return QStringLiteral("验证码为4到6位纯数字");
        if (VEXOUtility::isNumberOnlyString(second))
            return QStringLiteral("密码不能为纯数字");
    }
    // The agreement is checked last, so problems in the fields are reported before it.
    if (!m_agreeTermsButton->isChecked())
        return QStringLiteral("请同意用户协议后进行注册");
    // An empty string means nothing is wrong.
    return {};
}

bool VEXOSignUpViewController::checkRegisterInfo()
{
    const QString problem = registerInfoProblem();
    if (problem.isEmpty())
        return true;
    VEXOSignInAnswer::alert(problem);
    return false;
}

void VEXOSignUpViewController::registerButtonAction()
{
    if (!checkRegisterInfo())
        return;
    // Each tap creates a fresh service, which destroys any earlier one.
    m_userRegisterService = std::make_unique<VEXOCreateMoHuSheUserService>();
    m_userRegisterService->setUserName(m_userNameTextField->text());
    if (!m_isNormalRegister) {
        m_userRegisterService->setIsPhoneReg(true);
        m_userRegisterService->setVerificationCode(m_userPasswordTextField->text());
    }
    // The password always comes from the second field: in account mode it equals the first, and in
    // phone mode the first field holds the code.
    m_userRegisterService->setUserPassword(m_userPasswordComfirmTextField->text());
    m_userRegisterService->asynchronousRequestWithDelegate(this);
    // Closed in requestDidFinishWithService, or in the destructor when the registration is still
    // running.
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("注册中..."));
}

// The code ------------------------------------------------------------------------------

void VEXOSignUpViewController::getVerifyCodeButtonAction()
{
    // The name may have changed since the mode was chosen: the number is
    // checked again before anything is sent.
    const QString phone = m_userNameTextField->text();
    if (!VEXOUtility::isValidataPhoneNumber(phone)) {
        VEXOSignInAnswer::alert(QStringLiteral("请输入正确的手机号码"));
        return;
    }
    m_verifyCodeService = std::make_unique<VEXOGetPhoneVerifyCodeService>();
    m_verifyCodeService->setPhoneNumber(phone);
    m_verifyCodeService->asynchronousRequestWithDelegate(this);
    // The button stays disabled while the count runs; the timer is stopped and the count reset, so
    // a repeat request starts a full countdown.
    m_getVerifyCodeButton->setEnabled(false);
    m_countDownTimer.stop();
    m_totalCountTime = kCountdownSeconds;
    m_countDownTimer.start();
}

void VEXOSignUpViewController::countdownToWaitGetCodeAgain()
{
    // The current count is shown before it is decremented. Starting from N, the first tick shows N
    // and the tick that brings the count to 0 (after showing 1) restores the button, N seconds
    // after the request.
    m_getVerifyCodeButton->setTitle(QStringLiteral("%1s秒后重新获取").arg(int(m_totalCountTime)));
    m_totalCountTime -= 1;
    if (m_totalCountTime <= 0)
        turnVerifyCodeButtonToNormal();
}

void VEXOSignUpViewController::turnVerifyCodeButtonToNormal()
{
    m_getVerifyCodeButton->setTitle(QStringLiteral("获取验证码"));
    m_getVerifyCodeButton->setEnabled(true);
    m_countDownTimer.stop();
    // Resets the count so the next request starts from the full count.
    m_totalCountTime = kCountdownSeconds;
}

// Answers -------------------------------------------------------------------------------

void VEXOSignUpViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    VEXOApplicationShell& shell = VEXOApplicationShell::shared();
    // The HUD is closed for every answer, including a code answer.
    shell.closeOrvoProgressHUD();
    if (service == m_verifyCodeService.get()) {
        if (!error.isEmpty()) {
            // The countdown goes on.
            VEXOSignInAnswer::alert(VEXOSignInAnswer::failedTransferText());
        } else if (m_verifyCodeService->code() != 1) {
            const QString message = m_verifyCodeService->message();
            shell.openOrvoProgressHUDView(
                message.isEmpty() ? QStringLiteral("请求服务器失败，网络信号不是太好哟~") : message, 2);
            turnVerifyCodeButtonToNormal();
        }
        return;
    }
    // Answers from any other service are ignored.
    if (service != m_userRegisterService.get())
        return;
    VEXOSignInAnswer::Options options;
    // No status-bar notice after registration; the pushed detail screen follows instead.
    options.notice = false;
    if (!VEXOSignInAnswer::handle(error, m_userRegisterService->result(), options))
        return;
    if (platform::NavigationController* nav = navigationController()) {
        auto* centre = new VEXOUserDetailViewController;
        centre->setSignInControllerState(2);
        centre->setUserRootView(m_userRootView);
        nav->pushViewController(centre, true);
    }
}

// Terms, leaving --------------------------------------------------------------

void VEXOSignUpViewController::userTermsButtonAction()
{
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new VEXOUserTermsWebViewController, true);
}

void VEXOSignUpViewController::backButtonAction()
{
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void VEXOSignUpViewController::closeButtonAction()
{
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(false);
    // The delegate is told to go back to the root view even when there is no navigation controller
    // to pop.
    if (VEXOSignUpViewControllerDelegate* d = m_delegate.get())
        d->backToRootView();
}
