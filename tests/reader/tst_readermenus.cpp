// The reader's menus: the page slider's release, the brightness panel's
// values and its closing and the status line on their own, with a recording
// stand-in for the reading screen; then the page-comment menu in the reader
// as the app makes it, against the stand-in site, reached as a person does:
// a tap on the page shows it, its holder opens the fan, and the fan's
// buttons show, play, page through and write the comments.

#include "ReaderFixture.h"
#include "account/VEXOFoxMenoyTopUpViewController.h"
#include "account/VEXOUserRootView.h"
#include "common/VEXOScreenMakers.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"
#include "reader/VEXOAdjustLuminanceView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReadScreenActions.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "reader/VEXOTuCaoInputView.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "service/NetworkReachability.h"
#include "service/Reachability.h"
#include "service/VEXOAddTucaoService.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "support/TestWaits.h"
#include "support/Person.h"
#include "support/TextFit.h"
#include "support/ServiceRecorder.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTime>

#include <limits>
#include <memory>

namespace {

// Records what the menus ask of the reading screen.
class RecordingScreen : public VEXOReadScreenActions {
public:
    QList<int> quickTurns;
    QList<float> luminance;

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
    bool isMenuHidden() const override { return false; }
    int getCurrentScreenState() const override { return 1; }
};

QWidget* holderOf(VEXOTuCaoMenuView* menu)
{
    return platform::viewWithTag(menu, 705);
}

QWidget* stripOf(VEXOTuCaoMenuView* menu)
{
    return platform::viewWithTag(menu, 706);
}

using testsupport::shownNoticeOn;

// Whether the button looks more like the picture `is` than like `isNot`.
bool looksLike(QWidget* button, const QString& is, const QString& isNot)
{
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto distance = [&](const QString& name) {
        const QImage picture = platform::ImageLibrary::pixmap(name)
                                   .toImage()
                                   .scaled(shown.size())
                                   .convertToFormat(QImage::Format_ARGB32);
        qint64 sum = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = picture.pixel(x, y);
                sum += qAbs(qGreen(a) - qGreen(b)) + qAbs(qRed(a) - qRed(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        }
        return sum;
    };
    return distance(is) < distance(isNot);
}

} // namespace

class TestReaderMenus : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    QString m_comicId;
    QString m_chapterId;

    VEXOTuCaoMenuView* tucaoMenu() const { return m_fx.screen()->comicViewManager()->tucaoMenuView(); }
    QRect onScreen(const QWidget* w) const { return QRect(w->mapTo(m_fx.screen(), QPoint(0, 0)), w->size()); }

    // The reader as the app makes it on the chapter's first page, its image
    // and comments delivered.
    bool openReader(bool portrait)
    {
        m_fx.turn(portrait);
        m_fx.open(m_comicId, m_chapterId);
        return m_fx.waitForReader(true)
            && m_fx.screen()->size() == (portrait ? QSize(768, 1024) : QSize(1024, 768));
    }

    // A tap on the page when the menu is hidden, then the holder: the fan
    // stands open.
    bool openFan() { return m_fx.openCommentFan(700); }

    // Comments of the signed-in reader on the chapter's first page; the id of
    // the first.
    QString addComments(int count)
    {
        m_fx.signIn(QStringLiteral("reader"));
        QString first;
        for (int i = 0; i < count; ++i) {
            VEXOAddTucaoService add;
            add.setObjectId(m_fx.site().chapter(m_chapterId)->pages.first().pageId);
            add.setContent(QStringLiteral("第%1条").arg(i + 1));
            add.setCreateTime(QDateTime::currentDateTime());
            add.setX(40 + 10 * i);
            add.setY(60 + 40 * i);
            add.setWidth(120);
            add.setHeight(30);
            testsupport::ServiceRecorder recorder;
            add.asynchronousRequestWithDelegate(&recorder);
            if (!QTest::qWaitFor([&] { return recorder.calls == 1; }, testsupport::waitMs(5000)))
                return QString();
            if (first.isEmpty())
                first = add.tucaoId();
        }
        return first;
    }

