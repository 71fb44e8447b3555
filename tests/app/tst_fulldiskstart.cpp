// The app started as a child process on a home whose disk is full to the
// last byte. What it cannot write it leaves as it was: every file it keeps
// reads whole afterwards, and the next start, with room again, signs the
// reader in with the kept login key and tells no loss.

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOInstallNumbers.h"
#include "support/AppUntilLogin.h"
#include "support/SmallDisk.h"
#include "support/StandInSite.h"
#include "support/TestFiles.h"
#include "support/TestHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

using testsupport::fileBytes;

} // namespace

class TestFullDiskStart : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::StandInSite> m_site;

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start(1, true));
        QVERIFY(QFileInfo::exists(QStringLiteral(INKFOX_APP_BINARY)));
    }

    void startOnAFullDiskKeepsEveryFileWhole()
    {
        testsupport::TestHome home;
        testsupport::SmallDisk disk;
        if (!disk.mount(home.path(), 8 * 1024))
            QSKIP("cannot mount a small file system here");
        const QString key = m_site->loginKey("member");

        // A home that has run before, signed in.
        bool answered = false;
        {
            platform::UserDefaults::standard().setValue("KIsDisplayTuCao", true);
            QVERIFY(platform::UserDefaults::standard().flush());
            VEXOAppGlobalData data;
            VEXOUser user;
            user.setKey(key);
            user.setNickName("stored name");
            data.user() = user;
            QVERIFY(data.saveUser());
            data.appStatus().setAppOpenCount(5);
            QVERIFY(data.saveAppStatus());
        }
        QByteArray log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(log.contains("auto-login answered: signed in"), log.constData());
        const QStringList kept { platform::SecretStore::filePath(), platform::UserDefaults::filePath(),
            VEXOAppGlobalData::userFile(), VEXOAppGlobalData::appStatusFile(), VEXOInstallNumbers::copyFile() };
        QHash<QString, QByteArray> before;
        for (const QString& path : kept) {
            before.insert(path, fileBytes(path));
            QVERIFY2(!before.value(path).isEmpty(), qPrintable(path));
        }
        QVERIFY(fileBytes(platform::SecretStore::filePath()).contains(key.toUtf8()));

        // A start on the full disk writes what it can: nothing.
        QVERIFY(disk.fill());
        log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        for (const QString& path : kept)
            QVERIFY2(fileBytes(path) == before.value(path), qPrintable(path + ": " + fileBytes(path)));

        // With room again nothing was lost: the key signs the reader in.
        QVERIFY(disk.free());
        log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(log.contains("auto-login answered: signed in"), log.constData());
        QVERIFY2(!log.contains(QStringLiteral("登录信息").toUtf8()), log.constData());
        QVERIFY(fileBytes(platform::SecretStore::filePath()).contains(key.toUtf8()));
    }
};

QTEST_MAIN(TestFullDiskStart)
#include "tst_fulldiskstart.moc"
