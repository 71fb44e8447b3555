/*
 * Tests VEXOPersistenceManager: the exact paths it builds, its refusal of ids that are bad or that
 * name the store's own files, the archive keys and round trips of chapter, comic and
 * search-history records, and how it reads missing, damaged or foreign files. It also tests that a
 * damaged history is kept aside and reported, that a failed save keeps the old file, and that a
 * worker thread's database manager opens the same database file. Before each test, init makes a
 * fresh TestHome and every path must lie inside it. The helpers build bundle-folder prefixes,
 * write and read raw bytes, and make page DTOs with a fixed size.
 */
#include "common/VEXOUtility.h"
#include "platform/DamagedFile.h"
#include "platform/KeyedArchive.h"
#include "platform/StandardFolders.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <unistd.h>

namespace {

// The platform folder, then the bundle identifier, with a trailing '/'; the expected paths below
// append names straight after it.
QString bundleRoot(platform::Folder root)
{
    return platform::folderPath(root) + '/' + platform::bundleIdentifier() + '/';
}

// Makes parent folders first. A failed open fails through QVERIFY and returns only from this
// helper.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every page is 800x1200, and the round-trip test reads that height back.
VEXOPageInfoDTO page(const QString& id, int index)
{
    VEXOPageInfoDTO p;
    p.setPageId(id);
    p.setIndex(index);
    p.setUrl(QStringLiteral("http://127.0.0.1:8765/p/") + id);
    p.setWidth(800);
    p.setHeight(1200);
    return p;
}

} // namespace

class TestPersistenceManager : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;

