/*
 * Tests of the dock beside the app's screens, which holds tagged entry buttons, a user header and
 * a logo, all read from the shared user and app status in VEXOAppGlobalData. Before each test,
 * init resets the shared user, turns purchases on and sets landscape, so no test depends on the
 * one before it. Each test builds a dock alone, or a whole root controller in a tablet window, and
 * changes the shared state. It then posts the user notice so the header reads that state, and
 * checks geometry, visibility, image names, tap callbacks and the on-screen contrast of the
 * header's text.
 */
#include "state/VEXOAppGlobalData.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "app/VEXOUserView.h"
#include "account/VEXOThemeSkin.h"
#include "account/VEXOThemeImageView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/NotificationCenter.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

#include <QTest>

#include <cmath>

#include <memory>

namespace {

// Orientation values kept as plain ints so they can go into QTest data columns and the int
// parameters of rotateToOrientation and frameFor.
constexpr int kPortrait = platform::Orientation::Portrait;
constexpr int kLandscape = platform::Orientation::LandscapeRight;

// The header shows nothing of the user until this notice arrives, so tests post it after every
// change to the shared user.
void postUserChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
}

// The relative luminance of a colour, and the contrast ratio of two, as the
// web's accessibility guidelines define them (1 to 21).
double luminance(const QColor& c)
{
    // Each channel is made linear first: small values are scaled, the rest raised to 2.4, so a
    // channel of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(double a, double b)
{
    // The lighter value always goes on top, so the ratio is at least 1; white against black gives
    // 1.05 / 0.05 = 21.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

// How the label's text stands out from what lies behind it on screen: the
// window is grabbed without the label, and its text colour is set against
// the lightest and the darkest part of that background.
double worstContrastOnScreen(platform::Label* label, QWidget* window)
{
    // The label is hidden for the grab so that the image holds only the background, not the text's
    // own pixels.
    label->hide();
    const QImage behind = window->grab().toImage();
    label->show();
    // Clipped to the window so that pixelColor never reads outside the grabbed image.
    const QRect area = QRect(label->mapTo(window, QPoint(0, 0)), label->size()) & window->rect();
    // These start at the opposite extremes so the first pixel sets both; on an empty area the
    // loops never run, and the text is compared with black and white.
    double lightest = 0;
    double darkest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(behind.pixelColor(x, y));
            lightest = qMax(lightest, l);
            darkest = qMin(darkest, l);
        }
    }
    const double text = luminance(label->textColor());
    // The smaller of the two ratios is the worst place for reading the text.
    return qMin(contrast(text, lightest), contrast(text, darkest));
}

} // namespace

class TestDockView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;

