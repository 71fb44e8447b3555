// The user panel and the user centre: the first screen the panel chooses,
// the title bar, the centre's rows, badge and layout, purchasing off, and
// the log-out with where it leads.

#include "account/AccountTestSupport.h"

#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOUserTopUser.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/SecretStore.h"
#include "platform/TableView.h"
#include "platform/ViewTag.h"
#include "state/VEXOQQLoginRecord.h"
#include "platform/DiskWriter.h"
#include "support/Person.h"
#include "support/TestHome.h"
#include "support/WriterHold.h"

#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTest>

#include <memory>
#include <utility>

using namespace accounttest;

namespace {

struct BarRecorder : VEXOUserTopUserDelegate {
    QStringList taps;
    void backLastpage() override { taps << "back"; }
    void cancelExecute() override { taps << "right"; }
};

// A signed-in user as a sign-in leaves it.
void signIn(const QString& vipUser, int level, const QString& site = QStringLiteral("inkfox"))
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    VEXOUser& user = global.user();
    user.setKey(QStringLiteral("SESSION-KEY-1"));
    user.setNickName(QStringLiteral("小狐"));
    user.setUserName(QStringLiteral("foxfan"));
    user.setUserId(QStringLiteral("1001"));
    user.setVipUser(vipUser);
    user.setLevel(level);
    user.setTicket(6);
    user.setUserCoin(2000);
    user.setSiteName(site);
    user.setUserType(2);
    global.saveUser();
}

} // namespace

