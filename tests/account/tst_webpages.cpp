// The account screens that show web pages, in the real web view: the
// partner web login end to end, the user panel's corners while that page
// slides in and out, the user agreement and password recovery.

#include "account/AccountTestSupport.h"

#include "account/VEXOForgetPasswordViewController.h"
#include "account/VEXOSignUpViewController.h"
#include "account/VEXOTlLoginViewController.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserTermsWebViewController.h"
#include "account/VEXOUserViewController.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "platform/WebView.h"
#include "service/VEXOTianluLoginService.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace accounttest;

namespace {

// Chromium's sandbox cannot run as root, and the web engine wants shared
// GL contexts before the application object exists.
const bool kWebEngineReady = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr int kPageTimeout = 20000;

bool loaded(platform::WebView* view, const QString& path)
{
    return view && !view->isLoading() && view->url().path() == path;
}

// What the window really shows: the pixels it last put on the screen, not a
// fresh rendering of its widgets (which would hide stale pixels).
QImage shownPixels(QWidget* window)
{
    QTest::qWait(100); // pending paints reach the screen
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of `region` (window coordinates) where the two pictures
// differ, as "x,y" texts (the first few).
QStringList differingPixels(const QImage& a, const QImage& b, const QRegion& region)
{
    QStringList out;
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y) && out.size() < 8)
                    out << QStringLiteral("%1,%2").arg(x).arg(y);
            }
        }
    }
    return out;
}

} // namespace

