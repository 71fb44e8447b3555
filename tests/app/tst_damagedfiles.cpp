// The app started as a child process on a data folder with one damaged file:
// it starts, keeps aside what it cannot read, keeps every value that still
// reads and logs what it did.

#include "model/VEXOBookShelf.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// Points INKFOX_HOME at `path` for the scope, then back.
class HomeSwitch {
public:
    explicit HomeSwitch(const QString& path)
        : m_previous(qgetenv("INKFOX_HOME"))
    {
        qputenv("INKFOX_HOME", path.toLocal8Bit());
    }
    ~HomeSwitch() { qputenv("INKFOX_HOME", m_previous); }

private:
    QByteArray m_previous;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList asideCopies(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().entryList({ info.fileName() + ".broken-*" }, QDir::Files);
}

} // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif

private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("needs the stand-in site");
#else
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start(1, true));
        QVERIFY(QFileInfo::exists(QStringLiteral(INKFOX_APP_BINARY)));
#endif
    }

    void appStartsOnADamagedFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        for (const char* file : { "settings", "user", "status", "secrets", "store", "journal" }) {
            for (const char* damage : { "cut", "random", "empty" })
                QTest::newRow(qPrintable(QString("%1 %2").arg(file, damage))) << QString(file) << QString(damage);
        }
    }

    void appStartsOnADamagedFile()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(QString, file);
        QFETCH(QString, damage);
        testsupport::TestHome home;
        const QString key = m_site->loginKey("member");
        int high = 0;
        int low = 0;
        QString path;
        {
            // A populated data folder.
            platform::UserDefaults& defaults = platform::UserDefaults::standard();
            defaults.setValue("KIsDisplayTuCao", true);
            defaults.setValue("KLuminanceValue", 0.75f);
            defaults.setValue("KIsVerticalScreen", false);
            VEXOAppGlobalData data;
            VEXOUser user;
            user.setKey(key);
            user.setNickName("stored name");
            user.setUserType(2);
            user.setUserCoin(250);
            data.user() = user;
            QVERIFY(data.saveUser());
            data.appStatus().setAppOpenCount(5);
            QVERIFY(data.saveAppStatus());
            high = data.appStatus().encryptHighId();
            low = data.appStatus().encryptLowId();
            QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
            VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
            VEXOBookShelf entry;
            entry.setComicId("101");
            entry.setComicName("on the shelf");
            QVERIFY(db.addBookshelfWithBookshelfList({ entry }));
            path = file == "settings" ? platform::UserDefaults::filePath()
                : file == "user"      ? VEXOAppGlobalData::userFile()
                : file == "status"    ? VEXOAppGlobalData::appStatusFile()
                : file == "secrets"   ? platform::SecretStore::filePath()
                : file == "store"     ? VEXOPersistenceManager::dbFile()
                                      : VEXOPersistenceManager::dbFile() + "-wal";
        }
        QByteArray whole = fileBytes(path);
        if (whole.isEmpty())
            whole = QByteArray(4096, 'w'); // no journal after a clean close: one of junk
        QByteArray damaged;
        if (damage == "cut") {
            damaged = whole.left(whole.size() / 2);
        } else if (damage == "random") {
            damaged.resize(whole.size());
            for (char& c : damaged)
                c = char(QRandomGenerator::global()->bounded(256));
        }
        QVERIFY(writeBytes(path, damaged));

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("INKFOX_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray log;
        connect(&app, &QProcess::readyRead, this, [&] { log += app.readAll(); });
        app.start(QStringLiteral(INKFOX_APP_BINARY), {});
        QVERIFY(app.waitForStarted(10000));
        const bool started = QTest::qWaitFor([&] { return log.contains("auto-login answered"); }, 30000);
        app.kill();
        app.waitForFinished(10000);
        QVERIFY2(started, log.constData());
        QVERIFY2(log.contains("start-up done"), log.constData());

        // What could not be read is aside, as it was, and the log says so.
        const bool readsAsEmpty = damage == "empty" && (file == "settings" || file == "store");
        const bool sqliteIgnores = file == "journal"; // an invalid journal is not applied
        if (!readsAsEmpty && !sqliteIgnores) {
            const QStringList aside = asideCopies(path);
            QVERIFY2(aside.size() == 1, log.constData());
            if (file != "store")
                QCOMPARE(fileBytes(QFileInfo(path).absoluteDir().filePath(aside.first())), damaged);
            QVERIFY2(log.contains(QFileInfo(path).fileName().toUtf8()), log.constData());
        }

        // Every value that still reads is kept.
        HomeSwitch back(home.path());
        platform::UserDefaults::standard().synchronize();
        if (file != "settings" || damage == "cut")
            QCOMPARE(platform::UserDefaults::standard().value("KIsDisplayTuCao"), QVariant(true));
        const std::optional<VEXOAppStatus> status = VEXOAppGlobalData::loadAppStatus();
        QVERIFY(status);
        QCOMPARE(status->encryptHighId(), high);
        QCOMPARE(status->encryptLowId(), low);
        if (file != "secrets") {
            // The key the site knows signed the user in again.
            QVERIFY2(log.contains("auto-login answered: signed in"), log.constData());
            QCOMPARE(platform::SecretStore::instance().read("loginKey"), std::optional<QString>(key));
        }
        if (file != "user")
            QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), 250);
        if (file == "journal") {
            VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
            QCOMPARE(db.getAllBookshelf().size(), 1);
        }
#endif
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
