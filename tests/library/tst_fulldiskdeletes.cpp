// Deletes on the library screens when the disk fills up while the app runs:
// the home lies on a small file system filled to its last byte after the
// store was opened. A bookmark or recent read whose delete cannot be stored
// stays, in the list and for the next start, and the reader is told with
// the failure mark; deleting downloaded chapters works there, which is how
// a person makes room: the files go, the room is free, and the row stays
// gone at the next start.

#include "library/FullDiskLibrary.h"

#include "library/VEXOBookMark.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXODownloadRebuild.h"
#include "library/VEXORecendRead.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOFolderLayout.h"
#include "store/VEXOBookShelfManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"

#include <memory>

using namespace fulldisktest;

namespace {

VEXODatabaseManager& db()
{
    return VEXOPersistenceManager::getPersistenceManager().databaseManager();
}

} // namespace

class TestFullDiskDeletes : public QObject {
    Q_OBJECT

    testsupport::SmallDiskHome m_disk;
    std::unique_ptr<downloadtest::FakeRootScreen> m_root;
    VEXODownloadManager* m_engine = nullptr;
    std::unique_ptr<VEXOBookshelfView> m_shelfScreen;
    QPointer<VEXODownloadView> m_downloadScreen;
    int m_round = 0;

    Records freshRecords()
    {
        const Records r = recordsNamed(QString::number(100 + ++m_round));
        writeRecords(db(), r);
        return r;
    }

private slots:
    void initTestCase()
    {
        platform::setAnimationTimeScale(0);
        if (!m_disk.start())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(std::nullopt); // no shelf sync
        VEXOBookShelfManager::installInto(
            VEXOAppGlobalData::shareAppGlobalData(), VEXOPersistenceManager::getPersistenceManager());
        m_root = std::make_unique<downloadtest::FakeRootScreen>();
        VEXORootScreen::setRootViewController(m_root.get());
        m_engine = VEXODownloadManager::shareDownloadManagerObj();
        m_engine->setRootView(m_root->view());
        downloadtest::registerMakers();
        m_root->view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root->view()));
    }

    void cleanup()
    {
        m_disk.free();
        m_shelfScreen.reset();
        delete m_downloadScreen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        VEXORootScreen::setRootViewController(nullptr);
        m_root.reset();
    }

    void deleteThatCannotBeSavedIsTold_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("told");
        QTest::newRow("bookmark") << int(VEXOBookshelfView::kBookmarkTab) << QStringLiteral("存储空间不足，未能删除书签");
        QTest::newRow("recent read") << int(VEXOBookshelfView::kRecentTab)
                                     << QStringLiteral("存储空间不足，未能删除阅读记录");
    }

    void deleteThatCannotBeSavedIsTold()
    {
        QFETCH(int, tab);
        QFETCH(QString, told);
        const Records r = freshRecords();
        const bool marks = tab == VEXOBookshelfView::kBookmarkTab;
        const QString comicId = marks ? r.markComic : r.readComic;
        const auto storedIn = [&](VEXODatabaseManager& store) {
            bool found = false;
            if (marks) {
                for (const Bookmark* row : store.getBookmark())
                    found = found || row->comicId() == comicId;
            } else {
                found = store.getRecentReadInfoWithComic(comicId) != nullptr;
            }
            return found;
        };

        m_shelfScreen = std::make_unique<VEXOBookshelfView>(QRect(0, 0, 575, 959));
        m_shelfScreen->bookShelfToOrientation(1);
        m_shelfScreen->show();
        PERSON_TAP(m_shelfScreen->tabLabel(tab));
        PERSON_TAP(m_shelfScreen->editButton());
        QWidget* list = marks ? static_cast<QWidget*>(m_shelfScreen->bookMarkView())
                              : static_cast<QWidget*>(m_shelfScreen->recendReadView());
        platform::TableView* table = marks ? m_shelfScreen->bookMarkView()->bookMarkTable()
                                           : m_shelfScreen->recendReadView()->recendReadTableView();
        QVERIFY(shownRows(table).contains(comicId));
        const auto cellOf = [&]() -> VEXOBookshelfPlaceCell* {
            for (platform::TableViewCell* cell : table->visibleCells()) {
                if (auto* mark = dynamic_cast<VEXOMyBookmarkCell*>(cell); mark && mark->bookmark().comicId() == comicId)
                    return mark;
                if (auto* read = dynamic_cast<VEXOMyRecentreadCell*>(cell);
                    read && read->recendRead().comicId() == comicId)
                    return read;
            }
            return nullptr;
        };
        QVERIFY(cellOf());
        QVERIFY(m_disk.fill());

        PERSON_TAP(cellOf()->editBtn());
        QTRY_VERIFY2(testsupport::failureNoticeProblem(list, told).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(list, told)));
        QVERIFY(shownRows(table).contains(comicId));
        QVERIFY(storedIn(db()));
        {
            VEXODatabaseManager nextStart;
            QVERIFY(storedIn(nextStart));
        }
        testsupport::hideNotice(list);

        // Room again: another save goes through and does not take the row
        // with it; the same tap deletes it now.
        QVERIFY(m_disk.free());
        VEXOBookShelf other;
        other.setComicId(comicId + QStringLiteral("-other"));
        QVERIFY(db().addBookshelfWithBookshelfList({ other }));
        {
            VEXODatabaseManager nextStart;
            QVERIFY(storedIn(nextStart));
        }
        PERSON_TAP(cellOf()->editBtn());
        QTRY_VERIFY(!shownRows(table).contains(comicId));
        QVERIFY(!platform::ProgressHUD::HUDForView(list));
        VEXODatabaseManager nextStart;
        QVERIFY(!storedIn(nextStart));
    }

    // Downloaded chapters deleted on the full disk.
    void deletingDownloadsMakesRoom()
    {
        const Records r = freshRecords();
        m_downloadScreen = new VEXODownloadView(QRect(194, 41, 511, 694), m_root->view());
        QVERIFY(m_disk.fill());
        deleteDownloadsOnAFullDisk(m_downloadScreen, r);
    }

    // The app stopped after a full-disk delete took the chapter's files and
    // before its row went: the next start drops the row rather than list a
    // finished chapter without pages. A chapter with its folder, and one
    // queued with nothing stored yet, keep theirs.
    void rowOfDeletedFilesGoesAtTheNextStart()
    {
        const Records r = freshRecords();
        const QString kept = r.downloadChapter + QStringLiteral("0");
        const QString queued = r.downloadChapter + QStringLiteral("1");
        downloadtest::addRows(db(),
            { { r.downloadComic, kept, 1, 4, 256, 0, 0, true }, { r.downloadComic, queued, 2, 4, 256, 0, 0, false } });
        QVERIFY(QDir().mkpath(VEXOPersistenceManager::chapterDirWithComicId(r.downloadComic, kept)));
        QVERIFY(m_disk.fill());
        QVERIFY(VEXOFolderLayout::deleteDir(
            VEXOPersistenceManager::chapterDirWithComicId(r.downloadComic, r.downloadChapter)));

        VEXODatabaseManager nextStart;
        VEXODownloadRebuild::rebuildRowsFromDisk(nextStart);
        QVERIFY(!nextStart.getDownloadChapterWithChapterId(r.downloadChapter));
        QVERIFY(nextStart.getDownloadChapterWithChapterId(kept));
        QVERIFY(nextStart.getDownloadChapterWithChapterId(queued));
        QCOMPARE(downloadtest::countersOf(*nextStart.getDownloadComicWithComic(r.downloadComic)),
            (QList<int> { 1, 4, 256, 1, 4, 256, 0, 0 }));
    }
};

QTEST_MAIN(TestFullDiskDeletes)
#include "tst_fulldiskdeletes.moc"
