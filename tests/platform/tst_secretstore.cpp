#include "platform/SecretStore.h"
#include "platform/StandardFolders.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using platform::SecretStore;

namespace {

int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Read once, at the store's first use.
        qputenv("INKFOX_SECRET_BACKEND", "file");
        QCOMPARE(SecretStore::instance().backend(), SecretStore::Backend::File);
    }

    void init()
    {
        // Nothing may print a secret.
        QTest::failOnWarning(QRegularExpression("s3cr3t|hunter2|old-value"));
    }

    void roundTripAndRemove()
    {
        testsupport::TestHome home;
        SecretStore& store = SecretStore::instance();
        QVERIFY(!store.read("loginKey").has_value());

        QVERIFY(store.write("loginKey", "s3cr3t"));
        QVERIFY(store.write("weiboToken", QString::fromUtf8("hunter2-令牌")));
        QCOMPARE(store.read("loginKey"), std::optional<QString>("s3cr3t"));
        QCOMPARE(store.read("weiboToken"), std::optional<QString>(QString::fromUtf8("hunter2-令牌")));

        // Overwrite, and the empty text is a value of its own.
        QVERIFY(store.write("loginKey", QString()));
        QCOMPARE(store.read("loginKey"), std::optional<QString>(QString()));

        QVERIFY(store.remove("loginKey"));
        QVERIFY(!store.read("loginKey").has_value());
        QCOMPARE(store.read("weiboToken"), std::optional<QString>(QString::fromUtf8("hunter2-令牌")));
        // Removing what is not there is not a failure.
        QVERIFY(store.remove("loginKey"));
    }

    void fileIsPrivateAndInSupportFolder()
    {
        testsupport::TestHome home;
        const QString path = SecretStore::filePath();
        QVERIFY(path.startsWith(platform::folderPath(platform::Folder::ApplicationSupport) + '/'));
        QVERIFY(!QFile::exists(path));

        QVERIFY(SecretStore::instance().write("loginKey", "s3cr3t"));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(path).fileName() });
    }

    // An older file with a wider mode is replaced by a private one on the
    // next write.
    void widerModeIsTightenedOnWrite()
    {
        testsupport::TestHome home;
        const QString path = SecretStore::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(R"({"other":"old-value"})");
        }
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);

        QVERIFY(SecretStore::instance().write("loginKey", "s3cr3t"));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(SecretStore::instance().read("other"), std::optional<QString>("old-value"));
    }

    void followsInkfoxHome()
    {
        testsupport::TestHome first;
        QVERIFY(SecretStore::instance().write("loginKey", "s3cr3t"));
        {
            testsupport::TestHome second;
            QVERIFY(!SecretStore::instance().read("loginKey").has_value());
        }
        QCOMPARE(SecretStore::instance().read("loginKey"), std::optional<QString>("s3cr3t"));
    }

    void damagedFileReadsAsNone()
    {
        testsupport::TestHome home;
        const QString path = SecretStore::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"loginKey\": \"s3cr");
        damaged.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: damaged secret file"));
        QVERIFY(!SecretStore::instance().read("loginKey").has_value());
        // A write replaces the damaged file with a sound one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: damaged secret file"));
        QVERIFY(SecretStore::instance().write("loginKey", "hunter2"));
        QCOMPARE(SecretStore::instance().read("loginKey"), std::optional<QString>("hunter2"));
    }
};

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
