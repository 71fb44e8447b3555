// Signing in and out on a full disk: the home lies on a small file system
// filled to its last byte. A sign-out holds whatever the disk: the next
// start, with room again, sends no request as the reader who left. A
// sign-in that cannot be stored signs the reader in for this run and says,
// with the failure mark, that the next start will not know them.

#include "account/AccountTestSupport.h"

#include "account/VEXONewPayViewController.h"
#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOPaymentOrders.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOUserTopUser.h"
#include "platform/Animation.h"
#include "platform/DiskWriter.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/AppUntilLogin.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"
#include "support/SignIn.h"
#include "support/StandInSite.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace accounttest;

class TestAccountFullDisk : public QObject {
    Q_OBJECT
    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<testsupport::StandInSite> m_site;
    std::unique_ptr<PanelOwner> m_owner;
    std::unique_ptr<RecordingRoot> m_root;
    QList<QUrl> m_opened;

    static VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    VEXOUserViewController* loginScreen() { return testsupport::loginScreenOf(m_owner->panel); }

    // Signs in through the login screen, with room: the user centre shows
    // and the sign-in is stored.
    void signInWithRoom(const QString& name, const QString& password)
    {
        testsupport::signInWith(loginScreen(), name, password);
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QVERIFY(platform::DiskWriter::shared().flush());
    }

    // 注销 -> 确定 in the user centre: the login screen shows, signed out.
    void signOutThroughTheCentre()
    {
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
        QVERIFY(centre);
        PERSON_TAP(centre->topUser()->cancelButton()); // "注销"
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QVERIFY(!user().isLogin());
    }

    // A sign-in as reader on the full disk: signed in for this run, told
    // that the next start will not know them, and no key is stored.
    void signInIsToldNotKept()
    {
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QVERIFY(user().isLogin());
        const QString told = QStringLiteral("存储空间不足，登录状态未能保存，下次启动需要重新登录");
        QTRY_VERIFY2(testsupport::failureNoticeProblem(m_owner.get(), told).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(m_owner.get(), told)));
        QVERIFY(!platform::SecretStore::instance().read(QStringLiteral("loginKey")).has_value());
    }

    // The start of the app on this home, with room, sends no request as a
    // signed-in reader.
    void nextStartIsSignedOut()
    {
        m_site->clearRequestLog();
        bool answered = false;
        const QByteArray log
            = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), m_disk.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(log.contains("auto-login answered: signed out"), log.constData());
        const QList<devsite::RequestRecord> sent = m_site->requestLog();
        QVERIFY(!sent.isEmpty());
        for (const devsite::RequestRecord& r : sent)
            QVERIFY2(r.userId.isEmpty(), qPrintable(r.path));
    }

private slots:
    void initTestCase()
    {
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        QVERIFY(QFileInfo::exists(QStringLiteral(INKFOX_APP_BINARY)));
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        m_owner = std::make_unique<PanelOwner>();
        m_root = std::make_unique<RecordingRoot>(m_owner.get());
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        VEXOPaymentBrowser::setOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }

    void init()
    {
        m_disk.free();
        becomeGuest();
        m_owner->openPanel();
        QVERIFY(loginScreen());
        m_site->clearRequestLog();
    }

    void cleanup()
    {
        m_disk.free();
        dismissAlerts();
        testsupport::hideNotice(m_owner.get());
        delete m_owner->panel.data();
    }

    void cleanupTestCase()
    {
        VEXOPaymentBrowser::setOpener({});
        m_owner.reset();
        m_root.reset();
    }

    // 注销 -> 确定 on a full disk: the login key goes (removing a file needs
    // no room), and a start with room again is a guest's.
    void signOutHoldsOnAFullDisk()
    {
        signInWithRoom(QStringLiteral("member"), QStringLiteral("member123"));
        if (QTest::currentTestFailed())
            return;
        const QString key = *user().key();
        QCOMPARE(platform::SecretStore::instance().read(QStringLiteral("loginKey")), std::optional<QString>(key));
        QVERIFY(m_disk.fill());

        signOutThroughTheCentre();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(alertMessages(), QStringList());
        QVERIFY(!platform::SecretStore::instance().read(QStringLiteral("loginKey")).has_value());

        // The next start, with room: no request goes as the reader who left.
        QVERIFY(m_disk.free());
        nextStartIsSignedOut();
    }

    // A sign-in that cannot be stored holds for this run, and says that it
    // will not be remembered; the next start is signed out.
    void signInThatCannotBeStoredIsTold()
    {
        QVERIFY(m_disk.fill());
        signInIsToldNotKept();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(m_disk.free());
        VEXOAppGlobalData next;
        QVERIFY(!next.user().isLogin());
    }

    // Signed in, signed out with room, then a sign-in on a full disk: the
    // signed-out user cannot be saved when the panel opens and its file
    // goes, which frees a block the new login key would fit in. The key and the user file are
    // kept together or not at all, so the notice holds: the next start is
    // signed out and no request carries the key.
    void signInAfterASignOutIsNotKeptHalf()
    {
        signInWithRoom(QStringLiteral("member"), QStringLiteral("member123"));
        if (QTest::currentTestFailed())
            return;
        signOutThroughTheCentre();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_disk.fill());
        // 求登录: the panel opens as the root screen opens it, saving the
        // signed-out user, which finds no room and removes its file.
        m_owner->openPanel();
        QVERIFY(loginScreen());
        QVERIFY(!QFile::exists(VEXOAppGlobalData::userFile()));
        signInIsToldNotKept();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(m_disk.free());
        nextStartIsSignedOut();
    }

    // The VIP purchase on a full disk: the order the site placed cannot be
    // kept, so it is told and its payment page is not opened; with room the
    // same tap opens it.
    void orderThatCannotBeStoredOpensNoPaymentPage()
    {
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_VERIFY(user().isLogin());
        QVERIFY(platform::DiskWriter::shared().flush()); // the sign-in is stored
        VEXOUserRootView* panel = m_owner->openPanel(1, 2);
        panel->pushPayVC(1);
        auto* screen = qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
        QVERIFY(screen);
        QTRY_COMPARE(screen->rules().size(), 4);
        PERSON_TAP(screen->optionButton(0));
        m_opened.clear();
        QVERIFY(m_disk.fill());

        PERSON_TAP(screen->payButton());
        const QString told = QStringLiteral("存储空间不足，订单未能保存，支付页面没有打开");
        QTRY_VERIFY2(testsupport::failureNoticeProblem(screen, told).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(screen, told)));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!VEXOPaymentOrders::shared().hasPending());
        testsupport::hideNotice(screen);

        QVERIFY(m_disk.free());
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(VEXOPaymentOrders::shared().isWaiting(screen->orderId()));
        QVERIFY(!platform::ProgressHUD::HUDForView(screen));
        platform::UserDefaults::standard().remove(VEXOPaymentOrders::storageKey());
    }
};

QTEST_MAIN(TestAccountFullDisk)
#include "tst_accountfulldisk.moc"
