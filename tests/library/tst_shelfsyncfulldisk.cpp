// The web shelf sync on a full disk: the home lies on a small file system
// filled to its last byte. The comics of the web shelf cannot be stored:
// the person is told so with the failure mark, never that they were synced,
// and the shelf and its header show what is stored; with room again the
// same sync stores them and counts them. A shelf entry's change that cannot
// be stored is not shown, nor written later. A shelf delete whose request
// fails once the disk has filled still reaches the site with the next sync.

#include "comic/ComicPageFixture.h"

#include "library/VEXOBookshelfPendingDeletes.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "store/VEXOBookShelfManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"
#include "support/SmallDiskHome.h"

#include <QPushButton>

using namespace comictest;

namespace {

VEXOBookShelf entry(const QString& id, qint64 added)
{
    VEXOBookShelf e;
    e.setComicId(id);
    e.setComicName(QStringLiteral("漫画") + id);
    e.setAdddateTime(QDateTime::fromSecsSinceEpoch(added));
    e.setUpdateTime(QDateTime::fromSecsSinceEpoch(added));
    return e;
}

} // namespace

class TestShelfSyncFullDisk : public QObject {
    Q_OBJECT
    Fixture m_f;
    testsupport::SmallDiskHome m_disk;

    VEXOBookShelfManager& shelf()
    {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        if (!global.hasBookShelfManager()) // as start-up makes it
            VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
        return global.bookShelfManager();
    }

    // The signed-in user's web shelf holds exactly these comics.
    void setWebShelf(const QStringList& ids)
    {
        QString records;
        for (const QString& id : m_f.site->webShelf(m_f.user().userId()))
            records += id + QStringLiteral("|delete|0||");
        for (const QString& id : ids)
            records += QStringLiteral("%1|add|1000||").arg(id);
        VEXOBookShelfInfoSynchronizationService service;
        service.setComicIdsDate(records);
        testsupport::ServiceRecorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(recorder.error.isEmpty());
        QCOMPARE(m_f.site->webShelf(m_f.user().userId()).size(), ids.size());
    }

    QStringList shelfIds()
    {
        QStringList ids;
        for (const VEXOBookShelf& e : shelf().getAllBookshelf())
            ids << e.comicId();
        return ids;
    }

    static VEXOMyBookshelfCell* cellOf(VEXOBoolshelf& list, const QString& comicId)
    {
        for (platform::TableViewCell* cell : list.bookshelfTableView()->visibleCells()) {
            auto* row = dynamic_cast<VEXOMyBookshelfCell*>(cell);
            if (row && row->bookShelfDTO().comicId() == comicId)
                return row;
        }
        return nullptr;
    }

    // The sync button, confirmed: the alert that tells how it went.
    QString syncByButton(VEXOBoolshelf& list)
    {
        [&] {
            PERSON_TAP(list.synchronousBtn());
            QTRY_VERIFY(topAlert());
            PERSON_TAP(topAlert()->button(0));
            QTRY_COMPARE(list.requestsInFlight(), 0);
            QTRY_VERIFY(topAlert());
        }();
        return topAlert() ? topAlert()->message() : QString();
    }