class TestUserCentre : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<PanelOwner> m_owner;

    VEXOUserDetailViewController* centre()
    {
        return qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
    }

    void setPurchasesOff(bool off)
    {
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(off ? 1 : 0);
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    void init()
    {
        setPurchasesOff(false);
        becomeGuest();
        m_owner->closes = 0;
        // Without a root screen the busy overlay goes over the active
        // window: every case starts with the owner active, as the first one
        // does, so that no case sees the overlay only when run alone.
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
    }

    void cleanup()
    {
        dismissAlerts();
        delete m_owner->panel.data();
    }

    void firstScreen_data()
    {
        QTest::addColumn<int>("topupType");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("screen");
        using S = VEXOUserRootView::Screen;
        QTest::newRow("guest, user page") << 2 << false << int(S::Login);
        QTest::newRow("member, user page") << 2 << true << int(S::UserCentre);
        QTest::newRow("guest, never-written type 1") << 1 << false << int(S::Login);
        QTest::newRow("member, never-written type 1") << 1 << true << int(S::UserCentre);
        // A guest gets the top-up too (the login screen follows its order
        // button).
        QTest::newRow("guest, older top-up") << 0 << false << int(S::CoinTopUp);
        QTest::newRow("member, older top-up") << 0 << true << int(S::CoinTopUp);
    }

    void firstScreen()
    {
        QFETCH(int, topupType);
        QFETCH(bool, signedIn);
        if (signedIn)
            signIn("1", 2);
        m_owner->openPanel(0, topupType);
        QTEST(int(m_owner->panel->topScreen()), "screen");
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 1);
        // Its close control asks the owner, which removes the panel.
        QPointer<VEXOUserRootView> panel = m_owner->panel;
        PERSON_TAP(panel->closeButton());
        QCOMPARE(m_owner->closes, 1);
        QTRY_VERIFY(!panel);
    }

    // The purchase page for a signed-in user (entries 111 and 112); its back
    // button closes the whole panel. Elsewhere the request does nothing.
    void pushPayVC()
    {
        signIn("0", 1);
        m_owner->openPanel();
        m_owner->panel->pushPayVC(1);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::VipPurchase);
        m_owner->openPanel();
        m_owner->panel->pushPayVC(2);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::CoinPurchase);
        PERSON_TAP(m_owner->panel->closeButton());
        QCOMPARE(m_owner->closes, 1);

        becomeGuest();
        m_owner->openPanel();
        m_owner->panel->pushPayVC(1);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
    }

    // Each button reports its own tap, whatever its title.
    void titleBar()
    {
        QWidget host;
        host.resize(1024, 100);
        VEXOUserTopUser bar(QRect(0, 0, 539, 45), &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        BarRecorder recorder;
        bar.setDelegate(&recorder);
        QCOMPARE(bar.backButton()->geometry(), QRect(10, 7, 54, 31));
        QCOMPARE(bar.cancelButton()->geometry(), QRect(475, 7, 54, 31));
        QCOMPARE(bar.backButton()->title(), QStringLiteral("关闭"));
        QCOMPARE(bar.cancelButton()->title(), QStringLiteral("注册"));
        QVERIFY(bar.titleLabel()->isHidden());
        bar.cancelButton()->setTitle(QStringLiteral("注销"));
        PERSON_TAP(bar.cancelButton());
        PERSON_TAP(bar.backButton());
        QCOMPARE(recorder.taps, QStringList({ "right", "back" }));
        bar.resize(1024, 50);
        bar.userTopRefreshFrame();
        QCOMPARE(bar.cancelButton()->geometry(), QRect(960, 9, 54, 31));
        bar.setDelegate(nullptr);
        PERSON_TAP(bar.backButton());
        QCOMPARE(recorder.taps.size(), 2);
    }

    void badge_data()
    {
        QTest::addColumn<QString>("vipUser");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("picture");
        QTest::newRow("ordinary member") << "0" << 3 << "";
        for (int level = 1; level <= 5; ++level)
            QTest::addRow("vip level %d", level) << "1" << level << QStringLiteral("vip%1.png").arg(level);
        QTest::newRow("vip level 7") << "1" << 7 << "vip6.png";
        QTest::newRow("vip level 0") << "1" << 0 << "vip6.png";
        QTest::newRow("lapsed level 3") << "2" << 3 << "grayvip3.png";
        QTest::newRow("lapsed level 6") << "2" << 6 << "grayvip6.png";
        QTest::newRow("empty mark") << "" << 5 << "grayvip5.png";
    }

    // The badge and the nickname line as the centre shows them.
    void badge()
    {
        QFETCH(QString, vipUser);
        QFETCH(int, level);
        QFETCH(QString, picture);
        QCOMPARE(VEXOUserDetailViewController::badgeImageName(vipUser, level), picture);
        signIn(vipUser, level);
        m_owner->openPanel();
        auto* nick = qobject_cast<platform::Label*>(platform::viewWithTag(centre(), VEXOUserDetailViewController::kNickNameTag));
        auto* badge = platform::viewWithTag(centre(), VEXOUserDetailViewController::kBadgeTag);
        QTRY_VERIFY(!nick->text().isEmpty());
        QCOMPARE(badge->isVisible(), !picture.isEmpty());
        QCOMPARE(nick->text(), picture.isEmpty() ? QStringLiteral("昵称: 小狐 [普通会员]") : QStringLiteral("昵称: 小狐"));
        if (!picture.isEmpty()) {
            QCOMPARE(badge->x(), nick->geometry().right() + 1);
            QCOMPARE(badge->y(), nick->y() + 7);
        }
    }

    // A long nickname and account name run the row out to its right
    // margin (the nickname with its badge after it), cut with "…" there,
    // not half way along an empty row.
    void longNamesTakeTheRow_data()
    {
        QTest::addColumn<QString>("vipUser");
        QTest::newRow("ordinary member") << "0";
        QTest::newRow("vip, badge after the name") << "1";
    }
    void longNamesTakeTheRow()
    {
        QFETCH(QString, vipUser);
        signIn(vipUser, 3);
        const QString longName = QStringLiteral("猫&狗 <b>0</b> 的漫长旅途 Long & Winding 第一百二十三话 <i>终</i>");
        VEXOAppGlobalData::shareAppGlobalData().user().setNickName(longName);
        VEXOAppGlobalData::shareAppGlobalData().user().setUserName(longName);
        m_owner->openPanel();
        VEXOUserDetailViewController* c = centre();
        auto* nick = qobject_cast<platform::Label*>(platform::viewWithTag(c, VEXOUserDetailViewController::kNickNameTag));
        auto* account = qobject_cast<platform::Label*>(platform::viewWithTag(c, VEXOUserDetailViewController::kAccountTag));
        QWidget* badge = platform::viewWithTag(c, VEXOUserDetailViewController::kBadgeTag);
        QTRY_VERIFY(nick->text().contains(longName));
        QTRY_VERIFY(account->isVisible());
        const int margin = c->width() - 20;
        const int nickEnd = badge->isVisible() ? badge->geometry().right() + 1 : nick->geometry().right() + 1;
        for (const auto& [line, end] : { std::pair { nick, nickEnd }, std::pair { account, account->geometry().right() + 1 } }) {
            const QStringList shown = line->visibleLines();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().endsWith(QChar(0x2026)), qPrintable(shown.first()));
            QVERIFY2(end <= margin + 1 && end >= margin - 40,
                qPrintable(QStringLiteral("\"%1\" ends at %2 in a row of %3").arg(shown.first()).arg(end).arg(c->width())));
        }
    }

    // Rows, account line, purchase buttons and membership text.
    void rowsAndLayout()
    {
        signIn("1", 2);
        m_owner->openPanel();
        VEXOUserDetailViewController* c = centre();
        QCOMPARE(c->cellNameArray(), QStringList({ "我的月票", "我的等级", "墨狐币数量" }));
        QCOMPARE(c->cellDataArray(), QStringList({ "6", "2", "2000" }));
        QTRY_VERIFY(c->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 }));
        QCOMPARE(c->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 })->accessoryType(),
            platform::TableViewCell::AccessoryType::DisclosureIndicator);
        QCOMPARE(c->userDetailTableView()->cellForRowAtIndexPath({ 0, 2 })->accessoryType(),
            platform::TableViewCell::AccessoryType::None);
        auto* account = platform::viewWithTag(c, VEXOUserDetailViewController::kAccountTag);
        QTRY_VERIFY(account->isVisible());
        QCOMPARE(qobject_cast<platform::Label*>(account)->text(), QStringLiteral("账号: foxfan"));
        QCOMPARE(c->topUser()->titleLabel()->text(), QStringLiteral("用户个人中心"));
        QCOMPARE(c->topUser()->cancelButton()->title(), QStringLiteral("注销"));
        QVERIFY(c->vipButton() && c->vipButton()->isVisible());
        QVERIFY(c->coinButton()->isVisible());
        for (int tag = 9990; tag <= 9996; ++tag)
            QVERIFY(platform::viewWithTag(c, tag)->isVisible());

        // The tickets row opens the ticket records.
        c->didSelectRowAtIndexPath(c->userDetailTableView(), { 0, 0 });
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::TicketRecords);
        // A purchase from its button returns here.
        m_owner->openPanel();
        PERSON_TAP(centre()->vipButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::VipPurchase);
        // Without a site its price rules fail; the failure's alert is
        // answered first, as it takes every touch until then.
        QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("请求失败,请到优质的网络环境下使用手机") });
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0));
        PERSON_TAP(m_owner->panel->closeButton());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(m_owner->closes, 0);
    }

    // A QQ user has no account line; the nickname moves down beside the face.
    void qqUser()
    {
        signIn("0", 1, QStringLiteral("qq"));
        m_owner->openPanel();
        auto* nick = platform::viewWithTag(centre(), VEXOUserDetailViewController::kNickNameTag);
        QTRY_COMPARE(nick->y(), 82);
        QVERIFY(!platform::viewWithTag(centre(), VEXOUserDetailViewController::kAccountTag)->isVisible());
    }

    void purchasesOff()
    {
        setPurchasesOff(true);
        signIn("1", 2);
        m_owner->openPanel();
        VEXOUserDetailViewController* c = centre();
        QTRY_VERIFY(platform::viewWithTag(c, 9990));
        QVERIFY(!c->vipButton());
        QVERIFY(!c->coinButton());
        for (int tag = 9990; tag <= 9996; ++tag)
            QVERIFY(!platform::viewWithTag(c, tag)->isVisible());
        QCOMPARE(c->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 })->accessoryType(),
            platform::TableViewCell::AccessoryType::None);
        c->didSelectRowAtIndexPath(c->userDetailTableView(), { 0, 0 });
        QTest::qWait(20);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
    }

    // "注销": the key leaves the secret store and User.txt, the QQ session
    // goes, "UserViewPostInfo" follows; "取消" changes nothing.
    void logOut()
    {
        signIn("1", 2, QStringLiteral("qq"));
        VEXOQQLoginRecord { "OPEN", "QQ狐", "QQ-TOKEN", QDateTime::currentDateTimeUtc().addDays(1) }.save();
        m_owner->openPanel();
        {
            QFile before(platform::SecretStore::filePath());
            QVERIFY(before.open(QIODevice::ReadOnly));
            const QByteArray stored = before.readAll();
            QVERIFY(stored.contains("SESSION-KEY-1") && stored.contains("QQ-TOKEN"));
        }
        PostCounter posts(QStringLiteral("UserViewPostInfo"));
        PERSON_TAP(centre()->topUser()->cancelButton());
        QCOMPARE(alertMessages(), QStringList { QStringLiteral("您真的要注销么，真的么？雅蠛蝶") });
        QCOMPARE(platform::AlertView::visibleAlerts().constFirst()->buttonTitles(), QStringList({ "确定", "取消" }));
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(1));
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QCOMPARE(posts.count, 0);

        PERSON_TAP(centre()->topUser()->cancelButton());
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0));
        QTRY_COMPARE(posts.count, 1);
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(!user.isLogin());
        QCOMPARE(user.userType(), 1);
        QCOMPARE(user.userCoin(), 2000); // kept, as a sign-out keeps it
        const std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser();
        QVERIFY(stored && !stored->isLogin());
        QFile file(VEXOAppGlobalData::userFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("SESSION-KEY-1"));
        // Neither the login key nor the QQ token stays in the secret store.
        QFile secrets(platform::SecretStore::filePath());
        const QByteArray kept = secrets.open(QIODevice::ReadOnly) ? secrets.readAll() : QByteArray();
        QVERIFY(!kept.contains("SESSION-KEY-1"));
        QVERIFY(!kept.contains("QQ-TOKEN"));
        QVERIFY(!VEXOQQLoginRecord::load());
        // The centre was the first screen: a fresh login screen is pushed.
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 2);
    }

    // "确定" stores the sign-out off the main thread; the centre acts on
    // the answer: nothing moves before it, "注销" asks nothing meanwhile,
    // and the answer moves the panel once. A sign-out that cannot be stored
    // is told, and the reader stays signed in, in the centre.
    void logOutActsOnItsAnswer_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    void logOutActsOnItsAnswer()
    {
        QFETCH(bool, stored);
        signIn("1", 2);
        QVERIFY(platform::DiskWriter::shared().flush());
        m_owner->openPanel();
        PostCounter posts(QStringLiteral("UserViewPostInfo"));
        const QString secrets = platform::SecretStore::filePath();
        const QString userFile = VEXOAppGlobalData::userFile();
        if (!stored) {
            // Neither the key can be removed nor the sign-out recorded.
            QVERIFY(QFile::rename(secrets, secrets + ".away"));
            QVERIFY(QFile::link(secrets, secrets)); // a path the system cannot resolve
            QVERIFY(QFile::remove(userFile) && QDir().mkpath(userFile));
        }
        {
            testsupport::WriterHold slowDisk;
            PERSON_TAP(centre()->topUser()->cancelButton()); // "注销"
            PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
            QTest::qWait(100);
            QVERIFY(VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
            QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            QCOMPARE(posts.count, 0);
            // Asked again while the first is on its way: no second question.
            PERSON_TAP(centre()->topUser()->cancelButton());
            QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        }
        if (stored) {
            QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
            QVERIFY(!VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        } else {
            QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("退出登录失败，请稍后再试") });
            QVERIFY(VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
            QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            QFile::remove(secrets);
            QVERIFY(QFile::rename(secrets + ".away", secrets));
            QVERIFY(QDir().rmdir(userFile));
        }
        QTest::qWait(100);
        QCOMPARE(posts.count, stored ? 1 : 0);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), stored ? 2 : 1);
    }

    // The panel closed with "关闭" while the sign-out is on its way and
    // opened again before its answer shows the centre of the reader still
    // signed in; the answer takes that centre to a login screen too, so
    // that it never shows a reader the next start does not know.
    void aCentreOpenedAgainFollowsTheSignOut()
    {
        signIn("1", 2);
        platform::DiskWriter::shared().flush(); // what the cases before left to write
        QVERIFY(VEXOAppGlobalData::loadUser()->isLogin());
        m_owner->openPanel();
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        {
            testsupport::WriterHold slowDisk;
            PERSON_TAP(centre()->topUser()->cancelButton()); // "注销"
            PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
            PERSON_TAP(centre()->topUser()->backButton()); // "关闭"
            QTRY_VERIFY(!m_owner->panel);
            // Opened again as the dock's user button opens it (the user
            // record it saves first waits for the held writer: left out).
            m_owner->panel = new VEXOUserRootView(QRect(242, 73, 539, 622), m_owner.get());
            m_owner->panel->setDelegate(m_owner.get());
            m_owner->panel->show();
            QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            QVERIFY(user.isLogin());
        }
        QTRY_VERIFY(!user.isLogin());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 2);
        QTest::qWait(100);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 2);
    }

    // The centre a login screen returns to after a new sign-in goes to a
    // login screen again at the next sign-out.
    void aCentreSignedInAgainFollowsTheNextSignOut()
    {
        signIn("0", 1);
        platform::DiskWriter::shared().flush();
        m_owner->openPanel();
        platform::NavigationController* nav = m_owner->panel->nav();
        VEXOUserDetailViewController* first = centre();
        PERSON_TAP(first->topUser()->cancelButton()); // "注销"
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        // The login screen's sign-in answer: the reader is back and told to
        // the user views, and the login screen returns to the centre.
        signIn("0", 1);
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
        nav->popToViewController(first, false);
        QTRY_COMPARE(centre(), first);

        PERSON_TAP(first->topUser()->cancelButton()); // "注销"
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_VERIFY(!VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(nav->viewControllers().size(), 2);
    }

    // A purchase screen opened from the centre while the sign-out is on
    // its way leaves with the centre when the sign-out holds: nobody is
    // left to buy for.
    void aPurchaseOpenedMeanwhileLeavesWithTheSignOut_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("centre first") << 0;
        QTest::newRow("after a login") << 1;
    }
    void aPurchaseOpenedMeanwhileLeavesWithTheSignOut()
    {
        QFETCH(int, state);
        signIn("0", 1);
        platform::DiskWriter::shared().flush();
        m_owner->openPanel();
        platform::NavigationController* nav = m_owner->panel->nav();
        if (state == 1) {
            // The login screen's own sign-in pushes the centre over it.
            becomeGuest();
            m_owner->openPanel();
            nav = m_owner->panel->nav();
            signIn("0", 1);
            platform::DiskWriter::shared().flush();
            auto* pushed = new VEXOUserDetailViewController;
            pushed->setSignInControllerState(1);
            pushed->setUserRootView(m_owner->panel);
            nav->pushViewController(pushed, false);
        }
        const qsizetype below = nav->viewControllers().size() - 1;
        {
            testsupport::WriterHold slowDisk;
            PERSON_TAP(centre()->topUser()->cancelButton()); // "注销"
            PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
            QTRY_VERIFY(person::whyNotReachable(centre()->vipButton()).isEmpty());
            PERSON_TAP(centre()->vipButton()); // "马上成为VIP"
            QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::VipPurchase);
        }
        QTRY_VERIFY(!VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QTest::qWait(100);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        // Back to the login below, or a fresh one in the purchase's place.
        QCOMPARE(nav->viewControllers().size(), state == 1 ? below : below + 2);
    }

    // While "注销"'s alert is open it takes every touch: the tickets row
    // under it is out of reach, and a tap where it lies opens nothing.
    // "确定" then signs out from the centre, as without that tap.
    void logOutAlertTakesEveryTouch()
    {
        signIn("1", 2);
        m_owner->openPanel();
        VEXOUserDetailViewController* c = centre();
        QTRY_VERIFY(c->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 }));
        QWidget* tickets = c->userDetailTableView()->cellForRowAtIndexPath({ 0, 0 });
        QCOMPARE(person::whyNotReachable(tickets), QString());
        PERSON_TAP(c->topUser()->cancelButton());
        QCOMPARE(alertMessages(), QStringList { QStringLiteral("您真的要注销么，真的么？雅蠛蝶") });
        platform::AlertView* alert = platform::AlertView::visibleAlerts().constFirst();

        QVERIFY(!person::whyNotReachable(tickets).isEmpty());
        // A finger on the window where the row lies meets the shade.
        PERSON_TAP_AT(m_owner.get(), tickets->mapTo(m_owner.get(), tickets->rect().center()));
        QTest::qWait(50);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 1);
        QCOMPARE(platform::AlertView::visibleAlerts(), QList<platform::AlertView*> { alert });

        PERSON_TAP(alert->button(0)); // "确定"
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QVERIFY(!VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        QCOMPARE(m_owner->panel->nav()->viewControllers().size(), 2);
    }

    // Pushed after a registration, the log-out returns to the login screen
    // the registration began from; "关闭" closes from any depth.
    void logOutAfterRegistration()
    {
        m_owner->openPanel();
        platform::NavigationController* nav = m_owner->panel->nav();
        auto* login = nav->topViewController();
        nav->pushViewController(new platform::ViewController, false);
        signIn("0", 1);
        auto* pushed = new VEXOUserDetailViewController;
        pushed->setSignInControllerState(2);
        pushed->setUserRootView(m_owner->panel);
        nav->pushViewController(pushed, false);
        PERSON_TAP(pushed->topUser()->cancelButton()); // "注销"
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(nav->topViewController(), login);
        QCOMPARE(nav->viewControllers().size(), 1);

        signIn("0", 1);
        auto* again = new VEXOUserDetailViewController;
        again->setSignInControllerState(1);
        again->setUserRootView(m_owner->panel);
        nav->pushViewController(again, false);
        PERSON_TAP(again->topUser()->backButton());
        QCOMPARE(m_owner->closes, 1);
    }
};

QTEST_MAIN(TestUserCentre)
#include "tst_usercentre.moc"
