// The sign-in requests: what each sends (and how), and how each reads its
// reply, against the stand-in site and against fixed replies.

#include "service/VEXOCreateMoHuSheUserService.h"
#include "service/VEXOGetAuthenticateInkfoxUserService.h"
#include "service/VEXOGetPhoneVerifyCodeService.h"
#include "service/VEXOOpenLoginService.h"
#include "service/VEXOTianluLoginService.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// Starts the service's asynchronous request with a fresh recorder as its delegate, then spins the
// event loop until the recorder has counted one call, giving up after 10000 ms. The result is the
// recorder's error text, so callers compare with an empty QString to expect an answered request,
// and get "no answer" on timeout.
QString run(VEXOHttpBaseWebService& service)
{
    testsupport::ServiceRecorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    if (!QTest::qWaitFor([&] { return recorder.calls == 1; }, 10000))
        return QStringLiteral("no answer");
    return recorder.error;
}

// Serialises an object to compact UTF-8 JSON text, which is the form the reading slots pass to
// parseResponseString, with no network involved.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds the nested reply shape with code fixed at 1 and the real outcome inside data under
// stateCode. The rows below expect the parsed code to follow stateCode, not the outer 1:
// newerForm(-1, "no") must read back as code -1.
QJsonObject newerForm(int stateCode, const QString& message, const QJsonValue& returnData = QJsonValue())
{
    QJsonObject data { { "stateCode", stateCode }, { "message", message } };
    // Only an Undefined value leaves the returnData key out. Any other value, null included, is
    // stored under that key.
    if (!returnData.isUndefined())
        data.insert("returnData", returnData);
    return QJsonObject { { "code", 1 }, { "data", data } };
}

// Shared user object for the success rows. Its presence as an object inside a reply is what makes
// data() hold a value.
const QJsonObject kUser { { "nickname", "小狐" }, { "user_id", "1001" } };

} // namespace

// Holds one TestHome and one StandInSite for the whole run. Both are built once in initTestCase,
// so every slot shares the same site and its request log.
class TestSignInRequests : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // The log of this site accumulates across slots, so any slot that counts requests clears it
    // first.
    std::unique_ptr<testsupport::StandInSite> m_site;

