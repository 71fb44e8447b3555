// The account screens that show web pages, in the real web view: the
// partner web login end to end, the user panel's corners while that page
// slides in and out, the user agreement and password recovery, and what each
// of them lets a page do (run its scripts, lead to another site).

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
#include "platform/ThreadHandOff.h"
#include "platform/ViewTag.h"
#include "platform/WebView.h"
#include "platform/UserDefaults.h"
#include "service/VEXOTianluLoginService.h"
#include "support/LocalHttpServer.h"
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

// The three screens that show a web page.
enum class WebScreen { Terms, Recovery, Partner };

// The path of each screen's page on the stand-in site.
QString pagePath(WebScreen screen)
{
    switch (screen) {
    case WebScreen::Terms: return QStringLiteral("z/help/license.html");
    case WebScreen::Recovery: return QStringLiteral("member/forgot_begin.php");
    case WebScreen::Partner: return QStringLiteral("partner/wap/");
    }
    return {};
}

QString htmlPage(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body>%2</body></html>")
        .arg(title, body);
}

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

// Notes, for every web view, whether its first frame showed a spinner on
// it.
class FirstFrames : public QObject {
public:
    QHash<const QObject*, bool> spinnerShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (platform::deliveredEventType(event) == QEvent::Paint && !spinnerShown.contains(watched)) {
            if (auto* web = qobject_cast<platform::WebView*>(watched)) {
                platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(web);
                spinnerShown.insert(watched, hud && hud->isVisible());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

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

    // Opens `screen` as a person does, from the login screen; its web view,
    // or null (the test has failed then). The recovery page is presented
    // over `root`.
    platform::WebView* openWebScreen(WebScreen screen, RecordingRoot& root)
    {
        using Screen = VEXOUserRootView::Screen;
        switch (screen) {
        case WebScreen::Terms: {
            if (!person::tap(login()->topUser()->cancelButton()))
                return nullptr;
            if (!QTest::qWaitFor([&] { return m_owner->panel->topScreen() == Screen::Registration; }))
                return nullptr;
            auto* signUp = qobject_cast<VEXOSignUpViewController*>(m_owner->panel->nav()->topViewController());
            if (!person::tap(signUp->userTermsButton()))
                return nullptr;
            if (!QTest::qWaitFor([&] { return m_owner->panel->topScreen() == Screen::Terms; }))
                return nullptr;
            return qobject_cast<VEXOUserTermsWebViewController*>(m_owner->panel->nav()->topViewController())
                ->webView();
        }
        case WebScreen::Recovery: {
            if (!person::tap(login()->forgetPasswordButton()) || root.presented.size() != 1)
                return nullptr;
            auto* page = qobject_cast<VEXOForgetPasswordViewController*>(root.presented.constFirst());
            return page ? page->webView() : nullptr;
        }
        case WebScreen::Partner: {
            if (!person::tap(login()->tianluButton()))
                return nullptr;
            if (!QTest::qWaitFor([&] { return m_owner->panel->topScreen() == Screen::PartnerLogin; }))
                return nullptr;
            return qobject_cast<VEXOTlLoginViewController*>(m_owner->panel->nav()->topViewController())->webView();
        }
        }
        return nullptr;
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
    // script; the redirect's ticket signs the user in as a partner user,
    // also when the site's home page, where the partner sends the browser
    // back, lies on another site than the partner's pages (and is never
    // loaded). Signing out from that centre returns to the login screen.
    void partnerLoginEndToEnd_data()
    {
        QTest::addColumn<bool>("homeElsewhere");
        QTest::newRow("home on the partner's site") << false;
        QTest::newRow("home on another site") << true;
    }

    void partnerLoginEndToEnd()
    {
        QFETCH(bool, homeElsewhere);
        testsupport::LocalHttpServer elsewhere;
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        auto homeBack = qScopeGuard([&] { defaults.remove(QStringLiteral("Account/SiteHomeUrl")); });
        if (homeElsewhere)
            defaults.setValue(QStringLiteral("Account/SiteHomeUrl"), elsewhere.url(QStringLiteral("/")).toString());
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
        QCOMPARE(elsewhere.received().size(), 0);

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

    // The site's static pages run none of their own scripts; the partner's
    // login form keeps them.
    void scriptsRunOnlyOnThePartnerLogin_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("runs");
        QTest::newRow("terms") << int(WebScreen::Terms) << false;
        QTest::newRow("recovery") << int(WebScreen::Recovery) << false;
        QTest::newRow("partner login") << int(WebScreen::Partner) << true;
    }

    void scriptsRunOnlyOnThePartnerLogin()
    {
        QFETCH(int, screen);
        QFETCH(bool, runs);
        const QString path = pagePath(WebScreen(screen));
        m_site->setFault(path,
            devsite::FaultRule::page(htmlPage(QStringLiteral("页面原题"),
                QStringLiteral("<p>正文</p><script>document.title = '脚本改的题';</script>"))));
        RecordingRoot root(m_owner.get());
        platform::WebView* web = openWebScreen(WebScreen(screen), root);
        QVERIFY(web);
        auto closeRecovery = qScopeGuard([&] { qDeleteAll(root.presented); });
        QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QLatin1Char('/') + path), kPageTimeout);
        QCOMPARE(web->isJavaScriptEnabled(), runs);
        if (runs) {
            QTRY_COMPARE(web->title(), QStringLiteral("脚本改的题"));
        } else {
            QTRY_COMPARE(web->title(), QStringLiteral("页面原题"));
            QTest::qWait(300);
            QCOMPARE(web->title(), QStringLiteral("页面原题"));
        }
    }

    // Every web screen stays on the site it was opened for: a link, a
    // frame inside the page and a redirect to another port of this machine
    // reach nothing there, while the site's own frames still load.
    void otherSitesAreNotLoaded_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("kind");
        for (const auto& [name, screen] : { std::pair { "terms", WebScreen::Terms },
                 std::pair { "recovery", WebScreen::Recovery }, std::pair { "partner login", WebScreen::Partner } }) {
            for (const char* kind : { "link", "frame", "redirect" })
                QTest::addRow("%s: %s", name, kind) << int(screen) << QString::fromLatin1(kind);
        }
    }

