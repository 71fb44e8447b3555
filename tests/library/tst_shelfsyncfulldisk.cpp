// The web shelf sync on a full disk: the home lies on a small file system
// filled to its last byte. The comics of the web shelf cannot be stored:
// the person is told so with the failure mark, never that they were synced,
// and the shelf and its header show what is stored; with room again the
// same sync stores them and counts them.

#include "comic/ComicPageFixture.h"

#include "library/VEXOBoolshelf.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "store/VEXOBookShelfManager.h"
#include "support/NoticeCheck.h"
#include "support/Person.h"
#include "support/ServiceRecorder.h"
#include "support/SmallDisk.h"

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
    testsupport::SmallDisk m_disk;
    bool m_mounted = false;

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

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start([this](const QString& home) {
            m_mounted = m_disk.mount(home, 8 * 1024);
            return true;
        }));
        if (!m_mounted)
            QSKIP("cannot mount a small file system here");
    }
    void cleanupTestCase() { m_f.stop(); }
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
        PERSON_TAP(list.synchronousBtn());
        QTRY_VERIFY(topAlert());
        PERSON_TAP(topAlert()->button(0));
        QTRY_COMPARE(list.requestsInFlight(), 0);
        QTRY_VERIFY(topAlert());
        QCOMPARE(topAlert()->message(), QStringLiteral("已从墨狐网站同步2本漫画到本地"));
        QCOMPARE(shelf().getAllBookshelf().size(), 4);
        QCOMPARE(list.headerLabel()->text(), QStringLiteral("已收藏4本,还可以收藏496本"));
        VEXODatabaseManager nextStart;
        QCOMPARE(nextStart.getAllBookshelf().size(), 4);
    }
};

QTEST_MAIN(TestShelfSyncFullDisk)
#include "tst_shelfsyncfulldisk.moc"