    bool bubbleShown(const QString& tucaoId) const
    {
        for (TucaoView* bubble : m_fx.shownPage()->tucaoViewLists()) {
            if (bubble->tucao().tucaoId() == tucaoId)
                return bubble->isVisibleTo(m_fx.shownPage());
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        // The user panel as the app makes it.
        VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* { return new VEXOUserRootView(frame); });
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_comicId = comic.comicId;
        m_chapterId = comic.chapters.first().chapterId;
    }

    void init() { m_fx.signOut(); }

    void cleanup()
    {
        m_fx.closeReader();
        m_fx.turn(false);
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

    // While the thumb is dragged the page text tells the page a release
    // would open (the last page with the thumb at the end); the pages turn
    // only on the release.
    void sliderTextFollowsTheThumb_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void sliderTextFollowsTheThumb()
    {
        QFETCH(bool, portrait);
        QVERIFY(openReader(portrait));
        QVERIFY(m_fx.showMenu());
        VEXOMenuView* bars = m_fx.screen()->menuView();
        QSlider* slider = bars->turnPageSlider();
        const int count = int(m_fx.screen()->readComicManager()->pageList().size());
        QVERIFY(count > 2);
        const QString first = QStringLiteral("1/%1").arg(count);
        QCOMPARE(bars->pagePercent()->text(), first);
        // The thumb (22 points wide) stands at the slider's left end.
        const int y = slider->height() / 2;
        QVERIFY(person::press(slider, QPoint(11, y)));
        for (int x = 11; x <= slider->width() / 2; x += 20)
            person::moveTo(slider, QPoint(x, y));
        person::moveTo(slider, QPoint(slider->width() / 2, y));
        const int middle = VEXOMenuView::pageForSliderValue(bars->sliderValue());
        QVERIFY2(middle > 0 && middle < count - 1, qPrintable(QString::number(middle)));
        QCOMPARE(bars->pagePercent()->text(), QStringLiteral("%1/%2").arg(middle + 1).arg(count));
        for (int x = slider->width() / 2; x < slider->width() + 40; x += 20)
            person::moveTo(slider, QPoint(x, y));
        QCOMPARE(bars->pagePercent()->text(), QStringLiteral("%1/%1").arg(count));
        QCOMPARE(m_fx.screen()->currentPageIndex(), 0);
        person::release(slider, QPoint(slider->width() + 40, y));
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), count - 1);
        QCOMPARE(bars->pagePercent()->text(), QStringLiteral("%1/%1").arg(count));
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
    // and it removes itself.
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
        PERSON_TAP_AT(mask.data(), QPoint(10, 10));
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

    // ---- The page-comment menu in the reader, reached as a person does ----

