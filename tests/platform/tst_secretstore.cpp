#include "support/TestFiles.h"
#include "platform/DamagedFile.h"
#include "platform/DiskWriter.h"
#include "platform/SecretStore.h"
#include "platform/StandardFolders.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using platform::SecretStore;

namespace {

using testsupport::asideCopies;

// The damaged files kept aside beside `path`.
int fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Whether a library whose file name starts with `name` is mapped into this
// process.
bool isMapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/" + name);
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
        // A write makes a sound file; the damaged one stays aside.
        QVERIFY(SecretStore::instance().write("loginKey", "hunter2"));
        QCOMPARE(SecretStore::instance().read("loginKey"), std::optional<QString>("hunter2"));
        QCOMPARE(asideCopies(path).size(), 1);
    }

    // What still reads of a damaged file is kept, the file itself is set
    // aside in its shape only (no secret, not even a cut one, stays on
    // disk beside it), and nothing is overwritten.
    void damagedFileKeepsWhatStillReads_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QStringList>("kept");
        const QByteArray whole = R"({"loginKey":"s3cr3t","qqToken":"hunter2","weiboToken":"old-value"})";
        QTest::newRow("cut in the last value") << whole.left(whole.size() - 4) << QStringList { "loginKey", "qqToken" };
        QTest::newRow("cut after the first value") << whole.left(21) << QStringList { "loginKey" };
        QTest::newRow("cut inside the first value") << whole.left(16) << QStringList {};
        QTest::newRow("random bytes") << QByteArray::fromHex("8f00d3a1ee0bff7c2a91") << QStringList {};
        QTest::newRow("empty") << QByteArray() << QStringList {};
        QTest::newRow("not an object") << QByteArray(R"(["s3cr3t"])") << QStringList {};
        QTest::newRow("an entry not a text") << QByteArray(R"({"loginKey":"s3cr3t","qqExpiry":7})")
                                             << QStringList { "loginKey" };
    }

    void damagedFileKeepsWhatStillReads()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QStringList, kept);
        testsupport::TestHome home;
        const QString path = SecretStore::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: damaged secret file"));
        const QMap<QString, QString> values { { "loginKey", "s3cr3t" }, { "qqToken", "hunter2" },
            { "weiboToken", "old-value" } };
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const SecretStore::Lookup found = SecretStore::instance().lookUp(it.key());
            QCOMPARE(found.status,
                kept.contains(it.key()) ? SecretStore::Lookup::Status::Found : SecretStore::Lookup::Status::Missing);
            if (found.found())
                QCOMPARE(found.secret, it.value());
        }
        const QStringList aside = asideCopies(path);
        QCOMPARE(aside.size(), 1);
        QFile copy(QFileInfo(path).absoluteDir().filePath(aside.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray shape = copy.readAll();
        for (const char* secret : { "s3c", "hunter2", "old-value" })
            QVERIFY2(!shape.contains(secret), shape.constData());
        QVERIFY2(shape.contains("\"bytes\": " + QByteArray::number(damaged.size())), shape.constData());
        QCOMPARE(fileMode(copy.fileName()), 0600);
        // The kept entries are in a sound private file again, once the disk
        // writer has written it.
        QVERIFY(platform::DiskWriter::shared().flush());
        QCOMPARE(QFileInfo::exists(path), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(fileMode(path), 0600);
    }

    // A store that cannot be read answers "could not read", never "nothing
    // stored", and refuses to write over what it could not read.
    void unreadableStoreIsAFailureNotAnAbsence()
    {
        testsupport::TestHome home;
        SecretStore& store = SecretStore::instance();
        QVERIFY(store.write("loginKey", "s3cr3t"));
        const QString path = SecretStore::filePath();
        QVERIFY(QFile::rename(path, path + ".away"));
        QVERIFY(QFile::link(path, path)); // a path the system cannot resolve
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: cannot read the secret file"));
        QCOMPARE(store.lookUp("loginKey").status, SecretStore::Lookup::Status::Failed);
        QVERIFY(!store.read("loginKey").has_value());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: cannot read the secret file"));
        QVERIFY(!store.remove("loginKey"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SecretStore: cannot read the secret file"));
        QVERIFY(!store.write("loginKey", "hunter2"));

        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + ".away", path));
        QCOMPARE(store.read("loginKey"), std::optional<QString>("s3cr3t"));
    }

    // A folder where the file belongs (a sync tool, a copy gone wrong) holds
    // no secret: it goes aside, the loss is told, and the file is written
    // again.
    void folderWhereTheFileBelongsGoesAside()
    {
        testsupport::TestHome home;
        platform::LocalDataLosses::shared().takeUnannounced();
        const QString path = SecretStore::filePath();
        QVERIFY(QDir().mkpath(path + "/inside"));
        SecretStore& store = SecretStore::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("damaged secret file .* kept aside"));
        QCOMPARE(store.lookUp("loginKey").status, SecretStore::Lookup::Status::Missing);
        QVERIFY(store.write("loginKey", "s3cr3t"));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(store.read("loginKey"), std::optional<QString>("s3cr3t"));
        const QStringList aside = asideCopies(path);
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFileInfo::exists(QFileInfo(path).absoluteDir().filePath(aside.first()) + "/inside"));
        QCOMPARE(platform::LocalDataLosses::shared().takeUnannounced(), QStringList { "secret file" });
    }

    // The file is parsed once and held; a change made on disk by someone else
    // is still seen at the next call.
    void heldFileFollowsChangesOnDisk()
    {
        testsupport::TestHome home;
        SecretStore& store = SecretStore::instance();
        QVERIFY(store.write("loginKey", "s3cr3t"));
        QCOMPARE(store.read("loginKey"), std::optional<QString>("s3cr3t"));
        for (const QByteArray& text : { QByteArray(R"({"loginKey":"hunter2"})"), QByteArray(R"({"loginKey":"hunter2-longer"})") }) {
            QFile file(SecretStore::filePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
            QCOMPARE(store.read("loginKey"), std::optional<QString>(QJsonDocument::fromJson(text).object().value("loginKey").toString()));
        }
        QVERIFY(QFile::remove(SecretStore::filePath()));
        QVERIFY(!store.read("loginKey").has_value());
    }

    // The keychain library is no part of a start: it is loaded when a store
    // first asks for the keychain, which is asked as before.
    void keychainLibraryLoadsAtFirstUse()
    {
        QVERIFY(!isMapped("libqt6keychain"));
        QVERIFY(!isMapped("libinkfox_keychain"));
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        const auto restore = qScopeGuard([&] {
            qputenv("INKFOX_SECRET_BACKEND", "file");
            if (hadBus)
                qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
            else
                qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        });
        qunsetenv("INKFOX_SECRET_BACKEND");
        // No bus to ask here: the keychain fails at once, no bus is launched.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        QTest::ignoreMessage(QtInfoMsg,
            "SecretStore: secrets are kept in a private file in the support folder (no keychain answered)");
        SecretStore store;
        QCOMPARE(store.backend(), SecretStore::Backend::File);
        QVERIFY(isMapped("libinkfox_keychain"));
        QVERIFY(isMapped("libqt6keychain"));
    }

    // Each data root has its own keychain entries.
    void keychainEntriesBelongToTheDataRoot()
    {
        QString first;
        {
            testsupport::TestHome home;
            first = SecretStore::keychainEntryName("loginKey");
            QCOMPARE(SecretStore::keychainEntryName("loginKey"), first);
        }
        testsupport::TestHome other;
        const QString second = SecretStore::keychainEntryName("loginKey");
        QVERIFY(first.startsWith("loginKey"));
        QVERIFY(second.startsWith("loginKey"));
        QVERIFY(first != second);
        QVERIFY(SecretStore::keychainEntryName("qqToken") != second);
    }
};

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