    void otherSitesAreNotLoaded()
    {
        QFETCH(int, screen);
        QFETCH(QString, kind);
        testsupport::LocalHttpServer elsewhere;
        elsewhere.serveCanned(QStringLiteral("/elsewhere"), htmlPage(QStringLiteral("别处"), QStringLiteral("<p>别处</p>")).toUtf8(),
            200, "text/html; charset=utf-8");
        const QString away = elsewhere.url(QStringLiteral("/elsewhere")).toString();
        const QString path = pagePath(WebScreen(screen));
        // Links cover the whole page, so that a tap anywhere follows them.
        const auto wholePageLink = [](const QString& to) {
            return htmlPage(QStringLiteral("页面原题"),
                QStringLiteral("<a href=\"%1\" style=\"position:fixed;left:0;top:0;right:0;bottom:0;"
                               "display:block;font-size:40px\">链接</a>").arg(to));
        };
        const QString nextPage = QStringLiteral("z/event/1.html");
        if (kind == QLatin1String("link")) {
            // A link to another page of the site first, then from there one
            // to elsewhere.
            m_site->setFault(path, devsite::FaultRule::page(wholePageLink(QLatin1Char('/') + nextPage)));
            m_site->setFault(nextPage, devsite::FaultRule::page(wholePageLink(away)));
        } else if (kind == QLatin1String("frame")) {
            m_site->setFault(path, devsite::FaultRule::page(htmlPage(QStringLiteral("页面原题"),
                QStringLiteral("<iframe src=\"%1\"></iframe><iframe src=\"/z/app/mobile/ipad.html\"></iframe>")
                    .arg(away))));
        } else {
            m_site->setFault(path, devsite::FaultRule::redirectTo(away));
        }
        RecordingRoot root(m_owner.get());
        platform::WebView* web = openWebScreen(WebScreen(screen), root);
        QVERIFY(web);
        auto closeRecovery = qScopeGuard([&] { qDeleteAll(root.presented); });

        if (kind == QLatin1String("redirect")) {
            QTRY_VERIFY_WITH_TIMEOUT(requestsTo(*m_site, path) == 1 && !web->isLoading(), kPageTimeout);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QLatin1Char('/') + path), kPageTimeout);
            if (kind == QLatin1String("frame")) {
                // The site's own frame is loaded with the page.
                QCOMPARE(requestsTo(*m_site, "z/app/mobile/ipad.html"), 1);
            } else {
                // The site's own link is followed. The finger waits for the
                // busy indicator to go and the page to show; a tap on a page
                // not yet drawn is tapped again, as a person would.
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        if (loaded(web, QLatin1Char('/') + nextPage))
                            return true;
                        if (!loaded(web, QLatin1Char('/') + path)
                            || !web->findChildren<platform::ProgressHUD*>().isEmpty())
                            return false;
                        QTest::qWait(500);
                        return person::tap(web) && QTest::qWaitFor([&] { return web->isLoading(); }, 1000);
                    },
                    kPageTimeout));
                QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QLatin1Char('/') + nextPage)
                        && web->findChildren<platform::ProgressHUD*>().isEmpty(),
                    kPageTimeout);
                QTest::qWait(500);
                PERSON_TAP(web);
            }
        }
        // Given the time a page on this machine takes, nothing comes.
        QTest::qWait(1500);
        QCOMPARE(elsewhere.countFor(QStringLiteral("/elsewhere")), 0);
        QVERIFY(web->url().port() != elsewhere.port());
        QVERIFY(web->title() != QStringLiteral("别处"));
    }

    // Each web screen shows its spinner from its first frame, on top,
    // until its page has come (here a page the site answers slowly; the
    // first time in a run the engine also holds the main thread for
    // seconds while it starts).
    void spinnerFromTheFirstFrame_data()
    {
        QTest::addColumn<int>("screenIndex");
        QTest::newRow("user agreement") << int(WebScreen::Terms);
        QTest::newRow("password recovery") << int(WebScreen::Recovery);
        QTest::newRow("partner login") << int(WebScreen::Partner);
    }
    void spinnerFromTheFirstFrame()
    {
        QFETCH(int, screenIndex);
        const auto screen = WebScreen(screenIndex);
        RecordingRoot root(m_owner.get());
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 1500;
        m_site->setFault(pagePath(screen), slow);
        FirstFrames frames;
        qApp->installEventFilter(&frames);
        const auto stopWatching = qScopeGuard([&frames] { qApp->removeEventFilter(&frames); });
        QPointer<platform::WebView> web = openWebScreen(screen, root);
        QVERIFY(web);
        QTRY_VERIFY(frames.spinnerShown.contains(web.data()));
        QVERIFY2(frames.spinnerShown.value(web.data()), "the web screen's first frame shows no spinner");
        QVERIFY(web->isLoading());
        platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(web);
        QVERIFY(hud && hud->isVisible());
        // Above the page's own widget once that is made.
        QTRY_VERIFY(web->engineView());
        QVERIFY(web->children().indexOf(hud) > web->children().indexOf(web->engineView()));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(web, QLatin1Char('/') + pagePath(screen)), kPageTimeout);
        QTRY_VERIFY(!platform::ProgressHUD::HUDForView(web));
        if (screen == WebScreen::Recovery) {
            auto* page = qobject_cast<VEXOForgetPasswordViewController*>(root.presented.constFirst());
            QPointer<VEXOForgetPasswordViewController> guarded(page);
            PERSON_TAP(page->topUser()->backButton());
            QTRY_VERIFY(!guarded);
        }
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
