/*
 * Tests of how VEXOAppGlobalData loads and saves the global user and app status in keyed-archive
 * files, with the login key held in the secret store instead of the user file. initTestCase
 * selects the file backend of the secret store, and init gives each test a fresh TestHome and
 * VEXOPersistenceManager. The helpers build a fully filled signed-in user, read back an archived
 * root object, make the secret store unreachable for a scope, and turn the asynchronous sign-out
 * into a blocking call. Later tests damage or remove files to check recovery: damaged files are
 * set aside, readable fields are kept, the key survives, and a sign-out either holds or says that
 * it did not. Before reading results, tests call flush on the shared DiskWriter so that writes
 * queued there have run.
 */
#include "support/TestFiles.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOInstallNumbers.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

using testsupport::fileBytes;

QJsonObject storedObject(const QString& key, const QString& path)
{
    // Without a root the result is an empty object, so field checks then read as absent.
    const auto root = platform::KeyedArchive::unarchiveRootObject(key, path);
    return root ? root->toObject() : QJsonObject();
}

VEXOUser signedInUser(const QString& key)
{
    // Every field gets a non-default value, so a round trip that drops any one of them is caught;
    // later tests compare against these same values.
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

// The secret store stops answering for the scope (as a locked keychain
// does): a folder stands where its file is; the file comes back afterwards.
class SecretStoreOutage {
public:
    SecretStoreOutage()
        : m_path(platform::SecretStore::filePath())
    {
        // The folder must exist before the rename and the link can act in it.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // The rename fails when there is no file yet; m_hadFile then keeps the destructor from
        // restoring a file that never existed.
        m_hadFile = QFile::rename(m_path, m_path + ".away");
        QFile::link(m_path, m_path); // a path the system cannot resolve
    }
    ~SecretStoreOutage()
    {
        // The link is removed first, because QFile::rename does not overwrite an existing path.
        QFile::remove(m_path);
        if (m_hadFile)
            QFile::rename(m_path + ".away", m_path);
    }

private:
    QString m_path;
    bool m_hadFile = false;
};

// Signs the user of `data` out and waits for the answer: whether the
// sign-out holds.
bool signOutAndWait(VEXOAppGlobalData& data)
{
    // A timeout of 10 s is reported the same as a sign-out that did not hold.
    std::optional<bool> answer;
    QObject context;
    data.signOutLater(&context, [&answer](bool held) { answer = held; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return false;
    return *answer;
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
        // The variable is set before the first use of the store, and the comparison fails the
        // whole case if another backend was chosen.
        QCOMPARE(platform::SecretStore::instance().backend(), platform::SecretStore::Backend::File);
    }
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_store = std::make_unique<VEXOPersistenceManager>();
    }
    void cleanup()
    {
        // Reset in the reverse order of init.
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
        // A first start has fromAppStore 1 and an open count of 0.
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
        // The raw bytes are searched, not only the parsed object, so the key may not appear
        // anywhere in the file under any name.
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
        // The key comes back even though the file lacks it, so loading takes it from the secret
        // store.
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
            // An empty but present key counts as signed in, both before and after a save.
            data.user() = signedInUser(QString(""));
            QVERIFY(data.user().isLogin());
            QVERIFY(data.saveUser());
        }
        {
            VEXOAppGlobalData data;
        VEXOBookShelfManager::installInto(data, *m_store);
            QVERIFY(data.user().isLogin());
            QCOMPARE(*data.user().key(), QString(""));
            // logonOut drops the key; the save must then also clear it from the secret store,
            // which the end of the test checks.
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
        // toArchive leaves the key out, so it is inserted by hand to imitate an older file that
        // still held one; userCoin is 250 from signedInUser.
        QJsonObject old = signedInUser("x").toArchive();
        old.insert("key", "OLD-KEY-0042");
        QVERIFY(platform::KeyedArchive::archiveRootObject(old, "User", VEXOPersistenceManager::userFile()));

        const auto loaded = VEXOAppGlobalData::loadUser();
        QVERIFY(loaded.has_value());
        QCOMPARE(loaded->key(), std::optional<QString>("OLD-KEY-0042"));
        // The start moves the key out behind the screen, as every save of it.
        QVERIFY(platform::DiskWriter::shared().flush());
        // After the flush the file no longer holds the key, while the rest of the user, such as
        // userCoin 250, stays.
        QVERIFY(!fileBytes(VEXOPersistenceManager::userFile()).contains("OLD-KEY-0042"));
        QCOMPARE(storedObject("User", VEXOPersistenceManager::userFile()).value("userCoin").toInt(), 250);

        // The key now comes from the secret store.
        const auto again = VEXOAppGlobalData::loadUser();
        QVERIFY(again.has_value());
        QCOMPARE(again->key(), std::optional<QString>("OLD-KEY-0042"));
    }

    // A stored value outside a field's accepted set reads back as 0: userType keeps 1 and 3 but
    // not 7, 0 or -1; the jump type keeps only 1, the top-up type only 2.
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
        // insert replaces the single field in an otherwise full archive, so only that field
        // differs.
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
        // The JSON is cut inside a string, so the file does not parse at all; loadUser gives
        // nullopt, and installInto falls back to a guest with userType 1.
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
        // A stored QQ login record is planted so the test can see logonOut remove it.
        platform::UserDefaults::standard().setValue("QQLoginData", QVariantMap { { "QQLoginnickName", "qqname" } });
        VEXOUser u = signedInUser("k");
        u.logonOut();
        QVERIFY(!u.isLogin());
        QCOMPARE(u.userType(), 1);
        QVERIFY(u.nickName().isNull());
        QVERIFY(u.faceImage().isNull());
        QVERIFY(u.vipUser().isNull());
        QVERIFY(u.userName().isNull());
        // The id, site name, coins, level, ticket and jump settings survive, while the name, face,
        // VIP flag and nickname become null.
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
            // Creation draws install numbers in 0..99999 and sets a device id.
            QVERIFY(s.encryptHighId() >= 0 && s.encryptHighId() <= 99999);
            QVERIFY(s.encryptLowId() >= 0 && s.encryptLowId() <= 99999);
            QVERIFY(!s.deviceId().isEmpty());
            QVERIFY(s.bookshelfUpdateTime().isValid());
            // autoUpdate is set to 1 here but is not stored, so it reads back as 0.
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
        // The archive key is spelled fromAppStroe, not fromAppStore.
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
        // Only whole seconds are compared, so sub-second precision need not survive the file.
        QCOMPARE(s.bookshelfUpdateTime().toSecsSinceEpoch(), checked.toSecsSinceEpoch());
    }

    void appStatusReadsFromAppStoreUnderItsOldName()
    {
        QJsonObject archive = VEXOAppStatus().toArchive();
        // An explicit autoUpdate of 1 in the file is ignored on load.
        archive.insert("fromAppStroe", 0);
        archive.insert("autoUpdate", 1);
        QVERIFY(platform::KeyedArchive::archiveRootObject(archive, "AppStatus", VEXOPersistenceManager::appStatusFile()));
        const auto status = VEXOAppGlobalData::loadAppStatus();
        QVERIFY(status.has_value());
        QCOMPARE(status->fromAppStore(), 0);
        QCOMPARE(status->autoUpdate(), 0);
    }

    // A sign-out holds even when the secret store refuses to remove the key:
    // the user file records it, and the next start neither signs the user
    // in with the old key nor keeps that key.
    void signOutHoldsWhenTheKeyCannotBeRemoved()
    {
        {
            VEXOAppGlobalData data;
            data.user() = signedInUser("K-REMOVE-ME");
            QVERIFY(data.saveUser());
        }
        {
            VEXOAppGlobalData data;
            QVERIFY(data.user().isLogin());
            // Until the end of this block the secret store file cannot be reached.
            SecretStoreOutage outage;
            // The sign-out holds with the key stuck in the store, because the user file records
            // the sign-out.
            QVERIFY(signOutAndWait(data));
            QVERIFY(!data.user().isLogin());
        }
        // The key is still there when the store answers again ...
        QCOMPARE(platform::SecretStore::instance().read("loginKey"), std::optional<QString>("K-REMOVE-ME"));
        {
            VEXOAppGlobalData data;
            QVERIFY(!data.user().isLogin());
            QCOMPARE(data.user().userType(), 1);
            QCOMPARE(data.user().userCoin(), 250);
        }
        // ... and the start removed it.
        QVERIFY(platform::DiskWriter::shared().flush());
        QVERIFY(!platform::SecretStore::instance().read("loginKey").has_value());
        // Once the key is gone, the user file keeps no marker of a leftover key.
        QVERIFY(!storedObject("User", VEXOPersistenceManager::userFile()).contains("loginKeyLeftBehind"));
        VEXOAppGlobalData later;
        QVERIFY(!later.user().isLogin());
    }

    // When neither the key can be removed nor the sign-out recorded, the
    // sign-out says so and the user stays signed in.
    void signOutThatCannotHoldSaysSo()
    {
        VEXOAppGlobalData data;
        data.user() = signedInUser("K-STAYS");
        QVERIFY(data.saveUser());
        SecretStoreOutage outage;
        // A folder now stands at the user file's path, so writing the file fails as well.
        QVERIFY(QFile::remove(VEXOPersistenceManager::userFile()));
        QVERIFY(QDir().mkpath(VEXOPersistenceManager::userFile())); // the user file cannot be written
        QVERIFY(!signOutAndWait(data));
        // A sign-out that did not hold leaves the key, the nickname and the signing-out flag as
        // they were.
        QCOMPARE(data.user().key(), std::optional<QString>("K-STAYS"));
        QCOMPARE(data.user().nickName(), QString("reader"));
        QVERIFY(!data.isSigningOut());
    }

    // A save of the user asked while the sign-out is on its way (the user
    // still signed in) stores the user as signed out: it does not put the
    // key back behind the sign-out. When the sign-out does not hold, the
    // signed-in user is saved again after it.
    void saveWhileSigningOutKeepsTheSignOut_data()
    {
        QTest::addColumn<bool>("holds");
        QTest::newRow("sign-out holds") << true;
        QTest::newRow("sign-out refused") << false;
    }
    void saveWhileSigningOutKeepsTheSignOut()
    {
        QFETCH(bool, holds);
        {
            VEXOAppGlobalData data;
            data.user() = signedInUser("K-LEAVING");
            QVERIFY(data.saveUser());
        }
        VEXOAppGlobalData data;
        QVERIFY(data.user().isLogin());
        std::optional<bool> answer;
        QObject context;
        // Kept in a pointer so that the disk-writer job below can end the outage.
        std::unique_ptr<SecretStoreOutage> outage;
        if (!holds) {
            // Neither the key nor the file can be written until the answer.
            outage = std::make_unique<SecretStoreOutage>();
            QVERIFY(QFile::remove(VEXOPersistenceManager::userFile()));
            QVERIFY(QDir().mkpath(VEXOPersistenceManager::userFile()));
        }
        data.signOutLater(&context, [&answer](bool held) { answer = held; });
        QVERIFY(data.isSigningOut());
        QVERIFY(data.user().isLogin()); // until the answer
        data.user().setUserCoin(777);
        std::optional<bool> saved;
        // Queued while the sign-out is pending, with coins set to 777 so that the later load can
        // show this save took effect in both rows.
        data.saveUserLater(&context, [&saved](bool kept) { saved = kept; });
        // Room again right after those two, before their answers come.
        platform::DiskWriter::shared().run([&outage] {
            outage.reset();
            // The job reports success when the folder is gone: rmdir removed it, or a file already
            // stands at the path.
            return QDir().rmdir(VEXOPersistenceManager::userFile()) || QFile::exists(VEXOPersistenceManager::userFile());
        });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, holds);
        QTRY_VERIFY(saved.has_value());
        QVERIFY(platform::DiskWriter::shared().flush());
        QCOMPARE(data.user().isLogin(), !holds);
        // A start now is signed in exactly when the sign-out did not hold.
        const std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser();
        QVERIFY(stored);
        QCOMPARE(stored->isLogin(), !holds);
        // The key stays in the store only when the sign-out was refused.
        QCOMPARE(platform::SecretStore::instance().read("loginKey").has_value(), !holds);
        QCOMPARE(stored->userCoin(), 777);
    }

    // A secret store that cannot be read at start is not taken for one
    // without a key: this run is signed out, and neither the stored key nor
    // the stored user is lost to it. An explicit sign-out still holds.
    void unreadableKeyStartsSignedOutForThisRunOnly()
    {
        {
            VEXOAppGlobalData data;
            data.user() = signedInUser("K-LOCKED");
            QVERIFY(data.saveUser());
        }
        {
            SecretStoreOutage outage;
            VEXOAppGlobalData data;
            // isLoginKeyUnread tells a store that could not be read apart from one that holds no
            // key.
            QVERIFY(data.isLoginKeyUnread());
            QVERIFY(!data.user().isLogin());
            // What a refused auto-login does with it.
            data.user().setKey(std::nullopt);
            data.user().setNickName(QString());
            data.user().setUserType(1);
            // This save writes a signed-out user while the key is unreadable; the next start must
            // still find the old key and user.
            QVERIFY(data.saveUser());
        }
        {
            VEXOAppGlobalData data;
            QVERIFY(!data.isLoginKeyUnread());
            QCOMPARE(data.user().key(), std::optional<QString>("K-LOCKED"));
            QCOMPARE(data.user().nickName(), QString("reader"));
            QCOMPARE(data.user().userType(), 2);
        }
        {
            SecretStoreOutage outage;
            VEXOAppGlobalData data;
            QVERIFY(data.isLoginKeyUnread());
            // An explicit sign-out while the store is unreadable still holds, and the key is
            // cleared once a later start has flushed.
            QVERIFY(signOutAndWait(data));
        }
        VEXOAppGlobalData later;
        QVERIFY(!later.user().isLogin());
        QVERIFY(platform::DiskWriter::shared().flush());
        QVERIFY(!platform::SecretStore::instance().read("loginKey").has_value());
    }

    // A damaged user file is kept aside; what still reads of it stays, and
    // the stored key is never lost to it.
    void damagedUserFileKeepsTheStoredKey_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut") << "cut";
        QTest::newRow("random") << "random";
        QTest::newRow("empty") << "empty";
    }

    void damagedUserFileKeepsTheStoredKey()
    {
        QFETCH(QString, damage);
        {
            VEXOAppGlobalData data;
            data.user() = signedInUser("K-INTACT");
            QVERIFY(data.saveUser());
        }
        const QString path = VEXOPersistenceManager::userFile();
        const QByteArray whole = fileBytes(path);
        // Members are stored in name order: "faceImage" and "level" come
        // before "nickName", which is cut.
        const QByteArray damaged = damage == "cut" ? whole.left(whole.indexOf("\"nickName\"") + 14)
            : damage == "random"                   ? QByteArray::fromHex("8f00d3a1ee0bff7c2a91")
                                                   : QByteArray();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        {
            VEXOAppGlobalData data;
            // The key comes from the secret store, so every kind of damage leaves the user signed
            // in.
            QCOMPARE(data.user().key(), std::optional<QString>("K-INTACT"));
            QVERIFY(data.user().isLogin());
            if (damage == "cut") {
                QCOMPARE(data.user().faceImage(), QString("http://127.0.0.1:8765/face.png"));
                QCOMPARE(data.user().level(), 4);
            }
            QVERIFY(data.user().nickName().isNull());
            // The damaged file is set aside under a .broken- name; exactly one such copy must
            // exist, holding the damaged bytes unchanged, even when they are empty.
            const QStringList aside = QFileInfo(path).absoluteDir().entryList({ "User.txt.broken-*" }, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(fileBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), damaged);
        }
        QCOMPARE(platform::SecretStore::instance().read("loginKey"), std::optional<QString>("K-INTACT"));
        // What still read is stored again.
        if (damage == "cut")
            QCOMPARE(storedObject("User", path).value("level").toInt(), 4);
    }

    // The scrambler numbers and the device id survive the loss of either of
    // their two files; a damaged status file is kept aside, and what still
    // reads of it stays.
    void scramblerNumbersSurviveTheLossOfOneFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        // Eight rows: each of the two files combined with each of four kinds of damage.
        for (const char* file : { "status", "copy" }) {
            for (const char* damage : { "cut", "random", "empty", "missing" })
                QTest::newRow(qPrintable(QString("%1 %2").arg(file, damage))) << QString(file) << QString(damage);
        }
    }

    void scramblerNumbersSurviveTheLossOfOneFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        int high = 0;
        int low = 0;
        QString device;
        {
            VEXOAppGlobalData data;
            data.appStatus().setAppOpenCount(7);
            high = data.appStatus().encryptHighId();
            low = data.appStatus().encryptLowId();
            device = data.appStatus().deviceId();
            QVERIFY(data.saveAppStatus());
        }
        // The status file and the install-numbers copy both hold the numbers; each row damages one
        // of them, and the other must supply them again.
        const QString path = file == "status" ? VEXOPersistenceManager::appStatusFile() : VEXOInstallNumbers::copyFile();
        QVERIFY(QFileInfo::exists(path));
        const QByteArray whole = fileBytes(path);
        // "appOpenCount" is stored first, "encryptHighId" is cut.
        const QByteArray damaged = damage == "cut" ? whole.left(whole.indexOf("\"encryptHighId\"") + 17)
            : damage == "random"                   ? QByteArray::fromHex("8f00d3a1ee0bff7c2a91")
                                                   : QByteArray();
        if (damage == "missing") {
            QVERIFY(QFile::remove(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        {
            VEXOAppGlobalData data;
            QCOMPARE(data.appStatus().encryptHighId(), high);
            QCOMPARE(data.appStatus().encryptLowId(), low);
            QCOMPARE(data.appStatus().deviceId(), device);
            QVERIFY(data.scramblerMatchesDownloads());
            // The open count of 7 survives when only the copy is damaged, or when the cut status
            // file still holds it.
            if (file == "copy" || damage == "cut")
                QCOMPARE(data.appStatus().appOpenCount(), 7);
            QVERIFY(data.saveAppStatus());
        }
        const QStringList aside = QFileInfo(path).absoluteDir().entryList(
            { QFileInfo(path).fileName() + ".broken-*" }, QDir::Files);
        // A removed file leaves nothing to set aside.
        QCOMPARE(aside.size(), damage == "missing" ? 0 : 1);
        if (!aside.isEmpty())
            QCOMPARE(fileBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), damaged);
        // Both copies are whole again.
        QCOMPARE(VEXOInstallNumbers::readCopy(), std::optional<VEXOInstallNumbers>({ high, low, device }));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->encryptHighId(), high);
    }

    // With both copies gone, new numbers cannot read the pages downloaded
    // before: the global data says so, at this start and the later ones,
    // until the downloads are given up.
    void lostNumbersLeaveDownloadsUnreadable_data()
    {
        QTest::addColumn<bool>("checkRecorded");
        QTest::newRow("check recorded with the downloads") << true;
        QTest::newRow("downloads from before the check") << false;
    }

    void lostNumbersLeaveDownloadsUnreadable()
    {
        QFETCH(bool, checkRecorded);
        {
            VEXOAppGlobalData data;
            QVERIFY(data.scramblerMatchesDownloads());
            QVERIFY(data.saveAppStatus());
        }
        // The first save wrote the check file along with the numbers.
        QVERIFY(QFileInfo::exists(VEXOInstallNumbers::checkFile()));
        if (!checkRecorded)
            QVERIFY(QFile::remove(VEXOInstallNumbers::checkFile()));
        const QString page = VEXOPersistenceManager::pageFileWithComicId("101", "5001", "7");
        QVERIFY(QDir().mkpath(QFileInfo(page).absolutePath()));
        // Opening for writing creates an empty page file, which is enough to count as a download
        // here.
        QVERIFY(QFile(page).open(QIODevice::WriteOnly));
        QVERIFY(QFile::remove(VEXOPersistenceManager::appStatusFile()));
        // With both copies of the numbers gone, the next start must draw new ones.
        QVERIFY(QFile::remove(VEXOInstallNumbers::copyFile()));
        {
            VEXOAppGlobalData data;
            QVERIFY(!data.scramblerMatchesDownloads());
            QVERIFY(data.saveAppStatus());
        }
        {
            VEXOAppGlobalData data;
            // The mismatch survives a save and a new start; only acceptScramblerForDownloads
            // clears it, and that carries over to the next start.
            QVERIFY(!data.scramblerMatchesDownloads());
            data.acceptScramblerForDownloads();
            QVERIFY(data.scramblerMatchesDownloads());
        }
        VEXOAppGlobalData later;
        QVERIFY(later.scramblerMatchesDownloads());
    }

    // A first start without downloads records the check with its numbers.
    void firstStartRecordsTheScramblerCheck()
    {
        VEXOAppGlobalData data;
        QVERIFY(data.scramblerMatchesDownloads());
        QVERIFY(!QFileInfo::exists(VEXOInstallNumbers::checkFile())); // not before the numbers are stored
        QVERIFY(data.saveAppStatus());
        QCOMPARE(VEXOInstallNumbers::readCheck(), std::optional<QString>(VEXOInstallNumbers::scramblerCheck(
                                                      data.appStatus().encryptHighId(), data.appStatus().encryptLowId())));
        // The check depends on the order of the two numbers and is 8 characters long.
        QVERIFY(VEXOInstallNumbers::scramblerCheck(1, 2) != VEXOInstallNumbers::scramblerCheck(2, 1));
        QCOMPARE(VEXOInstallNumbers::scramblerCheck(1, 2).size(), 8);
    }

    // One rule for every answer that hands out a login key.
    void loginKeyFromReply_data()
    {
        QTest::addColumn<QJsonValue>("key");
        QTest::addColumn<QString>("expected"); // null: signed out
        // Only non-empty text counts as a key; empty text, absent, null and a number all mean
        // signed out.
        QTest::newRow("a key") << QJsonValue("K-1") << QString("K-1");
        QTest::newRow("empty text") << QJsonValue("") << QString();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("number") << QJsonValue(1234) << QString();
    }

    void loginKeyFromReply()
    {
        QFETCH(QJsonValue, key);
        QFETCH(QString, expected);
        const std::optional<QString> read = VEXOUser::loginKeyFromReply(key);
        QCOMPARE(read.has_value(), !expected.isNull());
        if (read)
            QCOMPARE(*read, expected);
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
            // Both numbers are below 100000, so multiplying the high one by 100000 packs the pair
            // into one value: 12 and 345 give 1200345.
            pairs.insert(qint64(s.encryptHighId()) * 100000 + s.encryptLowId());
        }
        QCOMPARE(devices.size(), 20);
        // All 20 device ids must differ; pairs may collide by chance, so 16 or more distinct pairs
        // pass.
        QVERIFY(pairs.size() > 15);
    }
};

QTEST_GUILESS_MAIN(TestGlobalState)
#include "tst_globalstate.moc"