    // The page's comment count of the chapter answer, huge or negative: 0
    // for a negative count, the largest that the button's 36 points hold for
    // a huge one, whole.
    void serverCommentCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("huge") << std::numeric_limits<int>::max() << "9999";
        QTest::newRow("negative") << -7 << "0";
    }
    void serverCommentCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        m_fx.site().setFault(
            QStringLiteral("ios/pad/chapter_127.php"), devsite::FaultRule::numbers(QStringLiteral("total_tucao"), count));
        const auto clear = qScopeGuard([this] { m_fx.clearSite(); });
        QVERIFY(openReader(false));
        PERSON_TAP(m_fx.shownPage());
        VEXOTuCaoMenuView* menu = tucaoMenu();
        QVERIFY(menu->isVisibleTo(m_fx.screen()));
        platform::Label* label = menu->tucaoNumLabel();
        QCOMPARE(label->text(), text);
        QCOMPARE(label->visibleLines(), QStringList { text });
    }

    // The menu is hidden after the first page's turn; a tap on the page
    // shows it at once, its holder over the bars that follow; a turn hides
    // it again, and a second tap (the bars go) keeps it. Its status strip
    // lies on the bottom bar's empty left end in landscape; in portrait,
    // where it would cross the bar's first button, it shows once the bars
    // go.
    void pageTapShowsTheCommentMenu_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QRect>("holder");
        QTest::addColumn<QRect>("strip");
        QTest::newRow("landscape") << false << QRect(968, 712, 56, 56) << QRect(0, 747, 240, 21);
        QTest::newRow("portrait") << true << QRect(712, 968, 56, 56) << QRect(0, 1003, 240, 21);
    }
    void pageTapShowsTheCommentMenu()
    {
        QFETCH(bool, portrait);
        QFETCH(QRect, holder);
        QFETCH(QRect, strip);
        QVERIFY(openReader(portrait));
        VEXOTuCaoMenuView* menu = tucaoMenu();
        QVERIFY(!menu->isVisibleTo(m_fx.screen()));
        QVERIFY(!person::whyNotReachable(menu->mainButton()).isEmpty());

        PERSON_TAP(m_fx.shownPage());
        // At once, before the bars.
        QVERIFY(menu->isVisibleTo(m_fx.screen()));
        QVERIFY(m_fx.screen()->isMenuHidden());
        QCOMPARE(onScreen(holderOf(menu)), holder);
        QCOMPARE(onScreen(stripOf(menu)), strip);
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        // The bars do not cover it.
        QCOMPARE(person::whyNotReachable(menu->mainButton()), QString());
        QCOMPARE(stripOf(menu)->isVisibleTo(m_fx.screen()), !portrait);
        if (!portrait)
            QCOMPARE(m_fx.screen()->childAt(strip.center()), static_cast<QWidget*>(menu));
        else
            QCOMPARE(person::whyNotReachable(m_fx.screen()->menuView()->screenStateButton(), QPoint(10, 45)), QString());

        person::key(m_fx.screen(), Qt::Key_Right);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 1);
        QVERIFY(!menu->isVisibleTo(m_fx.screen()));
        QVERIFY(m_fx.screen()->isMenuHidden());

        // Taps apart enough not to make a double tap.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(m_fx.shownPage());
        QVERIFY(menu->isVisibleTo(m_fx.screen()));
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(m_fx.screen()->isMenuHidden());
        QVERIFY(menu->isVisibleTo(m_fx.screen()));
        QCOMPARE(person::whyNotReachable(menu->mainButton()), QString());
        QVERIFY(stripOf(menu)->isVisibleTo(m_fx.screen()));
        QCOMPARE(m_fx.screen()->childAt(strip.center()), static_cast<QWidget*>(menu));
    }

    // Offline, the strip's battery, time and network line reads whole (its
    // last word the site's "disconnect", not a cut "disco…") and the page
    // line beside it still fits, in both orientations. The line is looked
    // at again now instead of at the strip's next 30-second look.
    void offlineStatusLineIsWhole_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void offlineStatusLineIsWhole()
    {
        QFETCH(bool, portrait);
        QVERIFY(openReader(portrait));
        VEXOTuCaoMenuView* menu = tucaoMenu();
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        // A second tap sends the bars away: in portrait the strip shows then.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(m_fx.screen()->isMenuHidden());
        QWidget* strip = stripOf(menu);
        QVERIFY(strip->isVisibleTo(m_fx.screen()));

        m_fx.site().stop();
        const auto back = qScopeGuard([this] { QVERIFY(m_fx.site().startAgain()); });
        QTRY_VERIFY_WITH_TIMEOUT(
            [] {
                bool known = false;
                return Reachability::lastKnownStatus(&known) == NetworkReachability::NotReachable && known;
            }(),
            testsupport::waitMs(10000));
        menu->getCurrentSystemMes();
        platform::Label* line = menu->systemMesLabel();
        QVERIFY2(line->text().endsWith(QStringLiteral("  disconnect")), qPrintable(line->text()));
        QCOMPARE(line->visibleLines(), QStringList { line->text() });
        const QRect shown(QPoint(0, 0), strip->size());
        QVERIFY(shown.contains(line->geometry()));
        QVERIFY(QRectF(line->geometry()).contains(testsupport::drawnLines(line)));
        QVERIFY(shown.contains(menu->tucaoMesLabel()->geometry()));
        const QStringList problems = testsupport::textsThatDoNotFit(strip);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // A finger held on the page and lifted is no tap: neither the menu nor
    // the bars come.
    void holdOnThePageIsNoTap()
    {
        QVERIFY(openReader(false));
        VEXOTuCaoMenuView* menu = tucaoMenu();
        QVERIFY(person::longPress(m_fx.shownPage(), 1000));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!menu->isVisibleTo(m_fx.screen()));
        QVERIFY(m_fx.screen()->isMenuHidden());
    }

    // The holder opens the fan above itself and closes it below the screen's
    // edge; open, every button can be reached.
    void fanOpensAndCloses_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QPoint>("openAt"); // button 700's origin; the others 55 apart below it
        QTest::addColumn<QPoint>("closedAt");
        QTest::newRow("landscape") << false << QPoint(974, 708 - 275) << QPoint(974, 768);
        QTest::newRow("portrait") << true << QPoint(718, 964 - 275) << QPoint(718, 1024);
    }
    void fanOpensAndCloses()
    {
        QFETCH(bool, portrait);
        QFETCH(QPoint, openAt);
        QFETCH(QPoint, closedAt);
        QVERIFY(openReader(portrait));
        VEXOTuCaoMenuView* menu = tucaoMenu();
        for (int tag = 700; tag <= 704; ++tag)
            QCOMPARE(onScreen(menu->fanButton(tag)), QRect(closedAt, QSize(50, 50)));
        if (!openFan())
            return;
        for (int tag = 700; tag <= 704; ++tag) {
            QCOMPARE(onScreen(menu->fanButton(tag)), QRect(openAt + QPoint(0, 55 * (tag - 700)), QSize(50, 50)));
            QCOMPARE(person::whyNotReachable(menu->fanButton(tag)), QString());
        }
        PERSON_TAP(menu->mainButton());
        QTRY_VERIFY(!menu->isFanOpen());
        for (int tag = 700; tag <= 704; ++tag)
            QTRY_COMPARE(onScreen(menu->fanButton(tag)), QRect(closedAt, QSize(50, 50)));
        // Closed, the corner above the holder is the page's again.
        QCOMPARE(person::whyNotReachable(m_fx.shownPage(), m_fx.shownPage()->mapFrom(m_fx.screen(), openAt + QPoint(25, 25))), QString());
    }

    // 700 shows and hides the comments and stores the choice; 703 pauses and
    // plays them while they show and does nothing while they are hidden; a
    // pause does not outlast hiding and showing again.
    void showAndPlayComments()
    {
        const QString first = addComments(2);
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(false);
        QVERIFY(openReader(false));
        VEXOComicViewManager* pager = m_fx.screen()->comicViewManager();
        QVERIFY(!pager->isShowTucao());
        QVERIFY(!bubbleShown(first));
        if (!openFan())
            return;
        VEXOTuCaoMenuView* menu = tucaoMenu();
        platform::ImageButton* show = menu->fanButton(700);
        platform::ImageButton* play = menu->fanButton(703);

        PERSON_TAP(show);
        QVERIFY(VEXOUserConfig::shareUserConfigInstance().isDisplayTuCao());
        QVERIFY(pager->isShowTucao() && pager->isPlayTucao());
        QTRY_VERIFY(bubbleShown(first));
        QVERIFY(looksLike(play, QStringLiteral("tucaosuspend.png"), QStringLiteral("tucaostart.png")));

        PERSON_TAP(play);
        QVERIFY(!pager->isPlayTucao());
        QVERIFY(looksLike(play, QStringLiteral("tucaostart.png"), QStringLiteral("tucaosuspend.png")));
        PERSON_TAP(play);
        QVERIFY(pager->isPlayTucao());
        PERSON_TAP(play);
        QVERIFY(!pager->isPlayTucao());

        PERSON_TAP(show);
        QVERIFY(!VEXOUserConfig::shareUserConfigInstance().isDisplayTuCao());
        QVERIFY(!pager->isShowTucao());
        QVERIFY(!bubbleShown(first));
        PERSON_TAP(play);
        QVERIFY(!pager->isPlayTucao() && !menu->playTucaoflag());

        // Shown again, they play, and the button offers the pause.
        PERSON_TAP(show);
        QVERIFY(pager->isShowTucao() && pager->isPlayTucao());
        QTRY_VERIFY(bubbleShown(first));
        QVERIFY(looksLike(play, QStringLiteral("tucaosuspend.png"), QStringLiteral("tucaostart.png")));
        PERSON_TAP(play);
        QVERIFY(!pager->isPlayTucao());
    }

    // With the comments switched on, the page the reader opens on plays its
    // comments, also when the page came before the reader settled its
    // orientation (which places the page again).
    void commentsPlayOnTheFirstPage()
    {
        const QString first = addComments(1);
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(true);
        QVERIFY(openReader(false));
        QTRY_VERIFY(bubbleShown(first));
    }

    // 702 shows the first bubble page at once, then says it was the last;
    // 701 then says it is the first.
    void pageThroughBubbles()
    {
        const QString first = addComments(2);
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(false);
        QVERIFY(openReader(false));
        if (!openFan())
            return;
        VEXOTuCaoMenuView* menu = tucaoMenu();
        PERSON_TAP(menu->fanButton(702));
        QTRY_VERIFY(bubbleShown(first));
        for (TucaoView* bubble : m_fx.shownPage()->tucaoViewLists())
            QVERIFY(bubble->isVisibleTo(m_fx.shownPage()));
        PERSON_TAP(menu->fanButton(702));
        QTRY_COMPARE(shownNoticeOn(m_fx.shownPage()), QStringLiteral("已经是吐槽最后一页了"));
        QTRY_COMPARE(shownNoticeOn(m_fx.shownPage()), QString());
        PERSON_TAP(menu->fanButton(701));
        QTRY_COMPARE(shownNoticeOn(m_fx.shownPage()), QStringLiteral("已经是吐槽第一页了"));
    }

    // 704: a guest whose user record no opener wrote gets the user panel on
    // the older coin top-up, whose order button leads to the login screen;
    // a signed-in reader gets the comment input. Both without the bars.
    void writeButton_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("guest, landscape") << false << false;
        QTest::newRow("guest, portrait") << true << false;
        QTest::newRow("signed in, landscape") << false << true;
        QTest::newRow("signed in, portrait") << true << true;
    }
    void writeButton()
    {
        QFETCH(bool, portrait);
        QFETCH(bool, signedIn);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        if (signedIn)
            m_fx.signIn(QStringLiteral("reader"));
        user.setUserViewJumpIsTopupType(0);
        QVERIFY(openReader(portrait));
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        if (!openFan())
            return;
        PERSON_TAP(tucaoMenu()->fanButton(704));
        QTRY_VERIFY(m_fx.screen()->isMenuHidden());
        auto* editing = m_fx.screen()->findChild<VEXOReadTucaoEditing*>();
        if (signedIn) {
            QVERIFY(editing->inputView() && editing->inputView()->isVisible());
            QVERIFY(!m_fx.screen()->userRootView());
            return;
        }
        QVERIFY(!editing->inputView());
        auto* panel = qobject_cast<VEXOUserRootView*>(m_fx.screen()->userRootView());
        QVERIFY(panel);
        QCOMPARE(panel->topScreen(), VEXOUserRootView::Screen::CoinTopUp);
        QCOMPARE(user.userViewJumpType(), 1);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        QTRY_COMPARE(panel->geometry().topLeft(), portrait ? QPoint(114, 201) : QPoint(247, 77));
        QCOMPARE(topUp->topUser()->backButton()->title(), QStringLiteral("关闭"));
        PERSON_TAP(topUp->alixBtn());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
    }

    // The page number shows whole. In the status strip the title gives way
    // to it; in the top bar it keeps its frame but stays clear of the back
    // button's caption (measured on the back picture) and of the slider.
    void pageNumberShowsWhole_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("landscape") << false << QRect(40, 34, 50, 22);
        QTest::newRow("portrait") << true << QRect(40, 34, 50, 22);
    }
    void pageNumberShowsWhole()
    {
        QFETCH(bool, portrait);
        QFETCH(QRect, frame);
        // A title that the strip has to cut, whatever the face's widths.
        m_fx.site().setFault(QStringLiteral("ios/pad/comic_127.php"),
            devsite::FaultRule::texts(QStringLiteral("name"), QStringLiteral("白鸟战记 The Long and Winding Road")));
        const auto plainNames = qScopeGuard([this] { m_fx.site().clearFaults(); });
        QVERIFY(openReader(portrait));
        // The last page: the widest page text of the chapter.
        person::key(m_fx.screen(), Qt::Key_End);
        const int count = m_fx.site().chapter(m_chapterId)->pages.size();
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), count - 1);
        const QString pageText = QStringLiteral("%1/%1").arg(count);
        QVERIFY(m_fx.showMenu());

        VEXOMenuView* bars = m_fx.screen()->menuView();
        platform::Label* page = bars->pagePercent();
        QTRY_COMPARE(page->text(), pageText);
        QCOMPARE(page->geometry(), frame);
        QCOMPARE(page->visibleLines(), QStringList { pageText });
        const QFontMetrics metrics(page->font());
        const QRect textRect = QStyle::alignedRect(Qt::LeftToRight, page->alignment(),
            QSize(metrics.horizontalAdvance(pageText), metrics.height()), page->contentsRect())
                                   .translated(page->pos());
        QVERIFY(frame.contains(textRect));
        // The caption's last column in the rows the text shares with it.
        platform::ImageButton* back = bars->backButton();
        const QImage picture = platform::ImageLibrary::pixmap(QStringLiteral("readcomicback.png"))
                                   .toImage()
                                   .scaled(back->size())
                                   .convertToFormat(QImage::Format_ARGB32);
        int captionEnd = -1;
        for (int y = std::max(0, textRect.top() - back->y()); y <= std::min(picture.height() - 1, textRect.bottom() - back->y()); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) > 64)
                    captionEnd = std::max(captionEnd, back->x() + x);
            }
        }
        QVERIFY(captionEnd > 0);
        QVERIFY2(textRect.left() > captionEnd + 1,
            qPrintable(QStringLiteral("\"%1\" starts at %2, the back caption ends at %3")
                           .arg(pageText).arg(textRect.left()).arg(captionEnd)));
        QVERIFY2(textRect.right() < bars->turnPageSlider()->x(),
            qPrintable(QStringLiteral("\"%1\" runs onto the slider").arg(pageText)));

        // The status strip, shown once the bars go in portrait.
        if (portrait) {
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QVERIFY(m_fx.tapPage());
            QTRY_VERIFY(m_fx.screen()->isMenuHidden());
        }
        VEXOTuCaoMenuView* menu = tucaoMenu();
        QVERIFY(stripOf(menu)->isVisibleTo(m_fx.screen()));
        platform::Label* line = menu->tucaoMesLabel();
        const QString title = m_fx.screen()->menuView()->comicBasicInf()->text();
        // A title long enough to be cut.
        QVERIFY(QFontMetrics(line->font()).horizontalAdvance(title + QStringLiteral("  ") + pageText) > line->width());
        QVERIFY(stripOf(menu)->rect().contains(line->geometry()));
        const QStringList shown = line->visibleLines();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().endsWith(QStringLiteral("  ") + pageText),
            qPrintable(QStringLiteral("the strip shows \"%1\"").arg(shown.first())));
        QVERIFY(shown.first().startsWith(title.left(1)));
    }

    // The top bar's page number reads at least as large as the status
    // strip's text in landscape, and stays clear of the slider, whose knob
    // stands at its left end on the first page, in both orientations.
    void pageNumberReadableBesideTheSlider_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("lastPage");
        QTest::newRow("landscape, first page") << false << false;
        QTest::newRow("landscape, last page") << false << true;
        QTest::newRow("portrait, first page") << true << false;
        QTest::newRow("portrait, last page") << true << true;
    }
    void pageNumberReadableBesideTheSlider()
    {
        QFETCH(bool, portrait);
        QFETCH(bool, lastPage);
        const QString figures = QStringLiteral("0123456789/");
        QVERIFY(openReader(false));
        const int stripHeight = QFontMetrics(tucaoMenu()->tucaoMesLabel()->font()).tightBoundingRect(figures).height();
        QVERIFY(stripHeight >= 7);

        QVERIFY(openReader(portrait));
        const int count = m_fx.site().chapter(m_chapterId)->pages.size();
        if (lastPage) {
            person::key(m_fx.screen(), Qt::Key_End);
            QTRY_COMPARE(m_fx.screen()->currentPageIndex(), count - 1);
        }
        QVERIFY(m_fx.showMenu());
        VEXOMenuView* bars = m_fx.screen()->menuView();
        platform::Label* page = bars->pagePercent();
        const QString pageText = QStringLiteral("%1/%2").arg(lastPage ? count : 1).arg(count);
        QTRY_COMPARE(page->text(), pageText);
        QCOMPARE(page->visibleLines(), QStringList { pageText });
        const QFontMetrics metrics(page->font());
        QVERIFY2(metrics.tightBoundingRect(figures).height() >= stripHeight,
            qPrintable(QStringLiteral("figures %1 px tall, the strip's %2 px")
                           .arg(metrics.tightBoundingRect(figures).height())
                           .arg(stripHeight)));
        const QRect textRect = QStyle::alignedRect(Qt::LeftToRight, page->alignment(),
            QSize(metrics.horizontalAdvance(pageText), metrics.height()), page->contentsRect())
                                   .translated(page->pos());
        QVERIFY(page->geometry().contains(textRect));
        QSlider* slider = bars->turnPageSlider();
        QVERIFY2(slider->x() - textRect.right() > 2,
            qPrintable(QStringLiteral("\"%1\" ends at %2, the slider starts at %3")
                           .arg(pageText)
                           .arg(textRect.right())
                           .arg(slider->x())));
        // The slider keeps its right end at the chapter button.
        QCOMPARE(slider->geometry().right() + 1, bars->chapterButton()->x());
    }

    // The help lies over the menu it points at: shown, in its corner, the
    // hint's arrow ending at the button's disc; a turn of the screen while
    // the help is open keeps both.
    void helpPointsAtTheMenu_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("turned");
        QTest::newRow("landscape") << false << false;
        QTest::newRow("portrait") << true << false;
        QTest::newRow("landscape, turned to portrait") << false << true;
        QTest::newRow("portrait, turned to landscape") << true << true;
    }
    void helpPointsAtTheMenu()
    {
        QFETCH(bool, portrait);
        QFETCH(bool, turned);
        QVERIFY(openReader(portrait));
        const auto turnBack = qScopeGuard([] { testsupport::ReaderFixture::turn(false); });
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        PERSON_TAP(m_fx.screen()->menuView()->helpButton());
        QWidget* help = platform::viewWithTag(m_fx.screen(), VEXOHelpView::kTag);
        QVERIFY(help && help->isVisible());
        QVERIFY(m_fx.screen()->isMenuHidden());
        if (turned) {
            m_fx.turn(!portrait);
            QTRY_COMPARE(m_fx.screen()->size(), portrait ? QSize(1024, 768) : QSize(768, 1024));
            QTRY_COMPARE(help->size(), m_fx.screen()->size());
            // The page settles again after the turn.
            QTest::qWait(testsupport::waitMs(500));
        }
        VEXOTuCaoMenuView* menu = tucaoMenu();
        QVERIFY2(menu->isVisibleTo(m_fx.screen()), "the help points at a button that is not there");
        // The hint's arrow ends on the holder's edge, at its disc, not at a
        // corner of its square.
        QWidget* hint = platform::viewWithTag(help, 2504);
        QVERIFY(hint);
        const QPoint tip = hint->mapTo(m_fx.screen(), QPoint(223, 154));
        const QRect holder = onScreen(holderOf(menu));
        QVERIFY2(holder.adjusted(-2, -2, 2, 2).contains(tip)
                && QLineF(QRectF(holder).center(), tip).length() <= holder.width() / 2.0 + 4,
            qPrintable(QStringLiteral("the arrow ends at %1,%2; the button is at %3,%4")
                           .arg(tip.x())
                           .arg(tip.y())
                           .arg(holder.center().x())
                           .arg(holder.center().y())));
        // The help's own button closes it; the menu stays.
        PERSON_TAP(platform::viewWithTag(help, 2503));
        QTRY_VERIFY(!platform::viewWithTag(m_fx.screen(), VEXOHelpView::kTag));
        QCOMPARE(person::whyNotReachable(menu->mainButton()), QString());
    }

    // Each hint card of the help shows in its own proportions (the button's
    // picture also stands, narrower, beside the tap hint), and its words
    // keep clear of the card's edges.
    void helpCardsKeepTheirShape_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void helpCardsKeepTheirShape()
    {
        QFETCH(bool, portrait);
        QVERIFY(openReader(portrait));
        PERSON_TAP(m_fx.shownPage());
        QTRY_VERIFY(!m_fx.screen()->isMenuHidden());
        PERSON_TAP(m_fx.screen()->menuView()->helpButton());
        QWidget* help = platform::viewWithTag(m_fx.screen(), VEXOHelpView::kTag);
        QVERIFY(help && help->isVisible());
        QWidget* window = m_fx.screen()->window();
        const QImage shot = window->grab().toImage();
        // The card beside the closing button shares its picture and leaves
        // the words to the button, so that they show once.
        const struct {
            int tag;
            const char* picture;
            bool words;
        } cards[] = { { 2500, "readhelpzoom.png", true }, { 2501, "readhelpup.png", true },
            { 2502, "readhelpBtn.png", false }, { 2503, "readhelpBtn.png", true } };
        for (const auto& card : cards) {
            QWidget* view = platform::viewWithTag(help, card.tag);
            QVERIFY(view);
            const QRect area = QRect(view->mapTo(window, QPoint(0, 0)), view->size()) & window->rect();
            // The card's outline, icon and words are the bright points of
            // the dimmed help; the card's inside and the page are dark.
            const auto bright = [&shot](int x, int y) { return qGray(shot.pixel(x, y)) > 110; };
            QRect drawn;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (bright(x, y))
                        drawn |= QRect(x, y, 1, 1);
                }
            }
            const QSize picture = platform::ImageLibrary::image(QString::fromLatin1(card.picture)).size();
            QVERIFY(!drawn.isEmpty() && !picture.isEmpty());
            const double shown = double(drawn.width()) / drawn.height();
            const double own = double(picture.width()) / picture.height();
            QVERIFY2(qAbs(shown - own) / own < 0.06,
                qPrintable(QStringLiteral("%1 shows %2x%3, the picture is %4x%5")
                               .arg(card.tag).arg(drawn.width()).arg(drawn.height())
                               .arg(picture.width()).arg(picture.height())));
            if (!card.words)
                continue;
            // The words lie below the icon; the outline is a line at the
            // card's edge.
            int left = drawn.right();
            int right = drawn.left();
            for (int y = drawn.top() + drawn.height() * 58 / 100; y <= drawn.top() + drawn.height() * 85 / 100; ++y) {
                for (int x = drawn.left() + 4; x <= drawn.right() - 4; ++x) {
                    if (bright(x, y)) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            }
            QVERIFY2(left < right, qPrintable(QStringLiteral("%1 shows no words").arg(card.tag)));
            const int margin = qMin(left - drawn.left(), drawn.right() - right);
            QVERIFY2(margin >= drawn.width() * 8 / 100,
                qPrintable(QStringLiteral("the words of %1 come within %2 points of its %3-point card's edge")
                               .arg(card.tag).arg(margin).arg(drawn.width())));
        }
    }
};

QTEST_MAIN(TestReaderMenus)
#include "tst_readermenus.moc"