private slots:
    void initTestCase()
    {
        // Set before TestHome and any service are built, so that code constructed afterwards sees
        // the "file" value for this variable.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        // If the site cannot start, the whole run stops here with the site's own error text, since
        // the network slots depend on it.
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
    }

    // Passwords travel in a form body; the other inputs in the URL, as the
    // site expects them.
    void whatEachRequestSends()
    {
        VEXOGetAuthenticateInkfoxUserService login;
        login.setUserName("reader");
        login.setPassword("reader123");
        // Sign-in must go out as POST, and the URL must hold neither the field name nor the
        // password itself. This covers both a named parameter and a bare value.
        QCOMPARE(login.inkfoxHttpMethod(), int(VEXOHttpBaseWebService::POST));
        QVERIFY(!login.getRequestUrl().contains("password"));
        QVERIFY(!login.getRequestUrl().contains("reader123"));

        VEXOCreateMoHuSheUserService byName;
        byName.setUserName("foxfan");
        byName.setUserPassword("abc123");
        QCOMPARE(byName.path(), QStringLiteral("v3/app/ios/pad/member/reg"));
        QCOMPARE(byName.inkfoxHttpMethod(), int(VEXOHttpBaseWebService::POST));
        QCOMPARE(byName.parameter().value("username").toString(), QStringLiteral("foxfan"));
        QVERIFY(!byName.parameter().contains("mobile"));
        // The device_id parameter must be the same value commonItems() carries for this service.
        QCOMPARE(byName.parameter().value("device_id").toString(), byName.commonItems().deviceId);

        VEXOCreateMoHuSheUserService byPhone;
        byPhone.setIsPhoneReg(true);
        byPhone.setUserName("13800138000");
        byPhone.setVerificationCode("1234");
        byPhone.setUserPassword("abc123");
        QCOMPARE(byPhone.path(), QStringLiteral("v3/app/ios/pad/member/mobilereg"));
        QCOMPARE(byPhone.parameter().value("mobile").toString(), QStringLiteral("13800138000"));
        QCOMPARE(byPhone.parameter().value("code").toString(), QStringLiteral("1234"));
        QVERIFY(!byPhone.parameter().contains("username"));

        // An open name nobody set is not sent at all.
        VEXOOpenLoginService open;
        open.setOpen_id("o1");
        open.setAccess_token("t1");
        open.setSite_mark("qq");
        QCOMPARE(open.inkfoxHttpMethod(), int(VEXOHttpBaseWebService::GET));
        // The trailing "&" proves "qq" is the whole site_mark value and that another parameter
        // follows, not merely that the URL contains a value beginning "qq".
        QVERIFY(open.getRequestUrl().contains("site_mark=qq&"));
        // setOpen_name was never called, so no open_name key may appear at all, not even an empty
        // one.
        QVERIFY(!open.getRequestUrl().contains("open_name"));
    }

    // A name with spaces, "&" or Chinese reaches the site unchanged, and the
    // password only in the form body.
    void namesArriveUnchanged()
    {
        // Cleared so that the size check of 2 below counts only this slot's two requests.
        m_site->clearRequestLog();
        const QString name = QStringLiteral("狐 & 友");
        VEXOGetAuthenticateInkfoxUserService login;
        login.setUserName(name);
        // The password holds "&", a space and "=". Unescaped, these would split or corrupt a form
        // pair.
        login.setPassword("p&ss w=rd");
        QCOMPARE(run(login), QString());
        VEXOCreateMoHuSheUserService reg;
        reg.setUserName(name);
        reg.setUserPassword("abc123");
        QCOMPARE(run(reg), QString());
        const QList<devsite::RequestRecord> log = m_site->requestLog();
        QCOMPARE(log.size(), 2);
        for (const devsite::RequestRecord& r : log) {
            QCOMPARE(r.method, QStringLiteral("POST"));
            // The decoded form field must equal the original name character for character, spaces,
            // "&" and CJK included.
            QCOMPARE(r.form.value("username"), name);
            QVERIFY(r.form.contains("password"));
            QVERIFY(!r.query.contains("password"));
            QVERIFY(!r.query.contains("username"));
        }
    }

    // Rows for the flat reply shape, where code, message, key and user sit at the top level.
    void olderFormReading_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hasUser");
        QTest::newRow("success") << json({ { "code", 1 }, { "message", "ok" }, { "key", "K" }, { "user", kUser } })
                                 << 1 << "ok" << "K" << true;
        QTest::newRow("refusal keeps what it says") << json({ { "code", -1 }, { "message", "用户名或密码错误" } })
                                                    << -1 << "用户名或密码错误" << "" << false;
        // A code given as the string "1" still reads as 1. A message or key given as a number
        // reads as empty, and a user that is a number gives no data.
        QTest::newRow("numbers for texts") << json({ { "code", "1" }, { "message", 7 }, { "key", 5 }, { "user", 3 } })
                                           << 1 << "" << "" << false;
        // Text that is not JSON and a JSON array both leave code 0, empty texts and no user.
        QTest::newRow("not json") << "<html>" << 0 << "" << "" << false;
        QTest::newRow("array") << "[1]" << 0 << "" << "" << false;
    }

    void olderFormReading()
    {
        QFETCH(QString, reply);
        VEXOGetAuthenticateInkfoxUserService login;
        login.parseResponseString(reply);
        QTEST(login.code(), "code");
        QTEST(login.message(), "message");
        QTEST(login.key(), "key");
        QTEST(login.data().has_value(), "hasUser");
    }

    // Separate openKey and partnerKey columns exist because the two readers differ on refusals.
    void newerFormReading_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("openKey");
        QTest::addColumn<QString>("partnerKey");
        QTest::addColumn<bool>("openUser");
        const QJsonObject signedIn { { "key", "K" }, { "user", kUser } };
        QTest::newRow("success") << json(newerForm(1, "ok", signedIn)) << 1 << "ok" << "K" << "K" << true;
        QTest::newRow("success without key") << json(newerForm(1, "ok", QJsonObject { { "user", kUser } })) << 1
                                             << "ok" << "" << "" << true;
        // A user that is a string gives no data, but the key beside it is still read.
        QTest::newRow("user that is no object") << json(newerForm(1, "ok", QJsonObject { { "key", "K" }, { "user", "x" } }))
                                                << 1 << "ok" << "K" << "K" << false;
        // A refusal leaves the open sign-in's key and user unset; the
        // partner sign-in reads them whatever the code.
        QTest::newRow("refusal with a key") << json(newerForm(-1, "no", signedIn)) << -1 << "no" << "" << "K" << false;
        QTest::newRow("refusal without returnData") << json(newerForm(-1, "no")) << -1 << "no" << "" << "" << false;
        QTest::newRow("not json") << "oops" << 0 << "" << "" << "" << false;
    }

    // One reply is parsed by three services. The registration reader is compared with the open
    // reader rather than with its own columns, so it must match the open sign-in in every row.
    void newerFormReading()
    {
        QFETCH(QString, reply);
        VEXOOpenLoginService open;
        VEXOTianluLoginService partner;
        VEXOCreateMoHuSheUserService reg;
        open.parseResponseString(reply);
        partner.parseResponseString(reply);
        reg.parseResponseString(reply);
        QTEST(open.code(), "code");
        QTEST(open.message(), "message");
        QTEST(open.key(), "openKey");
        QTEST(open.data().has_value(), "openUser");
        QTEST(partner.code(), "code");
        // For the partner reader only the code and key are checked.
        QTEST(partner.key(), "partnerKey");
        QCOMPARE(reg.key(), open.key());
        QCOMPARE(reg.data().has_value(), open.data().has_value());
    }

    // The phone code request against the site: a good number is texted a
    // code; a bad one is refused with the site's message.
    void phoneCode()
    {
        VEXOGetPhoneVerifyCodeService good;
        // After a good request the site holds a code for that number, read back through
        // lastSmsCode.
        good.setPhoneNumber("13912345678");
        QCOMPARE(run(good), QString());
        QCOMPARE(good.code(), 1);
        QVERIFY(!m_site->lastSmsCode("13912345678").isEmpty());

        VEXOGetPhoneVerifyCodeService bad;
        bad.setPhoneNumber("12345");
        // A refused number still gives an empty error from run. The refusal comes back as a reply
        // with a negative code and a message, not as a failed request.
        QCOMPARE(run(bad), QString());
        QVERIFY(bad.code() < 0);
        QVERIFY(!bad.message().isEmpty());

        VEXOGetPhoneVerifyCodeService notJson;
        // Unreadable text gives code 0 and an empty message, the same as the sign-in readers.
        notJson.parseResponseString("<html>");
        QCOMPARE(notJson.code(), 0);
        QCOMPARE(notJson.message(), QString());
    }
};

// Supplies main() and the application object that run's event-loop wait needs. The .moc include is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSignInRequests)
#include "tst_signinrequests.moc"
