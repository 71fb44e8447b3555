// The reader's menus on their own, with a recording stand-in for the reading
// screen: the page slider's release, the brightness panel's values and its
// closing, the status line, and the comment switches of the page-comment
// menu.

#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOReadScreenActions.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "service/NetworkReachability.h"
#include "state/VEXOUserConfig.h"
#include "support/TestHome.h"

#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTime>

#include <memory>

namespace {

// Records what the menus ask of the reading screen.
class RecordingScreen : public VEXOReadScreenActions, public VEXOTuCaoMenuViewDelegate {
public:
    QList<int> quickTurns;
    QList<float> luminance;
    QList<bool> shown;
    QList<bool> played;

    void backPreviousPage() override { }
    void popUpChapterView() override { }
    void swtichScreen() override { }
    void popUpLuminanceView() override { }
    void addBookmark() override { }
    void popUpBookmarkView() override { }
    void popUpHelpView() override { }
    void quickTurnPage(int index) override { quickTurns << index; }
    void popUpTucaoInputView() override { }
    void sliderCurrentValueChanged(float value) override { luminance << value; }
    void requestPageWithIndex(int) override { }
    void loadingCurrentPage() override { }
    void showMenuView(bool) override { }
    int getCurrentScreenState() const override { return 1; }

    void showTucao(bool show) override { shown << show; }
    void playTucao(bool play) override { played << play; }
    void previous() override { }
    void nextBtn() override { }
};

} // namespace

class TestReaderMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
    }

    // A release below the half of a page stays on it, from the half on it
    // goes to the next.
    void sliderReleaseGoesToThePage_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("page");
        QTest::newRow("on a page") << 4.0 << 4;
        QTest::newRow("just below the half") << 4.49 << 4;
        QTest::newRow("the half") << 4.5 << 5;
        QTest::newRow("two and a half") << 2.5 << 3;
        QTest::newRow("the last page") << 9.0 << 9;
    }
    void sliderReleaseGoesToThePage()
    {
        QFETCH(double, value);
        QFETCH(int, page);
        RecordingScreen screen;
        VEXOMenuView menu(QRect(0, 0, 1024, 768), &screen);
        menu.setSliderMaximum(9);
        menu.turnPageSlider()->setEnabled(true);
        menu.setSliderValue(value);
        emit menu.turnPageSlider()->sliderReleased();
        QCOMPARE(screen.quickTurns, QList<int> { page });
    }

    // The veil's alpha runs from 0 (slider right) to 1/1.2 (slider left);
    // the panel opens at 1 - L, so after 0.4 (alpha 0.5) it opens at 0.5.
    void brightnessPanelValues()
    {
        RecordingScreen screen;
        QWidget view;
        view.resize(1024, 768);
        auto* panel = new VEXOAdjustLuminanceView(view.rect(), 0.25f, &screen, &view);
        QCOMPARE(panel->sliderValue(), 0.75);
        QVERIFY(screen.luminance.isEmpty());
        panel->slider()->setValue(panel->slider()->minimum());
        panel->slider()->setValue(panel->slider()->maximum());
        panel->slider()->setValue(qRound(panel->slider()->maximum() * 0.4));
        QCOMPARE(screen.luminance.size(), 3);
        QVERIFY(qFuzzyCompare(screen.luminance[0], 1.0f / 1.2f));
        QCOMPARE(screen.luminance[1], 0.0f);
        QVERIFY(qFuzzyCompare(screen.luminance[2], 0.5f));
        delete panel;

        auto* again = new VEXOAdjustLuminanceView(view.rect(), screen.luminance[2], &screen, &view);
        QVERIFY(qAbs(again->sliderValue() - 0.5) < 1e-3);
        delete again;
    }

    // A tap on the clear full-screen button closes the panel: its views go
    // and it removes itself, once, however often it is tapped.
    void brightnessPanelCloses_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("panelFrame");
        QTest::newRow("landscape") << QRect(0, 0, 1024, 768) << QRect(256, 634, 351, 69);
        QTest::newRow("portrait") << QRect(0, 0, 768, 1024) << QRect(128, 895, 351, 69);
    }
    void brightnessPanelCloses()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, panelFrame);
        RecordingScreen screen;
        QWidget view;
        view.resize(frame.size());
        view.show();
        QPointer<VEXOAdjustLuminanceView> panel = new VEXOAdjustLuminanceView(frame, 0.f, &screen, &view);
        QPointer<QWidget> inner = panel->panel();
        QPointer<QPushButton> mask = panel->maskButton();
        QCOMPARE(inner->geometry(), panelFrame);
        QCOMPARE(mask->geometry(), frame);
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(panel); // removed later, from the event loop
        panel->mengbanBtnClick();
        QTRY_VERIFY(!panel);
        QVERIFY(!inner && !mask);
        QCOMPARE(view.findChildren<QWidget*>().size(), 0);
    }

    void statusLine_data()
    {
        QTest::addColumn<double>("battery");
        QTest::addColumn<int>("network");
        QTest::addColumn<QString>("line");
        QTest::newRow("wifi") << 0.85 << int(NetworkReachability::ReachableViaWiFi) << QStringLiteral("电量: 85%14:05  WIFI");
        QTest::newRow("mobile") << 1.0 << int(NetworkReachability::ReachableViaWWAN) << QStringLiteral("电量: 100%14:05  3G");
        QTest::newRow("no network") << 0.0 << int(NetworkReachability::NotReachable)
                                    << QStringLiteral("电量: 0%14:05  disconnect");
        QTest::newRow("battery unknown") << -1.0 << int(NetworkReachability::ReachableViaWiFi)
                                         << QStringLiteral("电量: 14:05  WIFI");
    }
    void statusLine()
    {
        QFETCH(double, battery);
        QFETCH(int, network);
        QFETCH(QString, line);
        QCOMPARE(VEXOTuCaoMenuView::systemMessage(battery, QTime(14, 5), network), line);
    }

    // The menu opens in the stored comment state; hiding stores it and stops
    // the playing; play does nothing while the comments are hidden.
    void commentSwitches_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored shown") << true;
        QTest::newRow("stored hidden") << false;
    }
    void commentSwitches()
    {
        QFETCH(bool, stored);
        VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
        config.setIsDisplayTuCao(stored);
        RecordingScreen screen;
        VEXOTuCaoMenuView menu(QRect(0, 0, 1024, 768), &screen);
        menu.show();
        QCOMPARE(menu.showTucaoflag(), stored);
        QCOMPARE(screen.shown, QList<bool> { stored });
        QCOMPARE(config.isDisplayTuCao(), stored);

        if (!stored) {
            QTest::mouseClick(menu.fanButton(703), Qt::LeftButton);
            QVERIFY(screen.played.isEmpty());
            QVERIFY(!menu.playTucaoflag());
            menu.showTucaoBtn();
        }
        QVERIFY(menu.showTucaoflag() && menu.playTucaoflag());
        menu.playTucaoBtn();
        QCOMPARE(screen.played, QList<bool> { false });
        menu.playTucaoBtn();
        QCOMPARE(screen.played, (QList<bool> { false, true }));
        menu.showTucaoBtn();
        QVERIFY(!menu.showTucaoflag() && !menu.playTucaoflag());
        QCOMPARE(screen.shown.last(), false);
        QCOMPARE(config.isDisplayTuCao(), false);
        menu.playTucaoBtn();
        QCOMPARE(screen.played.size(), 2);
    }

    // The fan opens above the holder and closes below the menu's edge.
    void fanOpensAndCloses()
    {
        RecordingScreen screen;
        VEXOTuCaoMenuView menu(QRect(0, 0, 1024, 768), &screen);
        menu.show();
        QCOMPARE(menu.fanButton(700)->geometry(), QRect(974, 768, 50, 50));
        QTest::mouseClick(menu.mainButton(), Qt::LeftButton);
        QTRY_VERIFY(menu.isFanOpen());
        QTRY_COMPARE(menu.fanButton(700)->geometry(), QRect(974, 708 - 275, 50, 50));
        QCOMPARE(menu.fanButton(704)->geometry(), QRect(974, 708 - 55, 50, 50));
        menu.hideTucaoMenu();
        QVERIFY(!menu.isFanOpen());
        QCOMPARE(menu.fanButton(702)->geometry(), QRect(974, 768, 50, 50));
    }
};

QTEST_MAIN(TestReaderMenus)
#include "tst_readermenus.moc"
