// The app started as a child process on a data folder with one damaged file:
// it starts, keeps aside what it cannot read, keeps every value that still
// reads and logs what it did. On a full disk, what lack of room leaves
// behind is not taken for damage.

#include "support/AppUntilLogin.h"
#include "support/TestFiles.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadManager.h"
#include "model/VEXOBookShelf.h"
#include "model/VEXOComicInfoDTO.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOInstallNumbers.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/SmallDisk.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

using testsupport::fileBytes;
using testsupport::writeBytes;
using testsupport::asideCopies;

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

// The object with every number turned into a text and every text into a
// number, nested objects alike.
QJsonObject wrongKinds(const QJsonObject& object)
{
    QJsonObject turned;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it->isObject())
            turned.insert(it.key(), wrongKinds(it->toObject()));
        else if (it->isString())
            turned.insert(it.key(), 7);
        else if (it->isDouble() || it->isBool())
            turned.insert(it.key(), QStringLiteral("seven"));
        else
            turned.insert(it.key(), *it);
    }
    return turned;
}

// A comic downloaded as the comic page and the download tasks leave it: its
// record, and per chapter the page list, page images and comment lists (the
// first `stored` pages of each).
struct DownloadedChapter {
    QString id;
    int pages = 0;
    int storedImages = 0;
    int storedComments = 0;
    bool inComicRecord = true;
    bool hasPageList = true;
};

