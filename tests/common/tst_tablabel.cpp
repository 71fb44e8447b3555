/*
 * Tests the head-bar tab label and its three kinds, checking both how they look and which touches
 * count as a tap. CountingTab counts calls to tapped() directly, and Listener records each
 * delegate call from the three tab kinds as a (tab, tag) pair. TabWindow puts one tab, with tag
 * kTabTag and a fixed frame, on an exposed window and sends touches through that window, so they
 * reach whatever widget lies under the point. releaseOnly and tapFlat instead send events straight
 * to the tab. The data tables pair each rule set or tab kind with the outcome expected from a
 * right-button tap, a release with no press, and a tap on a zero-height tab.
 */
#include "catalogue/VEXORecommendButton.h"
#include "common/VEXOTabLabel.h"
#include "library/VEXOBookShelfButton.h"
#include "library/VEXODownloadLabelButton.h"
#include "platform/Fonts.h"
#include "platform/ViewTag.h"

#include "support/Person.h"

#include <QTest>

#include <utility>

// This registration is what lets TapRules be used as a QTest data column and read back with
// QFETCH.
Q_DECLARE_METATYPE(VEXOTabLabel::TapRules)

namespace {

// TabWindow::show sets this tag on every tab, and the delegate tests expect it back as the tag in
// each call.
constexpr int kTabTag = 2001;
// countsWhereATouchEnds derives its end points from this frame's 120 by 28 size; for example, the
// right edge is (120, 14) in tab coordinates.
const QRect kTabFrame(40, 40, 120, 28);

// A tab that counts the taps it is handed.
class CountingTab : public VEXOTabLabel {
    Q_OBJECT
public:
    // The rules go straight to the base class, and they alone decide which touches reach tapped()
    // in these tests.
    CountingTab(TapRules rules, QWidget* parent)
        : VEXOTabLabel(rules, parent)
    {
    }
    // Tests reset this to 0 after each kind of touch, so each comparison sees only the taps of one
    // touch.
    int taps = 0;

protected:
    void tapped() override { ++taps; }
};

// The delegate of every kind of tab: what it was told, in order.
class Listener : public VEXORecommendButtonDelegate,
                 public VEXOBookShelfButtondelegate,
                 public VEXODownloadLabelButtonDelegate {
public:
    // Calls are appended in the order they arrive, so comparing with a one-element list checks
    // that there was exactly one call, from the right tab, carrying the right tag.
    QList<std::pair<QWidget*, int>> heard;
    void recommendLabel(VEXORecommendButton* label, int labelTag) override { heard.append({ label, labelTag }); }
    void myLabel(VEXOBookShelfButton* label, int tag) override { heard.append({ label, tag }); }
    void downloadBtnTouch(VEXODownloadLabelButton* label, int labelTag) override
    {
        heard.append({ label, labelTag });
    }
};

// The kind "home" gives a recommend tab and "shelf" gives a bookshelf tab; any other kind,
// including "download", falls through to a download tab. All three are wired to the same listener.
platform::Label* makeTab(const QString& kind, QWidget* parent, Listener* listener)
{
    if (kind == QLatin1String("home")) {
        auto* tab = new VEXORecommendButton(parent);
        tab->setDelegate(listener);
        return tab;
    }
    if (kind == QLatin1String("shelf")) {
        auto* tab = new VEXOBookShelfButton(parent);
        tab->setDelegate(listener);
        return tab;
    }
    auto* tab = new VEXODownloadLabelButton(parent);
    tab->setDelegate(listener);
    return tab;
}

// A window with one tab on it, as a head bar holds its tabs.
class TabWindow {
public:
    QWidget window;

    TabWindow() { window.resize(400, 200); }

    // The tag, text and frame are set before the window is shown. The result tells the caller
    // whether the window was exposed, and tests QVERIFY it before touching anything.
    bool show(platform::Label* tab)
    {
        platform::setTag(tab, kTabTag);
        tab->setText(QStringLiteral("正在下载"));
        tab->setGeometry(kTabFrame);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // A whole touch of `button` at the tab's centre, through the window.
    void tapWith(QWidget* tab, Qt::MouseButton button)
    {
        // The event is sent to the window handle, so the tab's centre is first mapped into window
        // coordinates; Qt then routes the press to the widget under that point.
        const QPoint at = tab->mapTo(&window, tab->rect().center());
        QTest::mousePress(window.windowHandle(), button, {}, at);
        QTest::mouseRelease(window.windowHandle(), button, {}, at);
    }
};

// The end of a touch whose start the tab never saw.
void releaseOnly(QWidget* tab)
{
    // The release goes to the widget directly, at its centre, with no matching press before it.
    QTest::mouseRelease(tab, Qt::LeftButton, {}, tab->rect().center());
}

// A whole touch on a tab laid out with no height: no finger reaches it
// through the window, so the events go to it straight.
void tapFlat(QWidget* tab)
{
    // With zero height the tab's rect is empty, so the press and release at (width/2, 0) land on
    // its top line only.
    tab->resize(tab->width(), 0);
    const QPoint at(tab->width() / 2, 0);
    QTest::mousePress(tab, Qt::LeftButton, {}, at);
    QTest::mouseRelease(tab, Qt::LeftButton, {}, at);
}

} // namespace

// Each slot builds its own window and tab, so the data rows don't share any state.
class TestTabLabel : public QObject {
    Q_OBJECT
private slots:
    void looksLikeAHeadBarTab()
    {
        // The tab is built with no rules and no parent, so only its default styling is checked.
        CountingTab tab({}, nullptr);
        QCOMPARE(tab.font(), platform::Fonts::helveticaBold(18));
        QCOMPARE(tab.textColor(), QColor(Qt::white));
        // An alpha of 0 means the label paints no background of its own.
        QCOMPARE(tab.backgroundColor().alpha(), 0);
        QCOMPARE(tab.alignment(), Qt::AlignCenter);
        QVERIFY(tab.isUserInteractionEnabled());
    }

