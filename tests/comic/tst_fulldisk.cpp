// The comic page's saves on a full disk: the home lies on a small file
// system filled to its last byte. Adding to or removing from the shelf
// (on the page and on the shelf screen) and starting a download cannot be
// stored: the reader is told so plainly, with the failure mark, and no
// button or row shows a state that was not saved; with room again, the
// same taps store once.

#include "ComicPageFixture.h"

#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "platform/ProgressHUD.h"
#include "platform/TableView.h"
#include "store/VEXOBookShelfManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/SmallDiskHome.h"

using namespace comictest;

namespace {

// The notice over the page: its words and whether its mark is `image`.
struct Notice {
    QString text;
    bool marked = false;
};

Notice noticeOn(QWidget* page, const QString& image)
{
    Notice notice;
    platform::ProgressHUD* hud = platform::ProgressHUD::HUDForView(page);
    if (!hud)
        return notice;
    notice.text = hud->labelText();
    notice.marked = testsupport::noticeShowsPicture(hud, image);
    return notice;
}

VEXOMyBookshelfCell* shelfCell(const VEXOBoolshelf& list, const QString& comicId)
{
    for (platform::TableViewCell* cell : list.bookshelfTableView()->visibleCells()) {
        auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
        if (row && row->bookShelfDTO().comicId() == comicId)
            return row;
    }
    return nullptr;
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
    Fixture m_f;
    testsupport::SmallDiskHome m_disk;
    QPointer<VEXOComicHomePageView> m_page;

    VEXOBookShelfManager& shelf()
    {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        if (!global.hasBookShelfManager()) // as the comic page and start-up make it
            VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
        return global.bookShelfManager();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start(m_disk.mountOver()));
        if (!m_disk.mounted())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
    }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        m_disk.free();
        dismissAlerts();
        delete m_page;
        m_f.engine.begun.clear();
    }

    void shelfAddThatCannotBeSavedIsNotShownAsDone()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString comicId = m_f.site->comicIdsOfKind(0).at(2);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(m_disk.fill());

        PERSON_TAP(m_page->addBookShelfButton());
        const Notice told = noticeOn(m_page, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能加入书架"));
        QVERIFY(told.marked);
        QVERIFY2(testsupport::noticeProblems(m_page).isEmpty(),
            qPrintable(testsupport::noticeProblems(m_page).join("; ")));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        QVERIFY(!m_f.db().getBookshelfWithComicId(comicId));
        testsupport::hideNotice(m_page);

        // Room again: the same tap adds it, once.
        QVERIFY(m_disk.free());
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(noticeOn(m_page, QStringLiteral("rightcue.png")).text, QStringLiteral("成功添加书架"));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        QCOMPARE(m_f.db().getBookshelfWithComicIdList({ comicId }).size(), 1);
        testsupport::hideNotice(m_page);
    }

    // Removal waits half a second under "正在取消中...." before it is
    // stored; when that fails the button turns back and the reader is told,
    // and no later save takes the row away after all.
    void shelfRemovalThatCannotBeSavedIsTold()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString comicId = m_f.site->comicIdsOfKind(0).at(4);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        testsupport::hideNotice(m_page);
        QVERIFY(m_disk.fill());

        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(noticeOn(m_page, QString()).text, QStringLiteral("正在取消中...."));
        QTRY_VERIFY(!m_page->isShelfRemovalPending());
        const Notice told = noticeOn(m_page, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能移出书架"));
        QVERIFY(told.marked);
        QVERIFY2(testsupport::noticeProblems(m_page).isEmpty(),
            qPrintable(testsupport::noticeProblems(m_page).join("; ")));
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("alreadyaddbookshelf"));
        QVERIFY(shelf().getBookshelfWithComicId(comicId));
        testsupport::hideNotice(m_page);

        // Room again: another save of the same store goes through, and the
        // comic is still on the shelf as the next start reads it.
        QVERIFY(m_disk.free());
        const QString otherId = m_f.site->comicIdsOfKind(0).at(5);
        VEXOBookShelf other;
        other.setComicId(otherId);
        QVERIFY(shelf().addBookshelf(other));
        {
            VEXODatabaseManager nextStart;
            QVERIFY(nextStart.getBookshelfWithComicId(comicId));
            QVERIFY(nextStart.getBookshelfWithComicId(otherId));
        }

        // And the same tap removes it now.
        PERSON_TAP(m_page->addBookShelfButton());
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QTRY_VERIFY(!m_page->isShelfRemovalPending());
        QCOMPARE(m_page->shelfButtonImage(), QStringLiteral("addbookshelf"));
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        VEXODatabaseManager nextStart;
        QVERIFY(!nextStart.getBookshelfWithComicId(comicId));
        QVERIFY(shelf().deleteBookshelf(other));
    }

    // The shelf screen's delete button in edit mode: the row stays, the
    // reader is told, and the site is not asked to drop the comic.
    void shelfScreenDeleteThatCannotBeSavedIsTold()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString comicId = m_f.site->comicIdsOfKind(0).at(6);
        VEXOBookShelf entry;
        entry.setComicId(comicId);
        entry.setComicName(QStringLiteral("书架上的漫画"));
        QVERIFY(shelf().addBookshelf(entry));
        VEXOBoolshelf list(QRect(0, 0, 575, 700));
        list.bookshelfToOrientation(1);
        list.show();
        QTRY_COMPARE(list.requestsInFlight(), 0); // the first showing's sync
        dismissAlerts();
        // Only this comic on the shelf: the site's shelf came with the sync.
        for (const VEXOBookShelf& e : QList<VEXOBookShelf>(shelf().getAllBookshelf())) {
            if (e.comicId() != comicId)
                QVERIFY(shelf().deleteBookshelf(e));
        }
        list.setIsEdit(true);
        list.updateSort();
        QVERIFY(m_disk.fill());
        m_f.site->clearRequestLog();

        VEXOMyBookshelfCell* cell = shelfCell(list, comicId);
        QVERIFY(cell);
        PERSON_TAP(cell->editBtn());
        // Told once the record's write is refused.
        QTRY_VERIFY(!noticeOn(&list, QStringLiteral("wrongcue.png")).text.isEmpty());
        const Notice told = noticeOn(&list, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能移出书架"));
        QVERIFY(told.marked);
        QVERIFY2(testsupport::noticeProblems(&list).isEmpty(),
            qPrintable(testsupport::noticeProblems(&list).join("; ")));
        QVERIFY(shelfCell(list, comicId));
        QVERIFY(shelf().getBookshelfWithComicId(comicId));
        QCOMPARE(list.requestsInFlight(), 0);
        for (const devsite::RequestRecord& r : m_f.site->requestLog())
            QVERIFY2(r.path != QLatin1String("ios/pad/fav.php"), "the site was asked to drop the comic");
        testsupport::hideNotice(&list);

        QVERIFY(m_disk.free());
        PERSON_TAP(shelfCell(list, comicId)->editBtn());
        QTRY_VERIFY(!shelfCell(list, comicId));
        QVERIFY(!shelf().getBookshelfWithComicId(comicId));
        QTRY_COMPARE(list.requestsInFlight(), 0);
        dismissAlerts();
    }

    void downloadThatCannotBeRecordedIsNotQueued()
    {
        const QString comicId = m_f.site->comicIdsOfKind(0).at(3);
        m_page = m_f.openPage(comicId);
        QVERIFY(m_page);
        const QString chapterId = m_page->chapterListDTOArray().first().chapterId();
        QVERIFY(m_disk.fill());

        PERSON_TAP(Fixture::cell(m_page, chapterId)->downButton());
        const Notice told = noticeOn(m_page, QStringLiteral("wrongcue.png"));
        QCOMPARE(told.text, QStringLiteral("存储空间不足，未能添加下载"));
        QVERIFY(told.marked);
        QVERIFY(m_f.engine.begun.isEmpty());
        QVERIFY(m_f.db().getDownloadChapterWithComicId(comicId).isEmpty());
        QCOMPARE(m_page->chapterListDTOArray().first().downloadStatus(), 0);
        testsupport::hideNotice(m_page);

        QVERIFY(m_disk.free());
        PERSON_TAP(Fixture::cell(m_page, chapterId)->downButton());
        QCOMPARE(m_f.engine.begun.size(), 1);
        QCOMPARE(m_f.db().getDownloadChapterWithComicId(comicId).size(), 1);
        QCOMPARE(m_f.db().getAllDownloadComic().size(), 1);
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
