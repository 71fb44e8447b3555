// The web view's engine is a library of its own: nothing of Qt WebEngine
// (nor Quick, Qml, Positioning, PrintSupport) is mapped until the first web
// view, which then shows pages and asks its delegate as before. The process
// does not ask for shared GL contexts before its application object, just
// like the app.

#include "account/VEXOAccountAddresses.h"
#include "platform/WebView.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The shared libraries of this process whose file name holds `part`.
QStringList mappedLibraries(const QString& part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.lastIndexOf('/');
        if (slash < 0)
            continue;
        const QString name = QString::fromUtf8(line.mid(slash + 1));
        if (name.contains(part) && !found.contains(name))
            found << name;
    }
    return found;
}

class Refuser : public QObject, public platform::WebViewDelegate {
public:
    QList<QUrl> asked;
    bool refuse = false;
    bool shouldStartLoadWithRequest(platform::WebView*, const QUrl& url, NavigationType) override
    {
        asked << url;
        return !refuse;
    }
};

const bool kSandboxOff = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

} // namespace

class TestWebView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;

private slots:
    void initTestCase()
    {
        QVERIFY(kSandboxOff);
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
    }

    // Runs first: until a web view is made, no part of the engine is in
    // the process.
    void nothingOfTheEngineBeforeTheFirstWebView()
    {
        QVERIFY(!platform::WebView::isEngineLoaded());
        for (const char* part : { "WebEngine", "Qt6Quick", "Qt6Qml", "Positioning", "PrintSupport" })
            QVERIFY2(mappedLibraries(QLatin1String(part)).isEmpty(),
                qPrintable(mappedLibraries(QLatin1String(part)).join(QLatin1Char(' '))));
    }

    void theFirstWebViewLoadsTheEngineAndShowsAPage()
    {
        Refuser delegate;
        platform::WebView view;
        view.resize(600, 400);
        view.setDelegate(&delegate);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Made once the view has been drawn.
        QTRY_VERIFY(platform::WebView::isEngineLoaded());
        QVERIFY(!mappedLibraries(QStringLiteral("WebEngineCore")).isEmpty());

        QSignalSpy finished(&view, &platform::WebView::loadFinished);
        const QUrl page = VEXOAccountAddresses::licensePage();
        view.loadRequest(page);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.last().at(0).toBool(), true);
        QCOMPARE(view.url().path(), page.path());
        QVERIFY(!view.isLoading());
        QVERIFY(delegate.asked.contains(page));

        // The delegate still decides: a refused page is not shown.
        delegate.refuse = true;
        QUrl other = page;
        other.setPath(QStringLiteral("/z/help/other.html"));
        finished.clear();
        view.loadRequest(other);
        QTRY_VERIFY_WITH_TIMEOUT(delegate.asked.contains(other), 20000);
        QTest::qWait(200);
        QCOMPARE(view.url().path(), page.path());

        // A script runs in the page and answers on the main thread.
        QVariant answer;
        view.evaluateJavaScript(QStringLiteral("1 + 2"), [&answer](const QVariant& v) { answer = v; });
        QTRY_COMPARE_WITH_TIMEOUT(answer.toInt(), 3, 20000);
    }

    // A second view reuses the loaded engine; an address that is not a web
    // page fails without reaching the engine.
    void aSecondViewAndANonWebAddress()
    {
        platform::WebView view;
        QSignalSpy finished(&view, &platform::WebView::loadFinished);
        view.loadRequest(QUrl(QStringLiteral("file:///etc/passwd")));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(view.url().isEmpty());
    }
};

QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
