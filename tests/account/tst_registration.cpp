// Registration against the stand-in site: by account name and by phone
// with the texted code, each device check with its message, the mode
// switch and the code countdown.

#include "account/AccountTestSupport.h"
#include "platform/AlertView.h"

#include "account/VEXOSignUpViewController.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserViewController.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "service/VEXOCreateMoHuSheUserService.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace accounttest;

// Qt Test case for the sign-up screen, driven through taps and keys the way a person would use it.
// The local site, the hosting window and the env setting are made once in initTestCase. Each slot
// gets a fresh panel from init, opened as a guest and turned to the registration screen, and
// cleanup deletes that panel afterwards.
class TestRegistration : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // Local site started once for the whole case; its request log and texted-code outbox let the
    // tests check what the screen did or did not send.
    std::unique_ptr<testsupport::StandInSite> m_site;
    // Window that hosts the panel; it counts how often the panel asked to close, which init resets
    // to 0.
    std::unique_ptr<PanelOwner> m_owner;
    // QPointer turns null when the screen object is destroyed, which leaving() waits for after
    // Back.
    QPointer<VEXOSignUpViewController> m_screen;

    // Shared global user, so a registration's sign-in shows up here without going through the
    // screen.
    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    // Taps a field and types `text` in place of what it held; the field
    // keeps the keys.
    void typeInto(QLineEdit* field, const QString& text)
    {
        // If the tap fails, nothing is typed and the field keeps its old text.
        if (!person::tap(field))
            return;
        // Select-all before Backspace clears the old text, so the new text replaces it rather than
        // being appended.
        person::key(field, Qt::Key_A, Qt::ControlModifier);
        person::key(field, Qt::Key_Backspace);
        person::type(field, text);
    }

    // As typeInto, then leaves the field with Tab, as a person moves on to
    // the next one.
    void type(QLineEdit* field, const QString& text)
    {
        typeInto(field, text);
        // Tab ends the editing; the screen picks account or phone mode only when the name field is
        // left this way.
        person::key(field, Qt::Key_Tab);
    }

    // In phone mode `first` is the texted code and `second` the password, as the phone rows of
    // checks_data use them.
    void fill(const QString& name, const QString& first, const QString& second, bool agree)
    {
        type(m_screen->userNameTextField(), name);
        type(m_screen->userPasswordTextField(), first);
        type(m_screen->userPasswordComfirmTextField(), second);
        // A tap flips the agree box, so it is tapped only when its state differs from `agree`; an
        // unconditional tap would invert a box that was already right.
        if (m_screen->agreeTermsButton()->isChecked() != agree)
            PERSON_TAP(m_screen->agreeTermsButton());
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        // Time scale 0 lets animated screen changes end at once, so QTRY checks do not wait on
        // transitions.
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        // If the site fails to start, the whole case stops and reports the site's own error text.
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        // Taps need a window that is on screen, so later slots only start once it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    // From the login screen's "注册".
    void init()
    {
        // Each slot starts signed out, so a sign-in left by an earlier slot cannot skip the login
        // screen.
        becomeGuest();
        // Reset so leaving() can expect exactly one close.
        m_owner->closes = 0;
        m_owner->openPanel();
        auto* login = qobject_cast<VEXOUserViewController*>(m_owner->panel->nav()->topViewController());
        QVERIFY(login);
        PERSON_TAP(login->topUser()->cancelButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Registration);
        m_screen = qobject_cast<VEXOSignUpViewController*>(m_owner->panel->nav()->topViewController());
        // Every slot starts in account mode; phone mode comes only from leaving the name field
        // with a mobile number in it.
        QVERIFY(m_screen->isNormalRegister());
        // Cleared so checks and refusedCode see only the requests made by their own slot.
        m_site->clearRequestLog();
    }

    void cleanup()
    {
        // Alerts are closed before the panel is deleted, so none carry over into the next slot.
        dismissAlerts();
        delete m_owner->panel.data();
    }

    // An empty message means the form must pass. The rows sit on both sides of each limit: 6 and
    // 26 account characters pass while 5 and 27 fail, and a 16-character password passes while 17
    // fails.
    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("message");
        const QString nameRule = QStringLiteral("账号长度必须在6到26个字符之间且只能使用数字或者字母!");
        const QString passwordRule = QStringLiteral("密码长度必须在6到16个字符之间且只能使用数字或者字母!");
        QTest::newRow("account: all good") << "foxfan" << "abc123" << "abc123" << true << "";
        QTest::newRow("account: 26 characters") << QString(26, 'a') << "abc123" << "abc123" << true << "";
        QTest::newRow("account: 27 characters") << QString(27, 'a') << "abc123" << "abc123" << true << nameRule;
        QTest::newRow("account: 5 characters") << "abcde" << "abc123" << "abc123" << true << nameRule;
        QTest::newRow("account: not letters or digits") << "fox fan" << "abc123" << "abc123" << true << nameRule;
        // An '@' makes the name an e-mail address, so the e-mail message comes up instead of the
        // account-name rule.
        QTest::newRow("account: bad e-mail") << "fox@fan" << "abc123" << "abc123" << true << "请输入正确的邮箱地址!";
        // A valid address passes, and the password rules are then checked on their own: 5
        // characters fail.
        QTest::newRow("account: e-mail, then the password rules") << "fox@fan.com" << "abc12" << "abc12" << true
                                                                  << passwordRule;
        QTest::newRow("account: 16-character password") << "foxfan" << "abcdefgh12345678" << "abcdefgh12345678" << true
                                                        << "";
        QTest::newRow("account: 17-character password") << "foxfan" << "abcdefgh123456789" << "abcdefgh123456789"
                                                        << true << passwordRule;
        QTest::newRow("account: password with a space") << "foxfan" << "abc 123" << "abc 123" << true << passwordRule;
        QTest::newRow("account: digits only") << "foxfan" << "123456" << "123456" << true << "密码不能为纯数字";
        QTest::newRow("account: passwords differ") << "foxfan" << "abc123" << "abc124" << true << "两次密码应一样";
        QTest::newRow("account: not agreed") << "foxfan" << "abc123" << "abc123" << false << "请同意用户协议后进行注册";
        // A mobile number puts fill into phone mode, so "1234" is the code (4 to 6 digits) and
        // "abc123" the password.
        QTest::newRow("phone: all good") << "13912345678" << "1234" << "abc123" << true << "";
        QTest::newRow("phone: 5-character password") << "13912345678" << "1234" << "abc12" << true << passwordRule;
        QTest::newRow("phone: empty code") << "13912345678" << "" << "abc123" << true << "验证码为4到6位纯数字";
        QTest::newRow("phone: 3-digit code") << "13912345678" << "123" << "abc123" << true << "验证码为4到6位纯数字";
        QTest::newRow("phone: 7-digit code") << "13912345678" << "1234567" << "abc123" << true << "验证码为4到6位纯数字";
        QTest::newRow("phone: letters in the code") << "13912345678" << "12a4" << "abc123" << true
                                                    << "验证码为4到6位纯数字";
        QTest::newRow("phone: digits-only password") << "13912345678" << "1234" << "123456" << true << "密码不能为纯数字";
        QTest::newRow("phone: not agreed") << "13912345678" << "123456" << "abc123" << false
                                           << "请同意用户协议后进行注册";
    }

    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, agree);
        QFETCH(QString, message);
        fill(name, first, second, agree);
        // The screen's own check is compared first, without a tap, so every row is tested even
        // where no alert follows.
        QCOMPARE(m_screen->registerInfoProblem(), message);
        if (message.isEmpty())
            return;
        // Only failing rows go on to the tap: the alert must show exactly the same message, and
        // nothing may reach the site.
        PERSON_TAP(m_screen->registerButton());
        QCOMPARE(alertMessages(), QStringList { message });
        // 50 ms gives any stray request time to reach the site before the empty log is checked.
        QTest::qWait(50);
        QCOMPARE(m_site->requestLog().size(), 0);
    }

    // Leaving the name field chooses the mode; a tap on a button does not
    // end the editing and keeps the mode shown.
    void modeSwitch()
    {
        // Measured in account mode as the baseline for both height checks.
        const int normal = m_screen->userPasswordTextFiledHeight();
        type(m_screen->userNameTextField(), QStringLiteral("13912345678"));
        QVERIFY(!m_screen->isNormalRegister());
        QVERIFY(m_screen->getVerifyCodeButton()->isVisible());
        QVERIFY(!m_screen->userNameAlertLabel()->isVisible());
        QCOMPARE(m_screen->userPasswordTextField()->placeholderText(), QStringLiteral("请输入验证码"));
        QCOMPARE(m_screen->userPasswordTextField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(m_screen->userPasswordComfirmTextField()->placeholderText(), QStringLiteral("请输入密码"));
        // In phone mode the code field shrinks by the code button's width plus 20; for example, a
        // baseline of 300 and a 100-wide button give 180.
        QCOMPARE(m_screen->userPasswordTextFiledHeight(), normal - m_screen->getVerifyCodeButton()->width() - 20);

        // No Tab here, so the field is still being edited and phone mode stays even though the
        // text is no longer a mobile number.
        typeInto(m_screen->userNameTextField(), QStringLiteral("foxfan"));
        PERSON_TAP(m_screen->registerButton());
        QVERIFY(!m_screen->isNormalRegister());
        QVERIFY(m_screen->userNameTextField()->hasFocus());
        // What the tap said is read first: an alert takes every touch.
        while (!platform::AlertView::visibleAlerts().isEmpty())
            PERSON_TAP(platform::AlertView::visibleAlerts().constLast()->button(0));
        QVERIFY(m_screen->userNameTextField()->hasFocus());

        // Leaving the field now with a non-mobile name turns the screen back to account mode.
        type(m_screen->userNameTextField(), QStringLiteral("foxfan"));
        QVERIFY(m_screen->isNormalRegister());
        QVERIFY(!m_screen->getVerifyCodeButton()->isVisible());
        QVERIFY(m_screen->userPasswordAlertLabel()->isVisible());
        QCOMPARE(m_screen->userPasswordTextField()->echoMode(), QLineEdit::Password);
        QCOMPARE(m_screen->userPasswordComfirmTextField()->placeholderText(), QStringLiteral("再次输入密码"));
        // Back to the baseline, so the width taken in phone mode is fully returned.
        QCOMPARE(m_screen->userPasswordTextFiledHeight(), normal);
    }

    // Typed with the keyboard: leaving the name field with Tab after a
    // mobile number turns the screen to phone mode.
    void typedMobileNumber()
    {
        // Keys now go to the window rather than straight to the field, so the window must be
        // active for them to reach the focused field.
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        PERSON_TAP(m_screen->userNameTextField());
        QTRY_VERIFY(m_screen->userNameTextField()->hasFocus());
        person::type(m_owner.get(), QStringLiteral("13912345678"));
        // Typing alone does not switch the mode; only leaving the field does.
        QVERIFY(m_screen->isNormalRegister());
        person::key(m_owner.get(), Qt::Key_Tab);
        QTRY_VERIFY(!m_screen->isNormalRegister());
        QVERIFY(m_screen->getVerifyCodeButton()->isVisible());
    }

    void byAccount_data()
    {
        QTest::addColumn<QString>("name");
        // One row each for a plain name, the 26-character limit and an e-mail address.
        QTest::newRow("custom name") << "foxfan01";
        QTest::newRow("26 characters") << "abcdefghijklmnopqrstuvwxy1";
        QTest::newRow("e-mail") << "fox.fan@example.com";
    }

    // The site takes what the screen takes; the new user is signed in and
    // sees the user centre above the registration screen.
    void byAccount()
    {
        QFETCH(QString, name);
        // Counts posts of this notification during the slot; a successful registration must send
        // exactly one.
        PostCounter posts(QStringLiteral("UserViewPostInfo"));
        fill(name, QStringLiteral("abc123"), QStringLiteral("abc123"), true);
        PERSON_TAP(m_screen->registerButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QVERIFY(user().isLogin());
        QCOMPARE(user().userName(), name);
        QCOMPARE(user().userType(), 2);
        QCOMPARE(posts.count, 1);
        const QList<platform::ViewController*> stack = m_owner->panel->nav()->viewControllers();
        // The registration screen stays in the stack at index 1, under the user-detail screen at
        // index 2.
        QCOMPARE(stack.size(), 3);
        QCOMPARE(stack.at(1), m_screen.data());
        QCOMPARE(qobject_cast<VEXOUserDetailViewController*>(stack.at(2))->signInControllerState(), 2);
        const devsite::RequestRecord sent = lastRequestTo(*m_site, QStringLiteral("v3/app/ios/pad/member/reg"));
        QCOMPARE(sent.method, QStringLiteral("POST"));
        // The password must not appear in the URL query of the request.
        QVERIFY(!sent.query.contains("password"));

        // Taken now: the site's refusal is shown.
        m_owner->openPanel();
        // init signs out and reopens the screen, so the same name is sent a second time, which the
        // site refuses.
        init();
        fill(name, QStringLiteral("abc123"), QStringLiteral("abc123"), true);
        PERSON_TAP(m_screen->registerButton());
        // The refusal comes back as one alert, and the user stays signed out.
        QTRY_COMPARE(alertMessages().size(), 1);
        QVERIFY(!user().isLogin());
    }

    // By phone: the code from the site's outbox, the countdown, the sign-in.
    void byPhone()
    {
        const QString phone = QStringLiteral("13812345678");
        // Empty code and password; the mobile number turns on phone mode when fill leaves the name
        // field.
        fill(phone, QString(), QString(), true);
        QVERIFY(!m_screen->isNormalRegister());
        PERSON_TAP(m_screen->getVerifyCodeButton());
        // The button is disabled and counting starts as soon as it is tapped, before the site has
        // answered.
        QVERIFY(!m_screen->getVerifyCodeButton()->isEnabled());
        QVERIFY(m_screen->isCountingDown());
        // Waits until the site has stored a code for this number, so the request has been
        // accepted.
        QTRY_VERIFY(!m_site->lastSmsCode(phone).isEmpty());
        QTest::qWait(50);
        QVERIFY(m_screen->isCountingDown()); // accepted: the countdown goes on
        // The code is read from the site's outbox, just as a person reads it from a text message.
        type(m_screen->userPasswordTextField(), m_site->lastSmsCode(phone));
        type(m_screen->userPasswordComfirmTextField(), QStringLiteral("abc123"));
        PERSON_TAP(m_screen->registerButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QVERIFY(user().isLogin());
        QCOMPARE(user().userName(), phone);
        const devsite::RequestRecord sent = lastRequestTo(*m_site, QStringLiteral("v3/app/ios/pad/member/mobilereg"));
        QCOMPARE(sent.method, QStringLiteral("POST"));
        // As with the account password, the code must stay out of the URL query.
        QVERIFY(!sent.query.contains("code"));
    }

    // 60 seconds off, showing 60 down to 2, then back.
    void countdown()
    {
        fill(QStringLiteral("13712345678"), QString(), QString(), true);
        PERSON_TAP(m_screen->getVerifyCodeButton());
        platform::ImageButton* button = m_screen->getVerifyCodeButton();
        // Ticks are driven by hand, so the 60-second countdown runs without real waiting. Tick 1
        // shows 60 and tick 59 shows 2.
        for (int left = 60; left >= 2; --left) {
            m_screen->countdownToWaitGetCodeAgain();
            QCOMPARE(button->title(), QStringLiteral("%1s秒后重新获取").arg(left));
            QVERIFY(!button->isEnabled());
        }
        // Tick 60 ends the countdown and restores the title and the enabled state.
        m_screen->countdownToWaitGetCodeAgain();
        QCOMPARE(button->title(), QStringLiteral("获取验证码"));
        QVERIFY(button->isEnabled());
        QVERIFY(!m_screen->isCountingDown());
    }

    // A refused code request ends the countdown at once; a name that is no
    // longer a mobile number is not sent.
    void refusedCode()
    {
        fill(QStringLiteral("13612345678"), QString(), QString(), true);
        PERSON_TAP(m_screen->getVerifyCodeButton());
        QTRY_VERIFY(!m_site->lastSmsCode("13612345678").isEmpty());
        // Ends the countdown on the screen only, so the button can be tapped again while the site
        // still holds the recent code.
        m_screen->turnVerifyCodeButtonToNormal();
        // Asked again within a minute: the site refuses.
        PERSON_TAP(m_screen->getVerifyCodeButton());
        // Counting starts on the tap and stops once the site's refusal arrives, leaving the button
        // enabled.
        QVERIFY(m_screen->isCountingDown());
        QTRY_VERIFY(!m_screen->isCountingDown());
        QVERIFY(m_screen->getVerifyCodeButton()->isEnabled());

        // The site's refusal passes as a timed message over the window; the
        // reader waits for it to go.
        QTRY_VERIFY_WITH_TIMEOUT(person::whyNotReachable(m_screen->getVerifyCodeButton()).isEmpty(), 5000);
        // Cleared so the final check sees only what the bad number might send.
        m_site->clearRequestLog();
        // Ten digits and a space are not a mobile number. Without Tab the screen stays in phone
        // mode, so the code button is still there to tap.
        typeInto(m_screen->userNameTextField(), QStringLiteral("1361234567 "));
        PERSON_TAP(m_screen->getVerifyCodeButton());
        // The screen rejects the number itself with an alert, starts no countdown and sends
        // nothing.
        QCOMPARE(alertMessages(), QStringList { QStringLiteral("请输入正确的手机号码") });
        QVERIFY(!m_screen->isCountingDown());
        QTest::qWait(50);
        QCOMPARE(m_site->requestLog().size(), 0);
    }

    // Back returns to the login screen; close closes the panel.
    void leaving()
    {
        // Back removes the registration screen, and the QPointer then turns null once it is
        // destroyed.
        PERSON_TAP(m_screen->backButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QTRY_VERIFY(!m_screen);
        // The screen is gone, so init reopens the panel and returns to registration before close
        // is tried.
        init();
        PERSON_TAP(m_screen->closeButton());
        // Exactly one close, counted from the reset in init.
        QCOMPARE(m_owner->closes, 1);
    }
};

// The moc include is needed because this Q_OBJECT class is declared in the .cpp file rather than a
// header.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
