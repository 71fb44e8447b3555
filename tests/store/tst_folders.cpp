/*
 * Tests the folder helpers of VEXOUtility together with the path builders of
 * VEXOPersistenceManager: creating folders, deleting inside the app folders, refusing deletes that
 * reach outside them, and removing symbolic links without following them. Before each test, init
 * makes a fresh TestHome and a temporary outside folder holding keep/precious.txt, and cleanup
 * releases both. The refusal test is data-driven: its rows carry only a kind name, and the test
 * body builds the actual path from the folders of the current run.
 */
#include "common/VEXOUtility.h"
#include "platform/StandardFolders.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Makes any missing parent folders, then writes one byte. A failed open records a failure through
// QVERIFY, which returns from this helper, not from the calling test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // A folder outside the app folders; the refuse and link tests check that its file is still
    // there after a delete.
    std::unique_ptr<QTemporaryDir> m_outside;

private slots:
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_outside = std::make_unique<QTemporaryDir>();
        // Each test starts with this file present, so every "must survive" check has something to
        // find beforehand.
        touch(m_outside->filePath("keep/precious.txt"));
    }
    void cleanup()
    {
        m_outside.reset();
        m_home.reset();
    }

    void createAndTest()
    {
        // The builder only makes a path and creates nothing. VEXOUtility::isFile is true for an
        // existing folder, as the next checks show, and false for the null string.
        const QString dir = VEXOPersistenceManager::chapterDirWithComicId("1", "2");
        QVERIFY(!VEXOUtility::isFile(dir));
        VEXOUtility::createDir(dir);
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(VEXOUtility::isFile(dir));
        QVERIFY(!VEXOUtility::isFile(QString()));

        VEXOUtility::createUserDataDirectory();
        VEXOUtility::createSupportDataDirectory();
        VEXOUtility::createComicBookDirectory();
        QVERIFY(QFileInfo(VEXOUtility::getUserDataDirectory()).isDir());
        QVERIFY(QFileInfo(VEXOUtility::getSupportDataDirectory()).isDir());
        QVERIFY(QFileInfo(VEXOUtility::comicBookDirectory()).isDir());
    }

    // Deleting a chapter leaves its comic folder, and deleteDir also removes a single file. A
    // second delete of a folder that is already gone returns false.
    void deletesInsideTheAppFolders()
    {
        const QString chapter = VEXOPersistenceManager::chapterDirWithComicId("1", "2");
        touch(VEXOPersistenceManager::pageFileWithComicId("1", "2", "p1"));
        touch(VEXOPersistenceManager::pageCacheFileWithPageId("p1"));
        QVERIFY(VEXOUtility::deleteDir(chapter));
        QVERIFY(!QFileInfo::exists(chapter));
        QVERIFY(QFileInfo::exists(VEXOPersistenceManager::comicDirWithComicId("1")));
        QVERIFY(VEXOUtility::deleteDir(VEXOPersistenceManager::pageCacheFileWithPageId("p1")));
        QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::pageCacheFileWithPageId("p1")));
        QVERIFY(VEXOUtility::deleteDir(VEXOUtility::pageCacheDirectory()));
        QVERIFY(!QFileInfo::exists(VEXOUtility::pageCacheDirectory()));
        QVERIFY(!VEXOUtility::deleteDir(VEXOUtility::pageCacheDirectory())); // already gone
    }

    // Rows name the target; the paths depend on this test's own folders.
    void refusesTargetsOutsideTheAppFolders_data()
    {
        // Rows hold only the kind, because the paths come from the TestHome and temporary folder
        // that init makes for each row.
        QTest::addColumn<QString>("kind");
        for (const char* kind : { "empty", "outside folder", "outside file", "climb out", "documents root",
                 "documents root with slash", "caches root", "support root via ..", "test home" })
            QTest::newRow(kind) << QString(kind);
    }

    void refusesTargetsOutsideTheAppFolders()
    {
        QFETCH(QString, kind);
        // The roots are created first so that the folder that must survive exists before the
        // delete is tried.
        VEXOUtility::createSupportDataDirectory();
        VEXOUtility::createUserDataDirectory();
        QDir().mkpath(VEXOUtility::getCacheDirectory());

        const QString precious = m_outside->filePath("keep/precious.txt");
        const QString documents = platform::folderPath(platform::Folder::Documents);
        const QString userData = VEXOUtility::getUserDataDirectory();
        QString target;
        // By default the protected file outside the app folders is the one that must survive.
        QString mustSurvive = precious;
        if (kind == "outside folder") {
            target = m_outside->filePath("keep");
        } else if (kind == "outside file") {
            target = precious;
        } else if (kind == "climb out") {
            // Up to "/" from the user-data folder, then down to the outside folder.
            const int depth = QDir(userData).absolutePath().count('/');
            // The path climbs at least as many levels as the absolute path has slashes; on a POSIX
            // path, extra ".." at the root stays at the root. mid(1) drops the outside path's
            // leading '/' so it joins the trailing "../".
            target = userData + QString("../").repeated(depth + 2) + m_outside->path().mid(1) + "/keep";
        } else if (kind == "documents root") {
            target = mustSurvive = documents;
        } else if (kind == "documents root with slash") {
            target = documents + "/";
            mustSurvive = documents;
        } else if (kind == "caches root") {
            // The caches root holds the cache folder made above, which must still exist after the
            // refused delete.
            target = VEXOUtility::getCachesDirectory();
            mustSurvive = VEXOUtility::getCacheDirectory();
        } else if (kind == "support root via ..") {
            // The support folder path ends in '/', so this resolves to two levels above the
            // support-data folder.
            target = VEXOUtility::getSupportDataDirectory() + "../..";
            mustSurvive = VEXOUtility::getSupportDataDirectory();
        } else if (kind == "test home") {
            // The whole TestHome holds the user-data folder made above, so that folder is checked
            // afterwards.
            target = m_home->path();
            mustSurvive = userData;
        }
        // Checking existence before the delete makes the check after it meaningful.
        QVERIFY(QFileInfo::exists(mustSurvive));
        QVERIFY(!VEXOUtility::deleteDir(target));
        QVERIFY(QFileInfo::exists(mustSurvive));
    }

    void symbolicLinkIsRemovedNotFollowed()
    {
        const QString comicDir = VEXOPersistenceManager::comicDirWithComicId("1");
        QDir().mkpath(comicDir);
        // The comic folder path ends in '/', so the link sits where chapter "2" would be.
        const QString link = comicDir + "2";
        QVERIFY(QFile::link(m_outside->filePath("keep"), link));
        // Given with a trailing slash, the link itself is removed and the linked folder's file
        // stays.
        QVERIFY(VEXOUtility::deleteDir(link + "/"));
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(m_outside->filePath("keep/precious.txt")));

        // A link inside a folder that is deleted is removed with it, also unfollowed.
        QVERIFY(QFile::link(m_outside->filePath("keep"), link));
        // Deleting the enclosing folder also removes the link without entering the linked folder.
        QVERIFY(VEXOUtility::deleteDir(comicDir));
        QVERIFY(!QFileInfo::exists(comicDir));
        QVERIFY(QFileInfo::exists(m_outside->filePath("keep/precious.txt")));

        // A path through a link that leads outside is refused.
        QDir().mkpath(comicDir);
        QVERIFY(QFile::link(m_outside->path(), link));
        // The path resolves through the link into the outside folder, so the delete is refused.
        QVERIFY(!VEXOUtility::deleteDir(link + "/keep"));
        QVERIFY(QFileInfo::exists(m_outside->filePath("keep/precious.txt")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