class TestWebPages : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<PanelOwner> m_owner;

    VEXOUserViewController* login()
    {
        return qobject_cast<VEXOUserViewController*>(m_owner->panel->nav()->rootViewController());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(kWebEngineReady);
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    void init()
    {
        becomeGuest();
        m_owner->openPanel();
        m_site->clearRequestLog();
    }

    void cleanup()
    {
        dismissAlerts();
        m_site->clearFaults();
        delete m_owner->panel.data();
    }

    void partnerTicket_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("ticket");
        const QString home = m_site->appBaseUrl().toString();
        QTest::newRow("home with a ticket") << home + "?ticket=ST-1" << true << "ST-1";
        QTest::newRow("ticket pair in the middle") << home + "?a=1&ticket=ST-2&b=2" << true << "ST-2";
        QTest::newRow("twice: the first") << home + "?ticket=ST-3&ticket=ST-4" << true << "ST-3";
        QTest::newRow("escaped") << home + "?ticket=ST%2D5" << true << "ST-5";
        QTest::newRow("empty ticket") << home + "?ticket=" << true << "";
        QTest::newRow("key only ends in ticket") << home + "?myticket=ST-6" << false << "";
        QTest::newRow("value named ticket") << home + "?mode=ticket" << false << "";
        QTest::newRow("home without a query") << home << false << "";
        QTest::newRow("another host") << QStringLiteral("http://localhost:%1/?ticket=ST-7").arg(m_site->port()) << false
                                      << "";
        QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:%1/?ticket=ST-8").arg(m_site->port() + 1)
                                      << false << "";
        QTest::newRow("another path") << home + "c/101?ticket=ST-9" << false << "";
        QTest::newRow("another scheme") << QString(home).replace("http:", "https:") + "?ticket=ST-10" << false << "";
    }

    // Only the partner's return address gives up a ticket.
    void partnerTicket()
    {
        QFETCH(QString, url);
        QFETCH(bool, taken);
        QFETCH(QString, ticket);
        const std::optional<QString> found = VEXOUserViewController::partnerTicket(QUrl(url));
        QCOMPARE(found.has_value(), taken);
        if (taken)
            QCOMPARE(*found, ticket);
        // A refused navigation sends nothing without a ticket.
        const bool loads = login()->shouldStartLoadWithRequest(nullptr, QUrl(url),
            platform::WebViewDelegate::NavigationType::Redirect);
        QCOMPARE(loads, !taken);
        QCOMPARE(login()->tianluService()->isRunning(), taken && !ticket.isEmpty());
        login()->tianluService()->cancelRequest();
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
    }

    // The partner's page in the web view, its form filled and sent by
    // script; the redirect's ticket signs the user in as a partner user.
    // Signing out from that centre returns to the login screen.
    void partnerLoginEndToEnd()
    {
        PERSON_TAP(login()->tianluButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::PartnerLogin);
        auto* partner = qobject_cast<VEXOTlLoginViewController*>(m_owner->panel->nav()->topViewController());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(partner->webView(), "/partner/wap/"), kPageTimeout);
        QTRY_COMPARE(requestsTo(*m_site, "partner/cas/logout"), 1);
        const QUrlQuery asked(partner->webView()->url());
        QCOMPARE(asked.queryItemValue("areaId"), QStringLiteral("1"));
        QCOMPARE(asked.queryItemValue("autoLogin"), QStringLiteral("0"));

        partner->webView()->evaluateJavaScript(QStringLiteral(
            "document.querySelector('input[name=username]').value = 'tianlu';"
            "document.querySelector('input[name=password]').value = 'tianlu123';"
            "document.querySelector('form').submit();"));
        QTRY_VERIFY_WITH_TIMEOUT(VEXOAppGlobalData::shareAppGlobalData().user().isLogin(), kPageTimeout);
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QCOMPARE(user.userType(), 3);
        QCOMPARE(user.userId(), m_site->account("partner").userId);
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/tlulogin"), 1);
        // The site home with the ticket was never shown.
        for (const devsite::RequestRecord& r : m_site->requestLog())
            QVERIFY(!(r.path.isEmpty() && r.query.contains("ticket")));

        auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
        centre->alertView(nullptr, 0);
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 1);
    }

    // The user panel's rounded corners show what lies behind the panel
    // after the partner's page has slid in and out, as they do at rest, and
    // the title bar's edge shows no pieces of them: the sliding screen
    // carries none of the corners' pixels with it.
    void cornersStayClearThroughASlide()
    {
        platform::setAnimationTimeScale(1);
        auto instant = qScopeGuard([] { platform::setAnimationTimeScale(0); });
        VEXOUserRootView* panel = m_owner->panel;
        const QRect frame = panel->geometry();
        // Outside the rounded outline, inside the panel's frame; and the
        // title bar's top rows between the corners, the same green on
        // every screen of the panel.
        const QRegion corners = QRegion(frame) - panel->mask().translated(panel->pos());
        QCOMPARE(corners.boundingRect(), frame);
        const QRegion edge = QRegion(frame.left(), frame.top(), frame.width(), 6) - corners;
        const QImage atRest = shownPixels(m_owner.get());
        const auto stale = [&](const QString& when) {
            const QImage now = shownPixels(m_owner.get());
            const QStringList wrong = differingPixels(atRest, now, corners + edge);
            return wrong.isEmpty() ? QString() : when + QStringLiteral(": ") + wrong.join(QLatin1Char(' '));
        };

        PERSON_TAP(login()->tianluButton());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::PartnerLogin);
        QPointer<VEXOTlLoginViewController> partner
            = qobject_cast<VEXOTlLoginViewController*>(panel->nav()->topViewController());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(partner->webView(), "/partner/wap/"), kPageTimeout);
        QTRY_VERIFY(!login()->isVisible()); // the slide has ended
        QCOMPARE(partner->geometry(), panel->nav()->rect());
        QString wrong = stale(QStringLiteral("after the push"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        PERSON_TAP(partner->backButton()); // "返回"
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        QTRY_VERIFY(login()->geometry() == panel->nav()->rect() && (!partner || !partner->isVisible()));
        wrong = stale(QStringLiteral("after the pop"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The partner's page cannot be had: the screen's own message over a
    // blank page, and nothing the web engine would show of the failure.
    void partnerPageFailsToLoad_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("connection reset") << int(devsite::Fault::Reset);
        QTest::newRow("empty server error") << int(devsite::Fault::Http404);
    }

    void partnerPageFailsToLoad()
    {
        QFETCH(int, fault);
        m_site->setFault(QStringLiteral("partner/wap/"), { devsite::Fault(fault) });
        PERSON_TAP(login()->tianluButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::PartnerLogin);
        auto* partner = qobject_cast<VEXOTlLoginViewController*>(m_owner->panel->nav()->topViewController());
        platform::WebView* web = partner->webView();
        const auto notice = [web]() -> platform::ProgressHUD* {
            for (platform::ProgressHUD* hud : web->findChildren<platform::ProgressHUD*>()) {
                if (hud->labelText() == QStringLiteral("请求服务器失败，网络信号不是太好哟~") && hud->isVisible())
                    return hud;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(notice(), kPageTimeout);
        QVERIFY(!web->isLoading());
        // And the engine keeps no error page of its own behind it (a
        // server's own error page is the server's).
        if (fault == int(devsite::Fault::Reset)) {
            QString text = QStringLiteral("<unanswered>");
            web->evaluateJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                [&text](const QVariant& v) { text = v.toString(); });
            QTRY_VERIFY(text != QStringLiteral("<unanswered>"));
            QVERIFY2(text.trimmed().isEmpty(), qPrintable(text));
        }

        // What a finger meets over the page is the web view itself (blank)
        // or the message, never the engine's page.
        QVERIFY(web->engineView());
        QVERIFY(!web->engineView()->isVisible());
        QWidget* atCentre = partner->window()->childAt(web->mapTo(partner->window(), web->rect().center()));
        QVERIFY(atCentre == web || web->isAncestorOf(atCentre));
        QVERIFY(!web->engineView()->isAncestorOf(atCentre) && atCentre != web->engineView());
        // The page loads once the partner answers again, and shows.
        m_site->clearFaults();
        QSignalSpy finished(web, &platform::WebView::loadFinished);
        web->loadRequest(QUrl(m_site->appBaseUrl().toString() + QStringLiteral("partner/wap/")));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kPageTimeout);
        QCOMPARE(finished.last().first().toBool(), true);
        QVERIFY(web->engineView()->isVisible());
    }

    // A wrong partner password stays on the partner's pages; back returns.
    void partnerRefusal()
    {
        PERSON_TAP(login()->tianluButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::PartnerLogin);
        auto* partner = qobject_cast<VEXOTlLoginViewController*>(m_owner->panel->nav()->topViewController());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(partner->webView(), "/partner/wap/"), kPageTimeout);
        partner->webView()->evaluateJavaScript(QStringLiteral(
            "document.querySelector('input[name=username]').value = 'tianlu';"
            "document.querySelector('input[name=password]').value = 'wrong';"
            "document.querySelector('form').submit();"));
        QTRY_VERIFY_WITH_TIMEOUT(QUrlQuery(partner->webView()->url()).queryItemValue("error") == "1"
                && !partner->webView()->isLoading(),
            kPageTimeout);
        QVERIFY(!VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/tlulogin"), 0);
        PERSON_TAP(partner->backButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
    }

    void termsPage()
    {
        PERSON_TAP(login()->topUser()->cancelButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Registration);
        auto* signUp = qobject_cast<VEXOSignUpViewController*>(m_owner->panel->nav()->topViewController());
        PERSON_TAP(signUp->userTermsButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Terms);
        auto* terms = qobject_cast<VEXOUserTermsWebViewController*>(m_owner->panel->nav()->topViewController());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(terms->webView(), "/z/help/license.html"), kPageTimeout);
        QTRY_COMPARE(terms->webView()->title(), QStringLiteral("墨狐社用户协议"));
        PERSON_TAP(terms->backButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Registration);
    }

    // Presented full screen; a turn lays it out again without reloading the
    // page; "返回" closes it.
    void recoveryPage()
    {
        RecordingRoot root(m_owner.get());
        PERSON_TAP(login()->forgetPasswordButton());
        QCOMPARE(root.presented.size(), 1);
        QPointer<VEXOForgetPasswordViewController> page
            = qobject_cast<VEXOForgetPasswordViewController*>(root.presented.constFirst());
        QVERIFY(page);
        QCOMPARE(page->geometry(), m_owner->rect());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(page->webView(), "/member/forgot_begin.php"), kPageTimeout);
        QCOMPARE(page->topUser()->titleLabel()->text(), QStringLiteral("找回密码"));
        QVERIFY(page->topUser()->titleLabel()->isVisible());
        QVERIFY(!page->topUser()->cancelButton()->isVisible());
        QCOMPARE(page->topUser()->backButton()->title(), QStringLiteral("返回"));
        QCOMPARE(platform::viewWithTag(page, VEXOForgetPasswordViewController::kHeaderTag)->geometry(),
            QRect(0, 20, 1024, 50));
        QCOMPARE(page->webView()->geometry(), QRect(0, 70, 1024, 698));

        PostCounter turned(QStringLiteral("ChangeApplicationToOrientaionNotification"));
        m_owner->resize(768, 1024);
        QTRY_COMPARE(page->geometry(), QRect(0, 0, 768, 1024));
        QCOMPARE(platform::viewWithTag(page, VEXOForgetPasswordViewController::kTopUserTag)->geometry(),
            QRect(0, 20, 768, 50));
        QCOMPARE(page->topUser()->backButton()->geometry(), QRect(10, 9, 54, 31));
        QCOMPARE(page->webView()->geometry(), QRect(0, 70, 768, 954));
        QCOMPARE(turned.count, 1);
        QTest::qWait(100);
        QCOMPARE(requestsTo(*m_site, "member/forgot_begin.php"), 1);
        m_owner->resize(1024, 768);

        PERSON_TAP(page->topUser()->backButton());
        QTRY_VERIFY(!page);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
    }
};

QTEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