private slots:
    void init() { m_home = std::make_unique<testsupport::TestHome>(); }
    void cleanup() { m_home.reset(); }

    void pathsUseTheFixedNames()
    {
        // Expected folder paths end in '/', while the platform Caches path has none, hence the
        // "/appCache" joins.
        const QString user = bundleRoot(platform::Folder::Documents) + "userdata/";
        const QString book = bundleRoot(platform::Folder::ApplicationSupport) + "supportdata/ComicBook/";
        const QString caches = platform::folderPath(platform::Folder::Caches);
        const QString wall = bundleRoot(platform::Folder::Caches);
        using P = VEXOPersistenceManager;
        const QList<std::pair<QString, QString>> cases {
            { P::appStatusFile(), user + "AppStatus.txt" },
            { P::userFile(), user + "User.txt" },
            { P::searchHistoryFile(), user + "SearchHistory.txt" },
            { P::dbFile(), user + "inkfox.sqlite" },
            { P::comicDirWithComicId("101"), book + "101/" },
            { P::comicInfoFileWithComicId("101"), book + "101/comicInfo.txt" },
            { P::chapterDirWithComicId("101", "7"), book + "101/7/" },
            { P::chapterInfoFileWithComicId("101", "7"), book + "101/7/chapterInfo.txt" },
            { P::pageFileWithComicId("101", "7", "p3"), book + "101/7/p3.png" },
            { P::tucaoFileWithComicId("101", "7", "p3"), book + "101/7/p3.txt" },
            { P::pageCacheFileWithPageId("p3"), caches + "/appCache/page/p3.png" },
            { P::themeWallpapers("w1"), wall + "user_wallpapers/w1.png" },
            { P::themeWallpapersTmp("w1"), wall + "user_wallpapers_tmp/w1.png" },
            { P::photoSkinWithString("s"), caches + "/appCache/photo/s.txt" },
            { VEXOUtility::comicCacheDirectory(), caches + "/appCache/comic/" },
            { VEXOUtility::commonCacheDirectory(), caches + "/appCache//common/" },
            { VEXOUtility::getSupportDataDirectory(), bundleRoot(platform::Folder::ApplicationSupport) + "supportdata/" },
            { VEXOUtility::getDocumentDirectory(), platform::folderPath(platform::Folder::Documents) + "/" },
        };
        // Compared as exact strings, and each must start with the TestHome path plus '/', so none
        // leaves the test home.
        for (const auto& [actual, expected] : cases) {
            QCOMPARE(actual, expected);
            QVERIFY2(actual.startsWith(m_home->path() + '/'), qPrintable(actual));
        }
    }

    // Only the user-data builders create their folder as a side effect; the page and page-cache
    // builders create nothing.
    void userDataPathsCreateTheirFolderOthersDoNot()
    {
        const QString userData = VEXOUtility::getUserDataDirectory();
        // Precondition: a fresh TestHome has no user-data folder yet.
        QVERIFY(!QFileInfo::exists(userData));
        VEXOPersistenceManager::userFile();
        QVERIFY(QFileInfo(userData).isDir());

        VEXOPersistenceManager::pageFileWithComicId("1", "2", "3");
        VEXOPersistenceManager::pageCacheFileWithPageId("3");
        QVERIFY(!QFileInfo::exists(VEXOUtility::comicBookDirectory()));
        QVERIFY(!QFileInfo::exists(VEXOUtility::pageCacheDirectory()));
    }

    void badIdsGiveNoPath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString("");
        QTest::newRow("null") << QString();
        QTest::newRow("dot") << QString(".");
        QTest::newRow("dot dot") << QString("..");
        QTest::newRow("slash") << QString("a/b");
        QTest::newRow("climb") << QString("../x");
        QTest::newRow("backslash") << QString("a\\b");
        QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b", 3);
        QTest::newRow("newline") << QString("a\nb");
        QTest::newRow("delete char") << QString("a\x7f");
        QTest::newRow("C1 control") << QString::fromUtf16(u"a\u0085");
        // 129 ASCII characters are 129 bytes, one over the 128 accepted in goodIdsAreAccepted.
        QTest::newRow("129 bytes") << QString(129, 'a');
        // 43 three-byte characters: 43 characters, 129 bytes.
        QTest::newRow("129 bytes in UTF-8") << QString(43, QChar(0x6F2B));
        // Ids that name the store's own files: a page "chapterInfo" would
        // write its comments over the chapter's page list, a chapter
        // "comicInfo.txt" would make the comic record's path a folder.
        QTest::newRow("page id naming the page list") << QString("chapterInfo");
        // Reserved names are refused with or without ".txt" and, as the rows below show, in any
        // case.
        QTest::newRow("page list file name") << QString("chapterInfo.txt");
        QTest::newRow("chapter id naming the comic record") << QString("comicInfo.txt");
        QTest::newRow("comic record without extension") << QString("comicInfo");
        QTest::newRow("page list name in another case") << QString("CHAPTERINFO");
        QTest::newRow("comic record name in another case") << QString("ComicInfo.TXT");
        // A comic "ScramblerCheck.txt" would make the check of the scrambler
        // numbers, beside the comic folders, a folder of pages.
        QTest::newRow("comic id naming the scrambler check") << QString("ScramblerCheck.txt");
        // Lowercase and without extension is refused as well.
        QTest::newRow("scrambler check without extension") << QString("scramblercheck");
    }

    void badIdsGiveNoPath()
    {
        QFETCH(QString, id);
        using P = VEXOPersistenceManager;
        QVERIFY(!P::isValidPathId(id));
        // Every builder gives an empty string when any one of its ids is bad, whichever position
        // it is in.
        QVERIFY(P::comicDirWithComicId(id).isEmpty());
        QVERIFY(P::comicInfoFileWithComicId(id).isEmpty());
        QVERIFY(P::chapterDirWithComicId(id, "7").isEmpty());
        QVERIFY(P::chapterDirWithComicId("101", id).isEmpty());
        QVERIFY(P::chapterInfoFileWithComicId(id, "7").isEmpty());
        QVERIFY(P::chapterInfoFileWithComicId("101", id).isEmpty());
        QVERIFY(P::pageFileWithComicId(id, "7", "p").isEmpty());
        QVERIFY(P::pageFileWithComicId("101", id, "p").isEmpty());
        QVERIFY(P::pageFileWithComicId("101", "7", id).isEmpty());
        QVERIFY(P::tucaoFileWithComicId("101", "7", id).isEmpty());
        QVERIFY(P::pageCacheFileWithPageId(id).isEmpty());
        QVERIFY(P::themeWallpapers(id).isEmpty());
        QVERIFY(P::themeWallpapersTmp(id).isEmpty());
        QVERIFY(P::photoSkinWithString(id).isEmpty());

        // Callers that pass the empty path on get a failed write and an empty read.
        QVERIFY(!P::saveChapterInfo({ page("1", 0) }, P::chapterInfoFileWithComicId("101", id)));
        // Loading from the empty path gives no pages, and the comic load gives no value.
        QVERIFY(P::loadChapterInfoWithFile(P::chapterInfoFileWithComicId("101", id)).isEmpty());
        QVERIFY(!P::loadComicInfoWithFile(P::comicInfoFileWithComicId(id)).has_value());
    }

    void goodIdsAreAccepted_data()
    {
        QTest::addColumn<QString>("id");
        // "a.b" and "..." pass although "." and ".." are refused, and "chapterInfo1" and
        // "comicInfo.png" pass. Only an exact reserved name, optionally with ".txt", is refused.
        QTest::newRow("digits") << QString("123456");
        QTest::newRow("inner dot") << QString("a.b");
        QTest::newRow("three dots") << QString("...");
        QTest::newRow("128 bytes") << QString(128, 'a');
        QTest::newRow("chinese") << QString::fromUtf8("漫画");
        QTest::newRow("starts like the page list") << QString("chapterInfo1");
        QTest::newRow("comic record name with another extension") << QString("comicInfo.png");
    }

    void goodIdsAreAccepted()
    {
        QFETCH(QString, id);
        QVERIFY(VEXOPersistenceManager::isValidPathId(id));
        // The page file is <comic>/<chapter>/<page>.png, so with one id in all three places the
        // path ends "id/id.png".
        QVERIFY(VEXOPersistenceManager::pageFileWithComicId(id, id, id).endsWith(id + "/" + id + ".png"));
    }

    // Reads each saved file with KeyedArchive directly to check the keys on disk: "History" holds
    // an object with historyListArray, "chapter" holds an array of page objects, and "comic" holds
    // an object.
    void archiveKeysOfTheWrappers()
    {
        using P = VEXOPersistenceManager;
        P store;
        store.loadSearchHistory().setHistoryListArray({ "b", "a" });
        QVERIFY(store.saveSearchHistory());
        const auto history = platform::KeyedArchive::unarchiveRootObject("History", P::searchHistoryFile());
        QVERIFY(history && history->isObject());
        QCOMPARE(history->toObject().value("historyListArray").toArray(), QJsonArray({ "b", "a" }));

        const QString chapterFile = P::chapterInfoFileWithComicId("101", "7");
        // Saving needs the parent folder, as saveNeedsTheParentFolder shows, so it is made first.
        QDir().mkpath(P::chapterDirWithComicId("101", "7"));
        QVERIFY(P::saveChapterInfo({ page("p1", 0), page("p2", 1) }, chapterFile));
        const auto chapter = platform::KeyedArchive::unarchiveRootObject("chapter", chapterFile);
        QVERIFY(chapter && chapter->isArray());
        QCOMPARE(chapter->toArray().size(), 2);
        QCOMPARE(chapter->toArray().at(1).toObject().value("pageId").toString(), QString("p2"));

        const QString comicFile = P::comicInfoFileWithComicId("101");
        VEXOComicInfoDTO comic;
        comic.setComicId("101");
        comic.setName("Title");
        QVERIFY(P::saveComicInfo(comic, comicFile));
        const auto stored = platform::KeyedArchive::unarchiveRootObject("comic", comicFile);
        QVERIFY(stored && stored->isObject());
        QCOMPARE(stored->toObject().value("comicId").toString(), QString("101"));
    }

    void chapterAndComicRoundTrip()
    {
        using P = VEXOPersistenceManager;
        const QString chapterFile = P::chapterInfoFileWithComicId("101", "7");
        QDir().mkpath(P::chapterDirWithComicId("101", "7"));
        QVERIFY(P::saveChapterInfo({ page("p1", 0), page("p2", 1) }, chapterFile));
        const QList<VEXOPageInfoDTO> pages = P::loadChapterInfoWithFile(chapterFile);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).pageId(), QString("p1"));
        QCOMPARE(pages.at(1).index(), 1);
        QCOMPARE(pages.at(1).height(), 1200);

        VEXOComicInfoDTO comic;
        comic.setComicId("101");
        comic.setName("Title");
        QVERIFY(P::saveComicInfo(comic, P::comicInfoFileWithComicId("101")));
        const auto back = P::loadComicInfoWithFile(P::comicInfoFileWithComicId("101"));
        QVERIFY(back.has_value());
        QCOMPARE(back->comicId(), QString("101"));
        QCOMPARE(back->name(), QString("Title"));
    }

    void missingDamagedAndForeignFilesReadAsNothing()
    {
        using P = VEXOPersistenceManager;
        const QString chapterFile = P::chapterInfoFileWithComicId("101", "7");
        // A chapter never downloaded: no pages, and nothing was created.
        QVERIFY(P::loadChapterInfoWithFile(chapterFile).isEmpty());
        // Loading a missing chapter creates no comic folder.
        QVERIFY(!QFileInfo::exists(P::comicDirWithComicId("101")));
        QVERIFY(!P::loadObject("chapter", chapterFile).has_value());

        // Cut-off JSON reads as no pages rather than a partial list.
        writeBytes(chapterFile, "{\"chapter\": [ {\"pageId\": \"p1\"");
        QVERIFY(P::loadChapterInfoWithFile(chapterFile).isEmpty());
        // The explicit length keeps the NUL byte, so all 10 bytes are written.
        writeBytes(P::comicInfoFileWithComicId("101"), QByteArray("\x00\xff garbage", 10));
        QVERIFY(!P::loadComicInfoWithFile(P::comicInfoFileWithComicId("101")).has_value());

        // A readable archive under another key is not the record asked for.
        QVERIFY(P::saveObject(QJsonObject { { "comicId", "101" } }, "other", P::comicInfoFileWithComicId("101")));
        QVERIFY(!P::loadComicInfoWithFile(P::comicInfoFileWithComicId("101")).has_value());

        // A damaged history reads as an empty one.
        writeBytes(P::searchHistoryFile(), "not json");
        P store;
        QVERIFY(store.loadSearchHistory().historyListArray().isEmpty());
    }

    // A damaged history, or one of another shape, is kept aside as it was
    // (the next save would replace it) and the reader told; what still
    // reads of it is kept.
    void damagedSearchHistoryIsKeptAside_data()
    {
        // Each row gives the file bytes and the list expected back. In "cut", the readable "a" and
        // "b" are kept; a null array marks the row where a folder stands in place of the file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("cut") << QByteArray("{\"History\":{\"historyListArray\":[\"a\",\"b\"]},\"x\":") << QStringList { "a", "b" };
        QTest::newRow("not json") << QByteArray("not json") << QStringList();
        QTest::newRow("root of another kind") << QByteArray("{\"History\":[\"a\"]}") << QStringList();
        QTest::newRow("list of another kind") << QByteArray("{\"History\":{\"historyListArray\":\"a\"}}") << QStringList();
        QTest::newRow("a folder") << QByteArray() << QStringList();
    }
    void damagedSearchHistoryIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, kept);
        using P = VEXOPersistenceManager;
        // Clears losses left by earlier tests so that the later contains check sees only this
        // load's report.
        platform::LocalDataLosses::shared().takeUnannounced();
        const bool folder = bytes.isNull();
        // A non-empty folder is made at the history file's path, so the aside copy must handle a
        // folder, not just a file.
        if (folder)
            QVERIFY(QDir().mkpath(P::searchHistoryFile() + "/inside"));
        else
            writeBytes(P::searchHistoryFile(), bytes);
        P store;
        QCOMPARE(store.loadSearchHistory().historyListArray(), kept);
        const QFileInfo file(P::searchHistoryFile());
        // The aside copy is named after the file plus ".broken-" and a suffix; exactly one is
        // expected, whether it is a file or a folder.
        const QStringList aside
            = file.absoluteDir().entryList({ file.fileName() + ".broken-*" }, QDir::Files | QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        // The bytes are compared only for the file rows; the folder row has no bytes.
        if (!folder) {
            QFile copy(file.absoluteDir().filePath(aside.first()));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), bytes);
        }
        QVERIFY(platform::LocalDataLosses::shared().takeUnannounced().contains("search history file"));
        // Written again at the next save.
        store.history().setHistoryListArray({ "again" });
        // The save writes a new file at the original path, and a fresh manager reads back only the
        // new list.
        QVERIFY(store.saveSearchHistory());
        QCOMPARE(P().loadSearchHistory().historyListArray(), QStringList { "again" });
    }

    void searchHistoryIsHeldAndSavedWhole()
    {
        {
            VEXOPersistenceManager store;
            VEXOHistory& history = store.loadSearchHistory();
            QVERIFY(history.historyListArray().isEmpty());
            // Loading a missing history creates no file.
            QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::searchHistoryFile()));
            history.setHistoryListArray({ "one", "two" });
            // history() hands back the same object that loadSearchHistory returned.
            QCOMPARE(&store.history(), &history);
            QVERIFY(store.saveSearchHistory());
            history.setHistoryListArray({ "three" });
            // Each save writes the whole list, so after this save only "three" remains, not "one",
            // "two" and "three".
            QVERIFY(store.saveSearchHistory());
        }
        VEXOPersistenceManager later;
        QCOMPARE(later.loadSearchHistory().historyListArray(), QStringList { "three" });
    }

    void fileStoreOwnsTheMainDatabaseAndWorkersOpenTheSameFile()
    {
        // Creates the database file inside the user-data folder, which the next checks confirm.
        QVERIFY(VEXODatabaseManager::initializeDB());
        const QString dbPath = VEXOPersistenceManager::dbFile();
        QVERIFY(dbPath.startsWith(VEXOUtility::getUserDataDirectory()));
        QVERIFY(QFileInfo(dbPath).isFile());

        VEXOPersistenceManager store;
        VEXOBookShelf onShelf;
        onShelf.setComicId("main");
        QVERIFY(store.databaseManager().addBookshelfWithBookshelfList({ onShelf }));

        // A worker's own manager, made without a path, works on the same file.
        bool workerSawMainRow = false;
        bool workerSaved = false;
        // The worker builds its own manager with no arguments. It reads the row added by the main
        // manager, and its row is later read by the main manager. The captured flags are read only
        // after wait returns.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            VEXODatabaseManager db;
            workerSawMainRow = db.getBookshelfWithComicId("main") != nullptr;
            VEXOBookShelf fromWorker;
            fromWorker.setComicId("worker");
            workerSaved = db.addBookshelfWithBookshelfList({ fromWorker });
        }));
        worker->start();
        // Fails rather than hangs if the worker has not finished within 10 seconds.
        QVERIFY(worker->wait(10000));
        QVERIFY(workerSawMainRow);
        QVERIFY(workerSaved);
        QVERIFY(store.databaseManager().getBookshelfWithComicId("worker") != nullptr);
    }

    void saveNeedsTheParentFolder()
    {
        // Comic "404" has no folder, so the save must fail and leave no file behind.
        const QString path = VEXOPersistenceManager::comicInfoFileWithComicId("404");
        QVERIFY(!VEXOPersistenceManager::saveObject(QJsonObject {}, "comic", path));
        QVERIFY(!QFileInfo::exists(path));
    }

    void failedSaveKeepsTheOldFile()
    {
        // The superuser ignores folder permissions, so the failed write cannot be forced.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        const QString dir = VEXOPersistenceManager::chapterDirWithComicId("101", "7");
        const QString path = VEXOPersistenceManager::chapterInfoFileWithComicId("101", "7");
        QDir().mkpath(dir);
        QVERIFY(VEXOPersistenceManager::saveChapterInfo({ page("old", 0) }, path));
        // With read and execute only, no file can be written in the chapter folder. The
        // permissions are restored before any check can end the test early, so the folder stays
        // writable for later removal.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool saved = VEXOPersistenceManager::saveChapterInfo({ page("new", 0) }, path);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!saved);
        // The old page list still reads back whole, so the failed save did not damage the previous
        // file.
        const QList<VEXOPageInfoDTO> pages = VEXOPersistenceManager::loadChapterInfoWithFile(path);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().pageId(), QString("old"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestPersistenceManager)
#include "tst_persistencemanager.moc"