    // The record text of the last shelf request the site received.
    QString lastRecords() const
    {
        QString data;
        for (const devsite::RequestRecord& r : m_f.site->requestLog()) {
            if (r.path == QLatin1String("ios/pad/fav.php"))
                data = r.form.value(QStringLiteral("data"));
        }
        return QString::fromUtf8(QByteArray::fromBase64(data.toLatin1()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start(m_disk.mountOver()));
        if (!m_disk.mounted())
            QSKIP(testsupport::SmallDiskHome::cannotMount);
    }
    void cleanupTestCase() { m_f.stop(); }
    void init()
    {
        for (const VEXOBookShelf& e : QList<VEXOBookShelf>(shelf().getAllBookshelf()))
            QVERIFY(shelf().deleteBookshelf(e));
        QFile::remove(VEXOBookshelfPendingDeletes::file());
        QFile::remove(VEXOBookshelfPendingDeletes::copyFile());
        m_f.site->clearFaults();
    }
    void cleanup()
    {
        m_disk.free();
        dismissAlerts();
    }

    void syncThatCannotBeStoredIsToldAndNotCounted()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QStringList ids = m_f.site->comicIdsOfKind(0).mid(0, 4);
        QVERIFY(shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) }));
        setWebShelf({ ids[2], ids[3] });
        QVERIFY(m_disk.fill());

        // The first showing syncs by itself.
        VEXOBoolshelf list(QRect(0, 0, 575, 700));
        list.bookshelfToOrientation(1);
        list.show();
        QTRY_COMPARE(list.requestsInFlight(), 0);
        const QString notKept = QStringLiteral("存储空间不足，未能同步到本地");
        QVERIFY2(testsupport::failureNoticeProblem(&list, notKept).isEmpty(),
            qPrintable(testsupport::failureNoticeProblem(&list, notKept)));
        QVERIFY2(!topAlert(), qPrintable(topAlert() ? topAlert()->message() : QString()));
        QCOMPARE(shelf().getAllBookshelf().size(), 2);
        QCOMPARE(list.headerLabel()->text(), QStringLiteral("已收藏2本,还可以收藏498本"));
        QCOMPARE(list.updateTimeBookshelfList().size(), 2);
        QVERIFY(list.synchronousBtn()->isEnabled());
        testsupport::hideNotice(&list);
        {
            VEXODatabaseManager nextStart;
            QCOMPARE(nextStart.getAllBookshelf().size(), 2);
        }

        // Room again: the same sync stores the two and says so.
        QVERIFY(m_disk.free());
        QCOMPARE(syncByButton(list), QStringLiteral("已从墨狐网站同步2本漫画到本地"));
        QCOMPARE(shelf().getAllBookshelf().size(), 4);
        QCOMPARE(list.headerLabel()->text(), QStringLiteral("已收藏4本,还可以收藏496本"));
        VEXODatabaseManager nextStart;
        QCOMPARE(nextStart.getAllBookshelf().size(), 4);
    }

    // A change of a shelf entry (the last-read chapter) that the full disk
    // refuses is neither shown nor written by a later save with room: the
    // entry stays as stored.
    void refusedUpdateLeavesTheStoredEntry()
    {
        const QStringList ids = m_f.site->comicIdsOfKind(0).mid(6, 2);
        QVERIFY(shelf().addBookshelf(entry(ids[0], 100)));
        QVERIFY(m_disk.fill());
        VEXOBookShelf read = *shelf().getBookshelfWithComicId(ids[0]);
        read.setLatestReadChapterId(QStringLiteral("7"));
        read.setLatestReadChapterName(QStringLiteral("第1话"));
        QVERIFY(!shelf().updateBookshelf(read));
        QCOMPARE(shelf().getBookshelfWithComicId(ids[0])->latestReadChapterName(), QString());

        // Room again: another change is saved, the refused one not with it.
        QVERIFY(m_disk.free());
        QVERIFY(shelf().addBookshelf(entry(ids[1], 200)));
        QCOMPARE(shelf().getBookshelfWithComicId(ids[0])->latestReadChapterName(), QString());
        VEXODatabaseManager nextStart;
        const QList<Bookshelf*> rows = nextStart.getBookshelfWithComicIdList({ ids[0] });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->latestReadChapterName(), QString());
    }

    // The site's shelf request fails (reset after a while) and the disk
    // fills meanwhile: the delete was kept before the comic left the
    // shelf, so the next sync, with room again, sends it and the comic does
    // not come back.
    void deleteThatCannotBeSentIsKeptOnAFullDisk()
    {
        m_f.signIn(QStringLiteral("reader"));
        const QString userId = m_f.user().userId();
        const QStringList ids = m_f.site->comicIdsOfKind(0).mid(4, 2);
        QVERIFY(shelf().addBookshelfList({ entry(ids[0], 100), entry(ids[1], 200) }));
        setWebShelf(ids);
        VEXOBoolshelf list(QRect(0, 0, 575, 700));
        list.bookshelfToOrientation(1);
        list.show();
        QTRY_COMPARE(list.requestsInFlight(), 0);
        dismissAlerts();
        list.setIsEdit(true);
        list.updateSort();

        devsite::FaultRule reset;
        reset.mode = devsite::Fault::Reset;
        reset.delayMs = 1500;
        reset.count = 1;
        m_f.site->setFault(QStringLiteral("ios/pad/fav.php"), reset);
        QVERIFY(cellOf(list, ids[0]));
        PERSON_TAP(cellOf(list, ids[0])->editBtn());
        QTRY_COMPARE(shelfIds(), QStringList { ids[1] });
        QVERIFY(m_disk.fill());
        QTRY_VERIFY_WITH_TIMEOUT(topAlert(), 15000);
        QCOMPARE(topAlert()->message(), QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
        QCOMPARE(list.requestsInFlight(), 0);
        dismissAlerts();

        // Room again: the sync carries the delete ahead of its add record.
        QVERIFY(m_disk.free());
        QCOMPARE(syncByButton(list), QStringLiteral("墨狐社网站没有可以同步的收藏漫画"));
        dismissAlerts();
        QCOMPARE(lastRecords(), QStringLiteral("%1|delete|100||%2|add|200||").arg(ids[0], ids[1]));
        QCOMPARE(m_f.site->webShelf(userId), QStringList { ids[1] });
        QCOMPARE(shelfIds(), QStringList { ids[1] });
        QVERIFY(VEXOBookshelfPendingDeletes::recordsOf(userId).isEmpty());
        VEXODatabaseManager nextStart;
        QCOMPARE(nextStart.getAllBookshelf().size(), 1);
    }
};

QTEST_MAIN(TestShelfSyncFullDisk)
#include "tst_shelfsyncfulldisk.moc"