    void followsItsRules_data()
    {
        QTest::addColumn<VEXOTabLabel::TapRules>("rules");
        QTest::addColumn<int>("otherButtonTaps");
        QTest::addColumn<int>("releaseOnlyTaps");
        QTest::addColumn<int>("flatTaps");
        // With no rules, each odd touch taps once. Each single flag blocks just one of them:
        // MainButtonOnly blocks the right button, BegunHere blocks the bare release, and
        // NotWhenFlat blocks the zero-height tap. The last row combines two flags.
        QTest::newRow("none") << VEXOTabLabel::TapRules() << 1 << 1 << 1;
        QTest::newRow("main button only") << VEXOTabLabel::TapRules(VEXOTabLabel::MainButtonOnly) << 0 << 1 << 1;
        QTest::newRow("begun here") << VEXOTabLabel::TapRules(VEXOTabLabel::BegunHere) << 1 << 0 << 1;
        QTest::newRow("not when flat") << VEXOTabLabel::TapRules(VEXOTabLabel::NotWhenFlat) << 1 << 1 << 0;
        QTest::newRow("main button, begun here")
            << (VEXOTabLabel::MainButtonOnly | VEXOTabLabel::BegunHere) << 0 << 0 << 1;
    }
    void followsItsRules()
    {
        QFETCH(VEXOTabLabel::TapRules, rules);
        QFETCH(int, otherButtonTaps);
        QFETCH(int, releaseOnlyTaps);
        QFETCH(int, flatTaps);
        TabWindow w;
        auto* tab = new CountingTab(rules, &w.window);
        QVERIFY(w.show(tab));

        // A plain tap has to count exactly once under every rule set before the odd touches are
        // tried.
        PERSON_TAP(tab);
        QCOMPARE(tab->taps, 1);
        tab->taps = 0;
        w.tapWith(tab, Qt::RightButton);
        QCOMPARE(tab->taps, otherButtonTaps);
        tab->taps = 0;
        releaseOnly(tab);
        QCOMPARE(tab->taps, releaseOnlyTaps);
        tab->taps = 0;
        tapFlat(tab);
        QCOMPARE(tab->taps, flatTaps);
    }

    void countsWhereATouchEnds_data()
    {
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<int>("taps");
        const int w = kTabFrame.width();
        const int h = kTabFrame.height();
        QTest::newRow("left edge") << QPoint(0, h / 2) << 1;
        QTest::newRow("right edge") << QPoint(w, h / 2) << 1;
        QTest::newRow("top edge") << QPoint(w / 2, 0) << 1;
        // Only the top bounds it: a finger that slid down off it still taps.
        QTest::newRow("below") << QPoint(w / 2, h + 20) << 1;
        QTest::newRow("left of it") << QPoint(-1, h / 2) << 0;
        QTest::newRow("right of it") << QPoint(w + 1, h / 2) << 0;
        QTest::newRow("above") << QPoint(w / 2, -1) << 0;
    }
    void countsWhereATouchEnds()
    {
        QFETCH(QPoint, end);
        QFETCH(int, taps);
        TabWindow w;
        // Both flags are set, so the press at the centre is a main-button touch begun on the tab,
        // and only where the release lands decides the count.
        auto* tab = new CountingTab(VEXOTabLabel::MainButtonOnly | VEXOTabLabel::BegunHere, &w.window);
        QVERIFY(w.show(tab));
        QVERIFY(person::press(tab, tab->rect().center()));
        person::release(tab, end);
        QCOMPARE(tab->taps, taps);
    }

    void eachTabTellsItsDelegate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("otherButtonTells");
        QTest::addColumn<bool>("releaseOnlyTells");
        QTest::addColumn<bool>("flatTells");
        // The home tab tells its delegate only on the flat tap. The shelf tab tells it on the
        // right button and on the bare release, but not when flat. The download tab tells it only
        // on the bare release.
        QTest::newRow("home") << "home" << false << false << true;
        QTest::newRow("shelf") << "shelf" << true << true << false;
        QTest::newRow("download") << "download" << false << true << false;
    }
    void eachTabTellsItsDelegate()
    {
        QFETCH(QString, kind);
        QFETCH(bool, otherButtonTells);
        QFETCH(bool, releaseOnlyTells);
        QFETCH(bool, flatTells);
        Listener listener;
        TabWindow w;
        platform::Label* tab = makeTab(kind, &w.window, &listener);
        QVERIFY(w.show(tab));
        QCOMPARE(tab->font(), platform::Fonts::helveticaBold(18));
        QVERIFY(tab->isUserInteractionEnabled());

        PERSON_TAP(tab);
        // One call from this tab with kTabTag is the only answer that counts as "told".
        const QList<std::pair<QWidget*, int>> once { { tab, kTabTag } };
        QCOMPARE(listener.heard, once);
        listener.heard.clear();
        w.tapWith(tab, Qt::RightButton);
        // Comparing the whole list with once makes no call, and also two or more calls, count as
        // not told.
        QCOMPARE(listener.heard == once, otherButtonTells);
        listener.heard.clear();
        releaseOnly(tab);
        QCOMPARE(listener.heard == once, releaseOnlyTells);
        listener.heard.clear();
        tapFlat(tab);
        QCOMPARE(listener.heard == once, flatTells);
    }
};

QTEST_MAIN(TestTabLabel)
#include "tst_tablabel.moc"