private slots:
    void initTestCase()
    {
        // Set at the start of the run, before TestHome is created.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        // A time scale of 0 lets the tests compare the final geometry without waiting for
        // animations.
        platform::setAnimationTimeScale(0);
    }

    void init()
    {
        // A default user, so each test starts signed out.
        VEXOAppGlobalData::shareAppGlobalData().user() = VEXOUser();
        // 0 means purchases are on; layout passes 1 for the "off" rows.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        platform::DeviceScreen::mainScreen().setOrientation(kLandscape);
    }

    // The entries move up into the free places while purchases are off.
    void layout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("purchasesOff");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QRect>("frame"); // empty: hidden
        // Each full entry ends at x 193, the dock's width, and the rows step 47 apart. With
        // purchases off, 103 and 107 hide and the entries below move up one step: picture books
        // take 323 from boys' love, and downloads go from 464 to 417.
        QTest::newRow("home") << kPortrait << false << 100 << QRect(28, 182, 165, 42);
        QTest::newRow("girls, off") << kLandscape << true << 102 << QRect(34, 276, 159, 42);
        QTest::newRow("boys' love") << kLandscape << false << 103 << QRect(22, 323, 171, 42);
        QTest::newRow("boys' love, off") << kLandscape << true << 103 << QRect();
        QTest::newRow("picture books") << kLandscape << false << 104 << QRect(43, 370, 150, 42);
        QTest::newRow("picture books, off") << kLandscape << true << 104 << QRect(22, 323, 171, 42);
        QTest::newRow("shelf, off") << kPortrait << true << 105 << QRect(43, 370, 150, 42);
        QTest::newRow("downloads") << kPortrait << false << 106 << QRect(28, 464, 165, 42);
        QTest::newRow("downloads, off") << kPortrait << true << 106 << QRect(20, 417, 173, 42);
        QTest::newRow("search") << kLandscape << false << 107 << QRect(36, 511, 157, 42);
        QTest::newRow("search, off") << kLandscape << true << 107 << QRect();
        QTest::newRow("user, portrait") << kPortrait << false << 109 << QRect(32, 919, 34, 34);
        QTest::newRow("settings, landscape") << kLandscape << true << 108 << QRect(81, 663, 34, 34);
        QTest::newRow("theme, portrait") << kPortrait << false << 110 << QRect(130, 919, 34, 34);
    }

    // A tag lookup must find the same button as button(tag). A hidden entry is only checked for
    // visibility, while the logo and header are checked in every row.
    void layout()
    {
        QFETCH(int, orientation);
        QFETCH(bool, purchasesOff);
        QFETCH(int, tag);
        QFETCH(QRect, frame);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(purchasesOff ? 1 : 0);
        QWidget window;
        window.resize(1024, 1024);
        auto* dock = new VEXODockView(&window);
        dock->setGeometry(0, 20, 193, 1004);
        dock->rotateToOrientation(orientation);
        // The window is shown first, because isVisible stays false while any parent is hidden.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* b = dock->button(tag);
        QCOMPARE(platform::viewWithTag(dock, tag), b);
        QCOMPARE(b->isVisible(), !frame.isEmpty());
        if (!frame.isEmpty())
            QCOMPARE(b->geometry(), frame);
        // The logo's place depends on orientation alone, and the header's frame never changes.
        QCOMPARE(dock->logoImageView()->geometry(),
            platform::isPortrait(orientation) ? QRect(32, 836, 131, 51) : QRect(32, 580, 131, 51));
        QCOMPARE(dock->userView()->geometry(), QRect(20, 48, 170, 70));
    }

    // The version answer may switch purchases on during the run: the next
    // layout brings the two entries back, so no gap stays in the dock.
    void entriesComeBackWhenPurchasesTurnOn()
    {
        QWidget window;
        window.resize(400, 1024);
        auto* dock = new VEXODockView(&window);
        dock->setGeometry(0, 20, 193, 1004);
        // Purchases go off before the first layout, so the first layout hides 103 and 107.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(1);
        dock->rotateToOrientation(kLandscape);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!dock->button(103)->isVisible());
        QVERIFY(!dock->button(107)->isVisible());
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        // Only the flag changes before this call, and the test expects the new layout to show both
        // entries again.
        dock->rotateToOrientation(kPortrait);
        for (int tag = 100; tag <= 107; ++tag) {
            QVERIFY2(dock->button(tag)->isVisible(), qPrintable(QString::number(tag)));
            // frameFor gives the expected frame for a tag, an orientation and the purchase state.
            QCOMPARE(dock->button(tag)->geometry(), VEXODockView::frameFor(tag, kPortrait, false));
        }
    }

    void tapsMarkMainEntriesAndReachTheRoot()
    {
        QWidget window;
        window.resize(400, 1024);
        auto* dock = new VEXODockView(&window);
        dock->setGeometry(0, 20, 193, 1004);
        dock->rotateToOrientation(kPortrait);
        QList<int> heard;
        // Records the tag of every button the dock reports, in order.
        dock->setDockViewButton([&](QAbstractButton* b) { heard.append(platform::tag(b)); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first drawing chooses home.
        QTRY_COMPARE(heard, QList<int> { 100 });
        // The chosen main entry shows the image whose name has the "pressed" ending; every other
        // main entry shows its plain image.
        QCOMPARE(dock->imageNameOf(100), QStringLiteral("tabbarrecommentpressed"));
        QCOMPARE(dock->imageNameOf(102), QStringLiteral("tabbargirl"));

        PERSON_TAP(dock->button(102));
        QCOMPARE(dock->imageNameOf(102), QStringLiteral("tabbargirlpressed"));
        QCOMPARE(dock->imageNameOf(100), QStringLiteral("tabbarrecomment"));
        for (int tag : { 101, 103, 104, 105, 106, 107 })
            QVERIFY(!dock->imageNameOf(tag).endsWith(QLatin1String("pressed")));

        // The small buttons and the header's login button leave the marks.
        PERSON_TAP(dock->button(108));
        // 108 and 110 are reported but leave the mark on 102, as the last checks show.
        PERSON_TAP(dock->button(110));
        // Init left the user signed out, so after the notice the header shows its login button.
        postUserChange();
        QVERIFY(dock->userView()->loginButton()->isVisible());
        PERSON_TAP(dock->userView()->loginButton());
        // The login button's tap comes through the same callback as tag 109.
        QCOMPARE(heard, (QList<int> { 100, 102, 108, 110, 109 }));
        QCOMPARE(dock->imageNameOf(102), QStringLiteral("tabbargirlpressed"));
        QCOMPARE(dock->imageNameOf(108), QStringLiteral("setting.png"));
    }

    // A member ("1") gets a badge for the level, and levels 0 and 7 both fall back to vip6. A
    // former member ("2") or an empty mark gets the grey badge, while "0" shows the plain-user
    // label. Signed out, a fixed prompt replaces the nickname.
    void headerShowsTheUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("vipUser");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("badge"); // empty: no badge
        QTest::newRow("signed out") << false << "1" << 3 << "还没登录" << false << "";
        QTest::newRow("plain member") << true << "0" << 3 << "小狐" << true << "";
        QTest::newRow("member level 3") << true << "1" << 3 << "小狐" << false << "vip3.png";
        QTest::newRow("member level 0") << true << "1" << 0 << "小狐" << false << "vip6.png";
        QTest::newRow("member level 7") << true << "1" << 7 << "小狐" << false << "vip6.png";
        QTest::newRow("former member level 3") << true << "2" << 3 << "小狐" << false << "grayvip3.png";
        QTest::newRow("empty mark") << true << "" << 5 << "小狐" << false << "grayvip5.png";
    }

    void headerShowsTheUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, vipUser);
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(QString, badge);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        if (signedIn)
            user.setKey(QStringLiteral("key"));
        // The nickname is set even when signed out, to show that the prompt takes its place.
        user.setNickName(QStringLiteral("小狐"));
        user.setVipUser(vipUser);
        user.setLevel(level);
        user.setFaceImage(QStringLiteral("http://127.0.0.1:1/face.png"));

        QWidget window;
        auto* header = new VEXOUserView(QRect(20, 48, 170, 70), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing of the user before the first notice.
        QVERIFY(!header->loginButton()->isVisible());
        QCOMPARE(header->userNameLabel()->text(), QString());

        postUserChange();
        QCOMPARE(header->userNameLabel()->text(), name);
        QCOMPARE(header->loginButton()->isVisible(), !signedIn);
        // The login button carries tag 707.
        QCOMPARE(platform::viewWithTag(header, 707), header->loginButton());
        QCOMPARE(header->puTongUserLabel()->isVisible(), plain);
        QCOMPARE(header->vipImageView()->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(header->vipImageName(), badge);
        // Only the stored face URL is compared; no loaded image is checked.
        QCOMPARE(header->faceImageUrl(), QStringLiteral("http://127.0.0.1:1/face.png"));
    }

    // The signed-in user's name and "[普通用户]" read on the header whatever
    // the theme behind the dock, in both orientations.
    void headerTextsReadOnEveryTheme_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("one") << 0;
        QTest::newRow("two (night)") << 1;
        QTest::newRow("three") << 2;
        QTest::newRow("four") << 3;
    }
    void headerTextsReadOnEveryTheme()
    {
        QFETCH(int, theme);
        // An open count above 1, as in the other tests that build the root controller.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(2);
        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(QStringLiteral("key"));
        user.setNickName(QStringLiteral("墨狐读者"));
        user.setVipUser(QStringLiteral("0"));
        platform::TabletWindow window;
        auto* root = new VEXORootViewController;
        window.setRootView(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        postUserChange();
        VEXOUserView* header = root->dockView()->userView();

        // Tag 110 opens the theme picker. A tap on the mask at (600, 100) closes it, and the loop
        // waits until the skin panel is gone.
        PERSON_TAP(root->dockView()->button(110));
        QVERIFY(root->themeSkin());
        QTRY_VERIFY(root->themeSkin()->themeButton(theme)->isVisible());
        PERSON_TAP(root->themeSkin()->themeButton(theme));
        PERSON_TAP_AT(static_cast<QWidget*>(platform::viewWithTag(root, VEXORootViewController::kMaskButtonTag)),
            QPoint(600, 100));
        QTRY_VERIFY(!root->isSkinOut());

        for (int orientation : { kLandscape, kPortrait }) {
            // Ctrl+R is sent only when the orientation differs, and the check after it shows that
            // the key turns the screen to the other orientation.
            if (platform::DeviceScreen::mainScreen().orientation() != orientation) {
                window.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&window));
                person::key(&window, Qt::Key_R, Qt::ControlModifier);
                QCOMPARE(platform::DeviceScreen::mainScreen().orientation(), orientation);
            }
            // A short wait so that the grab shows the layout for the new orientation.
            QTest::qWait(30);
            for (platform::Label* label : { header->userNameLabel(), header->puTongUserLabel() }) {
                QVERIFY(label->isVisible());
                const double ratio = worstContrastOnScreen(label, &window);
                // The guidelines' least for text of this size.
                QVERIFY2(ratio >= 4.5,
                    qPrintable(QStringLiteral("\"%1\" in %2: %3 to 1")
                                   .arg(label->text(), orientation == kPortrait ? "portrait" : "landscape")
                                   .arg(ratio, 0, 'f', 2)));
            }
        }
    }

    void faceTapOpensTheUserCentreOnlyWhenSignedIn()
    {
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(2);
        platform::TabletWindow window;
        auto* root = new VEXORootViewController;
        window.setRootView(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        VEXOUserView* header = root->dockView()->userView();

        // Signed out, a tap on the face opens no user screen.
        PERSON_TAP(header->headImageView());
        QVERIFY(!root->userRootView());

        VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        user.setKey(QStringLiteral("key"));
        // The jump type is set to 1 before the tap. After it, the value is 2 both in memory and in
        // the user loaded back from the store.
        user.setUserViewJumpIsTopupType(1);
        postUserChange();
        PERSON_TAP(header->headImageView());
        QVERIFY(root->userRootView());
        QCOMPARE(user.userViewJumpIsTopupType(), 2);
        QCOMPARE(VEXOAppGlobalData::loadUser()->userViewJumpIsTopupType(), 2);
        QCOMPARE(root->userRootView()->topScreen(), VEXOUserRootView::Screen::UserCentre);
    }
};

// QTEST_MAIN creates the application object and runs every private slot, with init before each
// test.
QTEST_MAIN(TestDockView)
#include "tst_dockview.moc"
