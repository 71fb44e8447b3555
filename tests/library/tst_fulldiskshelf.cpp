// The library screens of a run that starts on a full disk: the store was
// written while there was room, and the home's small file system is filled
// to its last byte before the app opens it. The store cannot grow, but it
// reads: the shelf, bookmark, recent-read and download lists show what it
// holds, never an empty list that is not empty. Deleting downloaded
// chapters works there too and frees their room.

#include "library/FullDiskLibrary.h"

#include "library/VEXOBookMark.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXORecendRead.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "support/SmallDiskHome.h"

#include <memory>

using namespace fulldisktest;

class TestFullDiskShelf : public QObject {
    Q_OBJECT

    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<downloadtest::FakeRootScreen> m_root;
    Records m_records = recordsNamed(QStringLiteral("90"));

private slots:
    void initTestCase()
    {
        platform::setAnimationTimeScale(0);
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        // Written by an earlier run, which closed its store with room.
        const QString earlierRun = m_disk.filePath(QStringLiteral("earlier.sqlite"));
        {
            VEXODatabaseManager store(earlierRun);
            writeRecords(store, m_records);
        }
        QVERIFY(QFile::copy(earlierRun, VEXOPersistenceManager::dbFile()));
        QVERIFY(QFile::remove(earlierRun));
        QVERIFY(m_disk.fill());

        // This run opens it on the full disk.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(std::nullopt); // no shelf sync
        VEXOBookShelfManager::installInto(
            VEXOAppGlobalData::shareAppGlobalData(), VEXOPersistenceManager::getPersistenceManager());
        m_root = std::make_unique<downloadtest::FakeRootScreen>();
        VEXORootScreen::setRootViewController(m_root.get());
        VEXODownloadManager::shareDownloadManagerObj()->setRootView(m_root->view());
        downloadtest::registerMakers();
        m_root->view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root->view()));
    }

    void cleanupTestCase()
    {
        VEXORootScreen::setRootViewController(nullptr);
        m_root.reset();
    }

    void listsShowWhatTheStoreHolds()
    {
        VEXOBookshelfView shelfScreen(QRect(0, 0, 575, 959));
        shelfScreen.bookShelfToOrientation(1);
        shelfScreen.show();
        VEXOBoolshelf* shelf = shelfScreen.bookShelfView();
        QCOMPARE(shownRows(shelf->bookshelfTableView()), QStringList { m_records.shelfComic });
        QCOMPARE(shelf->headerLabel()->text(), QStringLiteral("已收藏1本,还可以收藏499本"));

        PERSON_TAP(shelfScreen.tabLabel(VEXOBookshelfView::kBookmarkTab));
        QCOMPARE(shownRows(shelfScreen.bookMarkView()->bookMarkTable()), QStringList { m_records.markComic });
        QCOMPARE(shelfScreen.bookMarkView()->headerLabel()->text(), QStringLiteral("目前有1个书签"));
        PERSON_TAP(shelfScreen.tabLabel(VEXOBookshelfView::kRecentTab));
        QCOMPARE(shownRows(shelfScreen.recendReadView()->recendReadTableView()), QStringList { m_records.readComic });

        VEXODownloadView downloads(QRect(194, 41, 511, 694), m_root->view());
        downloads.downloadToOrientation(3);
        downloads.show();
        PERSON_TAP(downloads.tabLabel(VEXODownloadView::kFinishedTabTag));
        QVERIFY(downloadtest::comicCellOf(&downloads, m_records.downloadComic));
    }

    void deletingDownloadsMakesRoom()
    {
        auto* screen = new VEXODownloadView(QRect(194, 41, 511, 694), m_root->view());
        deleteDownloadsOnAFullDisk(screen, m_records);
        delete screen;
    }
};

QTEST_MAIN(TestFullDiskShelf)
#include "tst_fulldiskshelf.moc"
