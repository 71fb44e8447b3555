#include "state/VEXOAppGlobalData.h"
#include "platform/KeyedArchive.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject storedObject(const QString& key, const QString& path)
{
    const auto root = platform::KeyedArchive::unarchiveRootObject(key, path);
    return root ? root->toObject() : QJsonObject();
}

VEXOUser signedInUser(const QString& key)
{
    VEXOUser u;
    u.setKey(key);
    u.setNickName("reader");
    u.setUserType(2);
    u.setUserId("u-77");
    u.setUserName("account");
    u.setSiteName("qq");
    u.setVipUser("1");
    u.setFaceImage("http://127.0.0.1:8765/face.png");
    u.setLevel(4);
    u.setTicket(3);
    u.setUserCoin(250);
    u.setUserViewJumpType(1);
    u.setUserViewJumpIsTopupType(2);
    return u;
}

} // namespace

class TestGlobalState : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<VEXOPersistenceManager> m_store;

private slots:
    void initTestCase()
    {
        // Keep the tests away from a keychain of the machine: the private
        // file lives in each test's own home.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        QCOMPARE(platform::SecretStore::instance().backend(), platform::SecretStore::Backend::File);
    }
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_store = std::make_unique<VEXOPersistenceManager>();
    }
    void cleanup()
    {
        m_store.reset();
        m_home.reset();
    }

    void firstStartGivesAGuestAndANewStatus()
    {
        VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
        QCOMPARE(data.user().userType(), 1);
        QVERIFY(!data.user().isLogin());
        QVERIFY(data.user().nickName().isNull());
        QCOMPARE(data.appStatus().fromAppStore(), 1);
        QCOMPARE(data.appStatus().appOpenCount(), 0);
        // Creation saves nothing: start-up saves after counting the start.
        QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::appStatusFile()));
        QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::userFile()));
    }

    void userRoundTripKeepsEveryFieldButNotTheKeyInTheFile()
    {
        const QString secretKey = "LOGIN-KEY-5f3a9c";
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            data.user() = signedInUser(secretKey);
            QVERIFY(data.saveUser());
        }
        const QByteArray bytes = fileBytes(VEXOPersistenceManager::userFile());
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(secretKey.toUtf8()));
        const QJsonObject stored = storedObject("User", VEXOPersistenceManager::userFile());
        QVERIFY(!stored.contains("key"));
        QCOMPARE(stored.value("nickName").toString(), QString("reader"));
        QCOMPARE(stored.value("userCoin").toInt(), 250);

        VEXOAppGlobalData later;
        VEXOBookShelfManager::installInto(later, *m_store);
        const VEXOUser& u = later.user();
        QCOMPARE(u.key(), std::optional<QString>(secretKey));
        QCOMPARE(u.nickName(), QString("reader"));
        QCOMPARE(u.userType(), 2);
        QCOMPARE(u.userId(), QString("u-77"));
        QCOMPARE(u.userName(), QString("account"));
        QCOMPARE(u.siteName(), QString("qq"));
        QCOMPARE(u.vipUser(), QString("1"));
        QCOMPARE(u.faceImage(), QString("http://127.0.0.1:8765/face.png"));
        QCOMPARE(u.level(), 4);
        QCOMPARE(u.ticket(), 3);
        QCOMPARE(u.userCoin(), 250);
        QCOMPARE(u.userViewJumpType(), 1);
        QCOMPARE(u.userViewJumpIsTopupType(), 2);
    }

    void emptyKeyStaysSignedInAndSignOutForgetsTheKey()
    {
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            data.user() = signedInUser(QString(""));
            QVERIFY(data.user().isLogin());
            QVERIFY(data.saveUser());
        }
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            QVERIFY(data.user().isLogin());
            QCOMPARE(*data.user().key(), QString(""));
            data.user().logonOut();
            QVERIFY(data.saveUser());
        }
        VEXOAppGlobalData later;
        VEXOBookShelfManager::installInto(later, *m_store);
        QVERIFY(!later.user().isLogin());
        QCOMPARE(later.user().userType(), 1);
        QVERIFY(!platform::SecretStore::instance().read("loginKey").has_value());
    }

    void olderFileWithKeyIsMigrated()
    {
        QJsonObject old = signedInUser("x").toArchive();
        old.insert("key", "OLD-KEY-0042");
        QVERIFY(platform::KeyedArchive::archiveRootObject(old, "User", VEXOPersistenceManager::userFile()));

        const auto loaded = VEXOAppGlobalData::loadUser();
        QVERIFY(loaded.has_value());
        QCOMPARE(loaded->key(), std::optional<QString>("OLD-KEY-0042"));
        QVERIFY(!fileBytes(VEXOPersistenceManager::userFile()).contains("OLD-KEY-0042"));
        QCOMPARE(storedObject("User", VEXOPersistenceManager::userFile()).value("userCoin").toInt(), 250);

        // The key now comes from the secret store.
        const auto again = VEXOAppGlobalData::loadUser();
        QVERIFY(again.has_value());
        QCOMPARE(again->key(), std::optional<QString>("OLD-KEY-0042"));
    }

    void userDecodeRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("userType 1") << "userType" << 1 << 1;
        QTest::newRow("userType 3") << "userType" << 3 << 3;
        QTest::newRow("userType 7") << "userType" << 7 << 0;
        QTest::newRow("userType 0") << "userType" << 0 << 0;
        QTest::newRow("userType -1") << "userType" << -1 << 0;
        QTest::newRow("jump 1") << "userViewJumpType" << 1 << 1;
        QTest::newRow("jump 2") << "userViewJumpType" << 2 << 0;
        QTest::newRow("jump -1") << "userViewJumpType" << -1 << 0;
        QTest::newRow("topup 2") << "userViewJumpIsTopupType" << 2 << 2;
        QTest::newRow("topup 3") << "userViewJumpIsTopupType" << 3 << 0;
        QTest::newRow("topup -1") << "userViewJumpIsTopupType" << -1 << 0;
    }

    void userDecodeRules()
    {
        QFETCH(QString, field);
        QFETCH(int, stored);
        QFETCH(int, read);
        QJsonObject archive = signedInUser("k").toArchive();
        archive.insert(field, stored);
        QVERIFY(platform::KeyedArchive::archiveRootObject(archive, "User", VEXOPersistenceManager::userFile()));
        const auto user = VEXOAppGlobalData::loadUser();
        QVERIFY(user.has_value());
        const int value = field == "userType" ? user->userType()
            : field == "userViewJumpType"     ? user->userViewJumpType()
                                              : user->userViewJumpIsTopupType();
        QCOMPARE(value, read);
    }

    void damagedUserFileGivesAGuest()
    {
        QFile f(VEXOPersistenceManager::userFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"User\": {\"nickName\": \"trunc");
        f.close();
        QVERIFY(!VEXOAppGlobalData::loadUser().has_value());
        VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
        QCOMPARE(data.user().userType(), 1);
        QVERIFY(!data.user().isLogin());
    }

    void logonOutKeepsIdCoinsAndJumpsAndForgetsQQ()
    {
        platform::UserDefaults::standard().setValue("QQLoginData", QVariantMap { { "QQLoginnickName", "qqname" } });
        VEXOUser u = signedInUser("k");
        u.logonOut();
        QVERIFY(!u.isLogin());
        QCOMPARE(u.userType(), 1);
        QVERIFY(u.nickName().isNull());
        QVERIFY(u.faceImage().isNull());
        QVERIFY(u.vipUser().isNull());
        QVERIFY(u.userName().isNull());
        QCOMPARE(u.userId(), QString("u-77"));
        QCOMPARE(u.siteName(), QString("qq"));
        QCOMPARE(u.userCoin(), 250);
        QCOMPARE(u.level(), 4);
        QCOMPARE(u.ticket(), 3);
        QCOMPARE(u.userViewJumpType(), 1);
        QCOMPARE(u.userViewJumpIsTopupType(), 2);
        QVERIFY(!platform::UserDefaults::standard().contains("QQLoginData"));
    }

    void appStatusRoundTripAndArchiveKeys()
    {
        QDateTime checked;
        int high = 0;
        int low = 0;
        QString device;
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            VEXOAppStatus& s = data.appStatus();
            QVERIFY(s.encryptHighId() >= 0 && s.encryptHighId() <= 99999);
            QVERIFY(s.encryptLowId() >= 0 && s.encryptLowId() <= 99999);
            QVERIFY(!s.deviceId().isEmpty());
            QVERIFY(s.bookshelfUpdateTime().isValid());
            s.setAutoUpdate(1);
            s.setAppOpenCount(20);
            s.setBackgroundString("three");
            checked = s.bookshelfUpdateTime();
            high = s.encryptHighId();
            low = s.encryptLowId();
            device = s.deviceId();
            QVERIFY(data.saveAppStatus());
        }
        const QJsonObject stored = storedObject("AppStatus", VEXOPersistenceManager::appStatusFile());
        QCOMPARE(stored.value("fromAppStroe").toInt(), 1);
        QVERIFY(!stored.contains("fromAppStore"));
        QVERIFY(!stored.contains("autoUpdate"));

        VEXOAppGlobalData later;
        VEXOBookShelfManager::installInto(later, *m_store);
        const VEXOAppStatus& s = later.appStatus();
        QCOMPARE(s.autoUpdate(), 0);
        QCOMPARE(s.fromAppStore(), 1);
        QCOMPARE(s.appOpenCount(), 20);
        QCOMPARE(s.encryptHighId(), high);
        QCOMPARE(s.encryptLowId(), low);
        QCOMPARE(s.deviceId(), device);
        QCOMPARE(s.backgroundString(), QString("three"));
        QCOMPARE(s.bookshelfUpdateTime().toSecsSinceEpoch(), checked.toSecsSinceEpoch());
    }

    void appStatusReadsFromAppStoreUnderItsOldName()
    {
        QJsonObject archive = VEXOAppStatus().toArchive();
        archive.insert("fromAppStroe", 0);
        archive.insert("autoUpdate", 1);
        QVERIFY(platform::KeyedArchive::archiveRootObject(archive, "AppStatus", VEXOPersistenceManager::appStatusFile()));
        const auto status = VEXOAppGlobalData::loadAppStatus();
        QVERIFY(status.has_value());
        QCOMPARE(status->fromAppStore(), 0);
        QCOMPARE(status->autoUpdate(), 0);
    }

    void newRecordsDrawTheirOwnNumbers()
    {
        // Two installs share neither the device id nor (almost surely) both
        // scrambler numbers; a fixed draw would repeat them.
        QSet<QString> devices;
        QSet<qint64> pairs;
        for (int i = 0; i < 20; ++i) {
            VEXOAppStatus s;
            devices.insert(s.deviceId());
            pairs.insert(qint64(s.encryptHighId()) * 100000 + s.encryptLowId());
        }
        QCOMPARE(devices.size(), 20);
        QVERIFY(pairs.size() > 15);
    }
};

QTEST_GUILESS_MAIN(TestGlobalState)
#include "tst_globalstate.moc"