void writeDownloadedComic(const QString& comicId, const QList<DownloadedChapter>& chapters)
{
    using P = VEXOPersistenceManager;
    QDir().mkpath(P::comicDirWithComicId(comicId));
    VEXOComicInfoDTO comic;
    comic.setComicId(comicId);
    comic.setName("下载的漫画");
    comic.setAuthorName("作者");
    comic.setCoverUrl("http://127.0.0.1:1/cover.png");
    QList<VEXOChapterInfoDTO> list;
    for (int i = 0; i < chapters.size(); ++i) {
        const DownloadedChapter& c = chapters.at(i);
        if (c.inComicRecord) {
            VEXOChapterInfoDTO info;
            info.setComicId(comicId);
            info.setChapterId(c.id);
            info.setName("第" + QString::number(i + 1) + "话");
            info.setIndex(i);
            info.setImageCount(c.pages);
            info.setImageSize(100 * c.pages);
            list << info;
        }
        QDir().mkpath(P::chapterDirWithComicId(comicId, c.id));
        QList<VEXOPageInfoDTO> pages;
        for (int p = 0; p < c.pages; ++p) {
            VEXOPageInfoDTO page;
            page.setPageId(c.id + "p" + QString::number(p));
            page.setIndex(p);
            pages << page;
            if (p < c.storedImages)
                QVERIFY(writeBytes(P::pageFileWithComicId(comicId, c.id, page.pageId()), QByteArray(5000, 'i')));
            if (p < c.storedComments)
                QVERIFY(P::saveTucao({}, P::tucaoFileWithComicId(comicId, c.id, page.pageId())));
        }
        if (c.hasPageList)
            QVERIFY(P::saveChapterInfo(pages, P::chapterInfoFileWithComicId(comicId, c.id)));
    }
    comic.setChapterList(list);
    QVERIFY(P::saveComicInfo(comic, P::comicInfoFileWithComicId(comicId)));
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
        for (const char* file : { "settings", "user", "status", "secrets", "store", "journal", "install numbers",
                 "scrambler check" }) {
            for (const char* damage : { "cut", "random", "empty" })
                QTest::newRow(qPrintable(QString("%1 %2").arg(file, damage))) << QString(file) << QString(damage);
        }
        // Valid JSON (or settings), values of the wrong kind.
        for (const char* file : { "user", "status", "secrets", "settings" })
            QTest::newRow(qPrintable(QString("%1 wrong types").arg(file))) << QString(file) << QString("wrong types");
        // A folder where the file belongs, as a sync tool or a mistaken copy
        // leaves it.
        for (const char* file : { "settings", "user", "status", "secrets", "install numbers", "scrambler check" })
            QTest::newRow(qPrintable(QString("%1 a folder").arg(file))) << QString(file) << QString("a folder");
        // Whole JSON with one entry that is not a text: the login key reads.
        QTest::newRow("secrets an entry not a text") << QString("secrets") << QString("an entry not a text");
        // Emptied by a crash that left the store's (empty) log behind.
        QTest::newRow("store empty beside its log") << QString("store") << QString("empty beside its log");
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
            QVERIFY(defaults.flush());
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
            path = file == "settings"      ? platform::UserDefaults::filePath()
                : file == "user"            ? VEXOAppGlobalData::userFile()
                : file == "status"          ? VEXOAppGlobalData::appStatusFile()
                : file == "secrets"         ? platform::SecretStore::filePath()
                : file == "store"           ? VEXOPersistenceManager::dbFile()
                : file == "install numbers" ? VEXOInstallNumbers::copyFile()
                : file == "scrambler check" ? VEXOInstallNumbers::checkFile()
                                            : VEXOPersistenceManager::dbFile() + "-wal";
        }
        QByteArray whole = fileBytes(path);
        QVERIFY2(!whole.isEmpty() || file == "journal", qPrintable(path));
        if (whole.isEmpty())
            whole = QByteArray(4096, 'w'); // no journal after a clean close: one of junk
        QByteArray damaged;
        if (damage == "cut") {
            damaged = whole.left(whole.size() / 2);
        } else if (damage == "wrong types" && file == "settings") {
            // A text where a bool belongs, a bool where a number does; the
            // other values read.
            QList<QByteArray> lines = whole.split('\n');
            for (QByteArray& line : lines) {
                if (line.startsWith("KIsVerticalScreen="))
                    line = "KIsVerticalScreen=seven";
                else if (line.startsWith("KLuminanceValue="))
                    line = "KLuminanceValue=" + line.mid(line.indexOf('=') + 1).replace("float:0.75", "bool:true");
            }
            damaged = lines.join('\n');
            QVERIFY2(damaged.contains("KIsVerticalScreen=seven") && damaged.contains("bool:true"), damaged.constData());
        } else if (damage == "wrong types") {
            damaged = QJsonDocument(wrongKinds(QJsonDocument::fromJson(whole).object())).toJson();
        } else if (damage == "an entry not a text") {
            QJsonObject secrets = QJsonDocument::fromJson(whole).object();
            QVERIFY(secrets.value("loginKey").toString() == key);
            secrets.insert("expiry", 7);
            damaged = QJsonDocument(secrets).toJson();
        } else if (damage == "random") {
            damaged.resize(whole.size());
            for (char& c : damaged)
                c = char(QRandomGenerator::global()->bounded(256));
        }
        if (damage == "a folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else {
            QVERIFY(writeBytes(path, damaged));
        }
        if (damage == "empty beside its log")
            QVERIFY(writeBytes(path + "-wal", {}));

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
        // The app, a program of its own, is as slow as the sanitizer it was
        // built with makes it.
        const bool started
            = QTest::qWaitFor([&] { return log.contains("auto-login answered"); }, testsupport::waitMs(30000));
        app.kill();
        app.waitForFinished(10000);
        QVERIFY2(started, log.constData());
        QVERIFY2(log.contains("start-up done"), log.constData());

        // What could not be read is aside, as it was, and the log says so.
        const bool readsAsEmpty = damage.startsWith("empty") && (file == "settings" || file == "store");
        // An empty log holds nothing to lose.
        const bool nothingToKeep = file == "journal" && damage == "empty";
        if (!readsAsEmpty && !nothingToKeep) {
            const QStringList aside = asideCopies(path);
            QVERIFY2(aside.size() == 1, log.constData());
            const QString asidePath = QFileInfo(path).absoluteDir().filePath(aside.first());
            if (damage == "a folder")
                QVERIFY(QFileInfo::exists(asidePath + "/inside"));
            else if (file == "secrets")
                QVERIFY2(!fileBytes(asidePath).contains(key.left(8).toUtf8()), fileBytes(asidePath).constData());
            else if (file != "store")
                QCOMPARE(fileBytes(asidePath), damaged);
            QVERIFY2(log.contains(QFileInfo(path).fileName().toUtf8()), log.constData());
        }
        // The reader is told, once, in an alert, in the words of what a
        // person knows; what the app restores from its own second copy is
        // not told.
        const bool restoredFromCopy = file == "install numbers" || file == "scrambler check";
        const QString told = file == "settings" || file == "status" ? QStringLiteral("阅读设置")
            : file == "user"                                        ? QStringLiteral("用户信息")
            : file == "secrets"                                     ? QStringLiteral("登录信息")
                                                                    : QStringLiteral("书架、书签与下载记录");
        if (nothingToKeep || restoredFromCopy) {
            QVERIFY2(!log.contains("local records lost or set aside"), log.constData());
        } else {
            QVERIFY2(log.contains("local records lost or set aside, told to the reader"), log.constData());
            QVERIFY2(log.contains(told.toUtf8()), log.constData());
            QVERIFY2(!log.contains(QStringLiteral("其他本地记录").toUtf8()), log.constData());
        }
        // Where a folder stood, the file is written again (the secrets at
        // the next sign-in: the key was in the folder's place).
        if (damage == "a folder" && file != "secrets")
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        if (restoredFromCopy)
            QCOMPARE(fileBytes(path), whole);

        // Every value that still reads is kept.
        HomeSwitch back(home.path());
        platform::UserDefaults::standard().synchronize();
        if (file != "settings" || damage == "cut" || damage == "wrong types")
            QCOMPARE(platform::UserDefaults::standard().value("KIsDisplayTuCao"), QVariant(true));
        if (file == "settings" && damage == "wrong types") {
            QVERIFY(!platform::UserDefaults::standard().contains("KIsVerticalScreen"));
            QVERIFY(!platform::UserDefaults::standard().contains("KLuminanceValue"));
        }
        const std::optional<VEXOAppStatus> status = VEXOAppGlobalData::loadAppStatus();
        QVERIFY(status);
        QCOMPARE(status->encryptHighId(), high);
        QCOMPARE(status->encryptLowId(), low);
        if (damage == "a folder" && file == "secrets") {
            QVERIFY(platform::SecretStore::instance().write("loginKey", key));
            QVERIFY(QFileInfo(path).isFile());
        }
        const bool keyLost = file == "secrets" && damage != "an entry not a text";
        if (!keyLost) {
            // The key the site knows signed the user in again.
            QVERIFY2(log.contains("auto-login answered: signed in"), log.constData());
            QCOMPARE(platform::SecretStore::instance().read("loginKey"), std::optional<QString>(key));
        }
        // The coins come from the site's answer where it carries them, also
        // when the user record was lost; without the key (secrets lost) the
        // stored ones stay.
        if (keyLost)
            QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), 250);
        else
            QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), siteCoins(key));
        if (file == "journal") {
            VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
            QCOMPARE(db.getAllBookshelf().size(), 1);
        }
