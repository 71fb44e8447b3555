// The navigation stack: what each screen hears, in which order, and that a
// removed screen goes exactly once, animated or not.

#include "platform/Animation.h"
#include "platform/NavigationController.h"

#include <QPointer>
#include <QTest>

namespace {

QStringList g_events;

class Screen : public platform::ViewController {
public:
    explicit Screen(const QString& name)
        : m_name(name)
    {
    }
    void viewDidLoad() override { g_events << m_name + ":load"; }
    void viewWillAppear(bool) override { g_events << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { g_events << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { g_events << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { g_events << m_name + ":didDisappear"; }

private:
    QString m_name;
};

// Builds a shown and a hidden view when it loads.
class Builder : public platform::ViewController {
public:
    QWidget* shown = nullptr;
    QWidget* hidden = nullptr;
    void viewDidLoad() override
    {
        shown = new QWidget(this);
        hidden = new QWidget(this);
        hidden->hide();
    }
};

} // namespace

class TestNavigationController : public QObject {
    Q_OBJECT

private slots:
    void init() { g_events.clear(); }

    void pushAndPop_data()
    {
        QTest::addColumn<double>("timeScale");
        QTest::newRow("animated, finished at once") << 0.0;
        QTest::newRow("animated, real time") << 1.0;
    }

    void pushAndPop()
    {
        QFETCH(double, timeScale);
        platform::setAnimationTimeScale(timeScale);
        QWidget window;
        window.resize(539, 622);
        auto* nav = new platform::NavigationController(new Screen("a"), &window);
        nav->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(g_events, QStringList({ "a:load", "a:willAppear", "a:didAppear" }));

        g_events.clear();
        QPointer<platform::ViewController> b = new Screen("b");
        nav->pushViewController(b, true);
        QCOMPARE(nav->topViewController(), b.data());
        QTRY_COMPARE(g_events, QStringList({ "b:load", "a:willDisappear", "b:willAppear", "a:didDisappear", "b:didAppear" }));
        QCOMPARE(b->geometry(), nav->rect());
        QVERIFY(!nav->rootViewController()->isVisible());

        g_events.clear();
        QPointer<platform::ViewController> c = new Screen("c");
        nav->pushViewController(c, false);
        nav->pushViewController(c, false); // already there: nothing
        QCOMPARE(nav->viewControllers().size(), 3);
        g_events.clear();
        nav->popToRootViewControllerAnimated(true);
        QCOMPARE(nav->viewControllers().size(), 1);
        QTRY_VERIFY(!b && !c);
        QCOMPARE(g_events, QStringList({ "c:willDisappear", "a:willAppear", "c:didDisappear", "a:didAppear" }));
        QVERIFY(nav->rootViewController()->isVisible());
        QCOMPARE(nav->popViewControllerAnimated(true), nullptr); // never the root
        platform::setAnimationTimeScale(0);
    }

    // Views a screen builds when it loads show, as the toolkit's do, whether
    // it loads as the first screen of a stack on show or on a push; a view
    // it hides stays hidden.
    void builtViewsShow()
    {
        QWidget window;
        window.resize(539, 622);
        auto* first = new Builder;
        auto* nav = new platform::NavigationController(first, &window);
        nav->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pushed = new Builder;
        nav->pushViewController(pushed, false);
        for (Builder* screen : { first, pushed }) {
            QVERIFY(screen->shown && screen->shown->isVisibleTo(screen));
            QVERIFY(!screen->hidden->isVisibleTo(screen));
        }
    }

    // A pop while the push is still sliding leaves the right screen shown.
    void popDuringPush()
    {
        platform::setAnimationTimeScale(1);
        QWidget window;
        window.resize(539, 622);
        auto* nav = new platform::NavigationController(new Screen("a"), &window);
        nav->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<platform::ViewController> b = new Screen("b");
        nav->pushViewController(b, true);
        nav->popViewControllerAnimated(true);
        QTRY_VERIFY(!b);
        QTest::qWait(400);
        QVERIFY(nav->topViewController()->isVisible());
        QCOMPARE(nav->topViewController()->geometry(), nav->rect());
        platform::setAnimationTimeScale(0);
    }
};

QTEST_MAIN(TestNavigationController)
#include "tst_navigationcontroller.moc"