#endif
    }

    // The object store lost, emptied, damaged or blocked by a folder: the
    // chapters downloaded before list again from their files, and what
    // cannot be rebuilt goes.
    void lostStoreListsDownloadedChaptersAgain_data()
    {
        QTest::addColumn<QString>("loss");
        for (const char* loss : { "deleted", "emptied", "damaged", "a folder", "log a folder", "rows gone" })
            QTest::newRow(loss) << QString(loss);
    }

    void lostStoreListsDownloadedChaptersAgain()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(QString, loss);
        testsupport::TestHome home;
        using P = VEXOPersistenceManager;
        const QString comicId = "701";
        {
            VEXOAppGlobalData data;
            data.appStatus().setAppOpenCount(3); // a home that has run before
            QVERIFY(data.saveAppStatus()); // the scrambler check of the downloads
            QVERIFY(VEXODatabaseManager::initializeDB(P::dbFile()));
            VEXODatabaseManager db(P::dbFile());
            VEXOBookShelf entry;
            entry.setComicId("101");
            QVERIFY(db.addBookshelfWithBookshelfList({ entry }));
            if (loss == "rows gone") {
                // Rows that were there once, then lost (a log not replayed).
                VEXODownloadComicInfoDTO comic;
                comic.setComicId(comicId);
                QVERIFY(db.addDownlaodComicWithComic(comic));
            }
        }
        writeDownloadedComic(comicId, {
            { "71", 3, 3, 3 },          // finished
            { "72", 4, 2, 1 },          // half done
            { "73", 2, 2, 2, false },   // not named by the comic record
            { "74", 2, 1, 0, true, false }, // no page list
        });
        const QString store = P::dbFile();
        if (loss == "deleted") {
            QVERIFY(QFile::remove(store));
        } else if (loss == "emptied") {
            QVERIFY(writeBytes(store, {}));
        } else if (loss == "damaged") {
            QByteArray junk(8192, '\0');
            for (char& c : junk)
                c = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(writeBytes(store, junk));
        } else if (loss == "a folder") {
            QVERIFY(QFile::remove(store));
            QVERIFY(QDir().mkpath(store));
        } else if (loss == "log a folder") {
            QVERIFY(QDir().mkpath(store + "-wal/x"));
        }

        bool answered = false;
        QByteArray log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(log.contains("start-up done"), log.constData());
        QVERIFY2(log.contains("local records lost or set aside, told to the reader"), log.constData());
        // The shelf and the bookmarks went with the store, not only the
        // download records.
        if (loss != "rows gone" && loss != "deleted")
            QVERIFY2(log.contains(QStringLiteral("书架、书签与下载记录").toUtf8()), log.constData());
        if (loss == "a folder" || loss == "log a folder") {
            const QString blocked = loss == "a folder" ? store : store + "-wal";
            QVERIFY(QFileInfo(store).isFile());
            QCOMPARE(asideCopies(blocked).size(), 1);
        }

        // Listed again: the finished one finished, the half-done one where
        // it stopped; the comic's counters follow its rows.
        VEXODatabaseManager db(store);
        const QList<VEXODownloadChapterInfoDTO> rows = db.getDownloadChapterWithComicId(comicId);
        QCOMPARE(rows.size(), 2);
        const auto row = [&](const QString& id) {
            return *std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.chapterId() == id; });
        };
        QVERIFY(row("71").isFinishDownload());
        QCOMPARE(row("71").chapterName(), QStringLiteral("第1话"));
        QCOMPARE(row("71").pageCompleteCount(), 3);
        QVERIFY(!row("72").isFinishDownload());
        QCOMPARE(row("72").pageCompleteIds(), QStringLiteral("72p0,72p1"));
        QCOMPARE(row("72").tucaoCompleteIds(), QStringLiteral("72p0"));
        QCOMPARE(row("72").imageCount(), 4);
        const std::optional<VEXODownloadComicInfoDTO> comic = db.getDownloadComicWithComic(comicId);
        QVERIFY(comic);
        QCOMPARE(comic->comicName(), loss == "rows gone" ? QString() : QStringLiteral("下载的漫画"));
        QCOMPARE(comic->downloadChapterCount(), 1);
        QCOMPARE(comic->downloadPageCount(), 3);
        QCOMPARE(comic->downloadingChapterCount(), 1);
        QCOMPARE(comic->downloadingPageCount(), 4);
        QCOMPARE(comic->downloadingCompletePageCount(), 2);
        QCOMPARE(comic->downloadingCompleteTucaoCount(), 1);
        // What could not be rebuilt is gone, not left orphaned.
        QVERIFY(!QFileInfo::exists(P::chapterDirWithComicId(comicId, "73")));
        QVERIFY(!QFileInfo::exists(P::chapterDirWithComicId(comicId, "74")));

        // Told once: the next start has nothing to tell.
        log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(!log.contains("local records lost or set aside"), log.constData());
        QCOMPARE(db.getDownloadChapterWithComicId(comicId).size(), 2);

        // And they delete again, files and all.
        VEXODownloadManager engine;
        QCOMPARE(VEXODownloadDeletion::deleteChapters(db, engine, { "71", "72" }).size(), 2);
        QVERIFY(!QFileInfo::exists(P::chapterDirWithComicId(comicId, "71")));
        QVERIFY(!QFileInfo::exists(P::chapterDirWithComicId(comicId, "72")));
#endif
    }

    // A start on a full disk. A store whose log could not be applied at
    // the last quit (its last save cut short by the full disk), or that
    // cannot be set aside and made afresh for lack of room, is no damage:
    // the reader hears the disk is full, nothing is set aside, rebuilt or
    // removed; the next start with room opens the store as it was (and
    // only then deals with real damage).
    void fullDiskIsNoDamage_data()
    {
        QTest::addColumn<bool>("damagedStore");
        QTest::newRow("log left by the full disk") << false;
        QTest::newRow("damaged store on the full disk") << true;
    }

    void fullDiskIsNoDamage()
    {
#ifdef INKFOX_HAVE_DEVSITE
        QFETCH(bool, damagedStore);
        using P = VEXOPersistenceManager;
        testsupport::TestHome home;
        testsupport::SmallDisk disk;
        if (!disk.mount(home.path(), 4096))
            QSKIP("cannot mount a small file system here");
        const QString comicId = "801";
        constexpr int kShelfRows = 60;
        {
            VEXOAppGlobalData data;
            data.appStatus().setAppOpenCount(3);
            QVERIFY(data.saveAppStatus());
            QVERIFY(VEXODatabaseManager::initializeDB(P::dbFile()));
            VEXODatabaseManager db(P::dbFile());
            QList<VEXOBookShelf> entries;
            for (int i = 0; i < kShelfRows; ++i) {
                VEXOBookShelf entry;
                entry.setComicId(QString::number(1000 + i));
                entry.setComicName(QString(1000, QChar(u'书')));
                entries << entry;
            }
            QVERIFY(db.addBookshelfWithBookshelfList(entries));
            if (!damagedStore) {
                QVERIFY(disk.fill());
                VEXOBookShelf more;
                more.setComicId("2000");
                more.setComicName(QString(8000, QChar(u'满')));
                QVERIFY(!db.addBookshelfWithBookshelfList({ more }));
            }
        } // closed on the full disk: the log cannot be applied and stays
        if (damagedStore) {
            writeDownloadedComic(comicId, {
                { "81", 2, 2, 2 },           // could be listed again
                { "82", 2, 1, 0, true, false }, // no page list: could not
            });
            QByteArray junk(8192, '\0');
            for (char& c : junk)
                c = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(writeBytes(P::dbFile(), junk));
            QVERIFY(disk.fill());
        } else {
            // The last save was cut short inside a frame of the log.
            const qint64 logSize = QFileInfo(P::dbFile() + "-wal").size();
            QVERIFY2(logSize > 32 && (logSize - 32) % (4096 + 24) != 0, qPrintable(QString::number(logSize)));
        }
        const QByteArray storeBefore = fileBytes(P::dbFile());

        bool answered = false;
        QByteArray log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(!log.contains("local records lost or set aside"), log.constData());
        QVERIFY2(!QString::fromUtf8(log).contains(QRegularExpression("\\bdamaged\\b")), log.constData());
        QVERIFY2(log.contains("the disk is full, told to the reader"), log.constData());
        QVERIFY2(log.contains(QStringLiteral("存储空间不足").toUtf8()), log.constData());
        QVERIFY(asideCopies(P::dbFile()).isEmpty());
        QVERIFY(asideCopies(P::dbFile() + "-wal").isEmpty());
        if (damagedStore) {
            QCOMPARE(fileBytes(P::dbFile()), storeBefore);
            QVERIFY(QFileInfo::exists(P::chapterDirWithComicId(comicId, "81")));
            QVERIFY(QFileInfo::exists(P::chapterDirWithComicId(comicId, "82")));
        }

        // Room again.
        QVERIFY(disk.free());
        log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(!log.contains("the disk is full"), log.constData());
        VEXODatabaseManager db(P::dbFile());
        if (!damagedStore) {
            QVERIFY2(!log.contains("local records lost or set aside"), log.constData());
            QVERIFY(asideCopies(P::dbFile()).isEmpty());
            QVERIFY(asideCopies(P::dbFile() + "-wal").isEmpty());
            QCOMPARE(db.getAllBookshelf().size(), kShelfRows);
        } else {
            // The damage is real: set aside and told now, and what can be
            // listed again from the files is.
            QVERIFY2(log.contains("local records lost or set aside, told to the reader"), log.constData());
            QCOMPARE(asideCopies(P::dbFile()).size(), 1);
            QCOMPARE(db.getDownloadChapterWithComicId(comicId).size(), 1);
            QVERIFY(!QFileInfo::exists(P::chapterDirWithComicId(comicId, "82")));
        }
#endif
    }

    // A first start cut off before it wrote its store leaves an empty file:
    // nothing was kept in it, so nothing is told.
    void emptyStoreOfAFirstStartIsNoLoss()
    {
#ifdef INKFOX_HAVE_DEVSITE
        testsupport::TestHome home;
        QVERIFY(QDir().mkpath(QFileInfo(VEXOPersistenceManager::dbFile()).absolutePath()));
        QVERIFY(writeBytes(VEXOPersistenceManager::dbFile(), {}));
        bool answered = false;
        const QByteArray log = testsupport::runAppUntilLogin(QStringLiteral(INKFOX_APP_BINARY), home.path(), &answered);
        QVERIFY2(answered, log.constData());
        QVERIFY2(!log.contains("local records lost or set aside"), log.constData());
#endif
    }

private:
    // The coins the site holds for the user of `key`.
    int siteCoins(const QString& key)
    {
#ifdef INKFOX_HAVE_DEVSITE
        QNetworkAccessManager manager;
        QUrl url = m_site->appBaseUrl().resolved(QUrl("v3/app/ios/pad/member/autologin"));
        url.setQuery("key=" + QUrl::toPercentEncoding(key));
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
        const QJsonObject root = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return root.value("data").toObject().value("returnData").toObject().value("user").toObject().value("coin").toInt(-1);
#else
        Q_UNUSED(key);
        return -1;
#endif
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
