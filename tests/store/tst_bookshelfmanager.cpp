/*
 * Checks VEXOBookShelfManager against a VEXOPersistenceManager made under a new TestHome for each
 * test. Tests seed rows straight through the database manager and then build a shelf manager over
 * the same store. They check its in-memory list, and they build a second manager to see what
 * reached the rows. NotificationLog observes the shelf-count notification, so one data-driven test
 * can pair each operation with the number of posts it must cause. The last tests cover the
 * update-check snapshot and the one-day boundary of isUpdateCheckDue.
 */
#include "platform/NotificationCenter.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Whole seconds only, so expected times compare exactly with times read back from rows.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// Derives every text field from the id, so two entries built from the same arguments match field
// by field. For example, entry("a", 1700000000, true) reads chapter "a-c3", updates to "a-c9" and
// is marked as having an update. The add time is fixed; only the update time and the mark vary.
VEXOBookShelf entry(const QString& comicId, qint64 updateSecs, bool hasUpdate = false)
{
    VEXOBookShelf e;
    e.setComicId(comicId);
    e.setComicName(QStringLiteral("名字 ") + comicId);
    e.setCoverUrl(QStringLiteral("http://127.0.0.1:8765/cover/") + comicId + QStringLiteral(".png"));
    e.setNameFirstletter(QStringLiteral("M"));
    e.setLatestUpdateChapterId(comicId + QStringLiteral("-c9"));
    e.setLatestUpdateChapterName(QStringLiteral("第九话"));
    e.setLatestReadChapterId(comicId + QStringLiteral("-c3"));
    e.setLatestReadChapterName(QStringLiteral("第三话"));
    e.setUpdateTime(at(updateSecs));
    e.setAdddateTime(at(1600000000));
    e.setIsNotRead(true);
    e.setIsHasUpdate(hasUpdate);
    return e;
}

// Compares all twelve fields, times included, so a field dropped by any copy path shows up.
void compareEntries(const VEXOBookShelf& a, const VEXOBookShelf& b)
{
    QCOMPARE(a.comicId(), b.comicId());
    QCOMPARE(a.comicName(), b.comicName());
    QCOMPARE(a.coverUrl(), b.coverUrl());
    QCOMPARE(a.nameFirstletter(), b.nameFirstletter());
    QCOMPARE(a.latestUpdateChapterId(), b.latestUpdateChapterId());
    QCOMPARE(a.latestUpdateChapterName(), b.latestUpdateChapterName());
    QCOMPARE(a.latestReadChapterId(), b.latestReadChapterId());
    QCOMPARE(a.latestReadChapterName(), b.latestReadChapterName());
    QCOMPARE(a.updateTime(), b.updateTime());
    QCOMPARE(a.adddateTime(), b.adddateTime());
    QCOMPARE(a.isNotRead(), b.isNotRead());
    QCOMPARE(a.isHasUpdate(), b.isHasUpdate());
}

// Keeps list order, so order checks read as plain string lists.
QStringList idsOf(const QList<VEXOBookShelf>& list)
{
    QStringList ids;
    for (const VEXOBookShelf& e : list)
        ids << e.comicId();
    return ids;
}

// Text that does not parse as a JSON array yields an empty array.
QJsonArray jsonArray(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// Counts the shelf notifications and checks what each one carries.
class NotificationLog : public QObject {
public:
    // Registers for the latest-count notification name only. Each post records its sender and
    // whether any post carried user info.
    NotificationLog()
    {
        platform::NotificationCenter::defaultCenter().addObserver(this,
            QString::fromLatin1(kBookshelfLatestCountChangeNotification),
            [this](const platform::Notification& n) {
                // Records the sender, so the test can require that every post came from the
                // manager under test.
                objects.append(n.object.data());
                userInfoSeen = userInfoSeen || !n.userInfo.isEmpty();
            });
    }
    // Number of posts seen since this log was made.
    int count() const { return int(objects.size()); }

    QList<QObject*> objects;
    bool userInfoSeen = false;
};

// Each value names one action on a manager. LoadEmpty runs over an empty store; every other value
// runs over the two stored comics.
enum class Operation {
    LoadEmpty,
    LoadRows,
    AddOne,
    AddNone,
    UpdateOnShelf,
    UpdateNotOnShelf,
    DeleteUnmarked,
    DeleteMarked,
    DeleteNotOnShelf,
    CalculateLatestCount,
    ServerReplyForShelfComic,
    ServerReplyForOtherComic,
    ServerReplyEmpty,
};

} // namespace

// Lets QTest::addColumn<Operation> and QFETCH carry the enum.
Q_DECLARE_METATYPE(Operation)

class TestBookShelfManager : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // Made after m_home in init and reset before it in cleanup, so the store is gone before its
    // home is.
    std::unique_ptr<VEXOPersistenceManager> m_store;

    // Two stored comics, "a" (older, marked) and "b" (newer, unmarked).
    void storeTwoComics()
    {
        // Goes through the database manager, not the shelf manager, so loading is the manager's
        // first contact with these rows. Only "a" carries the mark.
        QVERIFY(m_store->databaseManager().addBookshelfWithBookshelfList(
            { entry("a", 1700000000, true), entry("b", 1700000500, false) }));
    }

private slots:
    void init()
    {
        // A new home and store for each test function and for each data row.
        m_home = std::make_unique<testsupport::TestHome>();
        m_store = std::make_unique<VEXOPersistenceManager>();
    }
    void cleanup()
    {
        // Reverse order of creation.
        m_store.reset();
        m_home.reset();
    }

    // Notable rows: an empty list still posts, and a delete posts only for the marked "a". A
    // server reply posts only when it names a comic on the shelf.
    void notificationIsPostedExactlyWhenTheCountCanChange_data()
    {
        QTest::addColumn<Operation>("operation");
        // Posts after the one of loading, which every case checks first.
        QTest::addColumn<int>("posts");
        QTest::newRow("loading an empty store") << Operation::LoadEmpty << 0;
        QTest::newRow("loading stored rows") << Operation::LoadRows << 0;
        QTest::newRow("adding an entry") << Operation::AddOne << 1;
        QTest::newRow("adding an empty list") << Operation::AddNone << 1;
        QTest::newRow("updating an entry") << Operation::UpdateOnShelf << 1;
        QTest::newRow("updating a comic not on the shelf") << Operation::UpdateNotOnShelf << 1;
        QTest::newRow("deleting an entry without the mark") << Operation::DeleteUnmarked << 0;
        QTest::newRow("deleting an entry with the mark") << Operation::DeleteMarked << 1;
        QTest::newRow("deleting a comic not on the shelf") << Operation::DeleteNotOnShelf << 0;
        QTest::newRow("recounting") << Operation::CalculateLatestCount << 1;
        QTest::newRow("a reply naming a shelf comic") << Operation::ServerReplyForShelfComic << 1;
        QTest::newRow("a reply naming only other comics") << Operation::ServerReplyForOtherComic << 0;
        QTest::newRow("a reply without items") << Operation::ServerReplyEmpty << 0;
    }
    void notificationIsPostedExactlyWhenTheCountCanChange()
    {
        QFETCH(Operation, operation);
        QFETCH(int, posts);

        // Only the empty-load row starts without the two comics.
        if (operation != Operation::LoadEmpty)
            storeTwoComics();

        // The log exists before the manager, so the post made while loading is counted.
        NotificationLog log;
        VEXOBookShelfManager manager(*m_store);
        const int afterLoad = log.count();
        // Loading always posts once, rows or not.
        QCOMPARE(afterLoad, 1);

        switch (operation) {
        case Operation::LoadEmpty:
        case Operation::LoadRows:
            break;
        case Operation::AddOne:
            QVERIFY(manager.addBookshelf(entry("c", 1700000900)));
            break;
        case Operation::AddNone:
            QVERIFY(manager.addBookshelfList({}));
            break;
        case Operation::UpdateOnShelf: {
            // "b" is present because of storeTwoComics, so the optional is engaged.
            VEXOBookShelf b = *manager.getBookshelfWithComicId("b");
            b.setIsHasUpdate(true);
            QVERIFY(manager.updateBookshelf(b));
            break;
        }
        case Operation::UpdateNotOnShelf:
            // The return value is left unchecked; this row counts posts only.
            manager.updateBookshelf(entry("zz", 1));
            break;
        case Operation::DeleteUnmarked:
            // The update time passed differs from the stored one. Only the shelf entry with the
            // same id has to be found.
            QVERIFY(manager.deleteBookshelf(entry("b", 0)));
            break;
        case Operation::DeleteMarked:
            QVERIFY(manager.deleteBookshelf(entry("a", 0)));
            break;
        case Operation::DeleteNotOnShelf:
            // Deleting a comic that has no entry returns false.
            QVERIFY(!manager.deleteBookshelf(entry("zz", 0)));
            break;
        case Operation::CalculateLatestCount:
            manager.calculateLatestCount();
            break;
        case Operation::ServerReplyForShelfComic:
            manager.updateBookshelfToDBFromServer(jsonArray(R"([{"comic_id": "b", "name": "B"}])"));
            break;
        case Operation::ServerReplyForOtherComic:
            // One item names a comic not on the shelf. The other has a numeric comic_id, so no
            // item names a shelf comic.
            manager.updateBookshelfToDBFromServer(jsonArray(R"([{"comic_id": "zz", "name": "Z"}, {"comic_id": 7}])"));
            break;
        case Operation::ServerReplyEmpty:
            manager.updateBookshelfToDBFromServer({});
            break;
        }

        // Counts only posts beyond the load post. Each post must name this manager as its object
        // and carry no user info.
        QCOMPARE(log.count() - afterLoad, posts);
        for (QObject* object : log.objects)
            QCOMPARE(object, &manager);
        QVERIFY(!log.userInfoSeen);
    }

    void listFollowsTheRowsNewestFirstThenAdditionsInOrder()
    {
        storeTwoComics();
        VEXOBookShelfManager manager(*m_store);
        // Loading sorts by update time, newest first: "b" (1700000500) comes before "a"
        // (1700000000).
        QCOMPARE(idsOf(manager.getAllBookshelf()), QStringList({ "b", "a" }));
        compareEntries(manager.getAllBookshelf().at(1), entry("a", 1700000000, true));

        // Later additions go to the end, however old; repeats are kept.
        QVERIFY(manager.addBookshelfList({ entry("old", 1000), entry("b", 1800000000) }));
        // Both are appended in argument order, so a second "b" sits at the end.
        QCOMPARE(idsOf(manager.getAllBookshelf()), QStringList({ "b", "a", "old", "b" }));
        // A lookup returns the first match in list order: the loaded "b", not the added one at
        // 1800000000.
        QCOMPARE(manager.getBookshelfWithComicId("b")->updateTime(), at(1700000500));
        QVERIFY(!manager.getBookshelfWithComicId("none").has_value());

        // A new manager over the same store loads every row, newest first.
        VEXOBookShelfManager reloaded(*m_store);
        // Sorted by update time: b (1800000000), b (1700000500), a (1700000000), old (1000).
        QCOMPARE(idsOf(reloaded.getAllBookshelf()), QStringList({ "b", "b", "a", "old" }));
    }

    void updateCopiesEveryFieldIntoTheListAndTheRow()
    {
        storeTwoComics();
        VEXOBookShelfManager manager(*m_store);
        VEXOBookShelf changed = entry("a", 1750000000, false);
        changed.setComicName("改名");
        changed.setNameFirstletter("G");
        changed.setLatestReadChapterId("a-c8");
        changed.setLatestReadChapterName("第八话");
        changed.setAdddateTime(at(1650000000));
        changed.setIsNotRead(false);
        // The entry without a stored comic is skipped, and the call still returns true.
        QVERIFY(manager.updateBookshelfList({ changed, entry("missing", 5) }));

        compareEntries(*manager.getBookshelfWithComicId("a"), changed);
        // Updating never appends, so "missing" adds no entry.
        QCOMPARE(manager.getAllBookshelf().size(), 2);
        VEXOBookShelfManager reloaded(*m_store);
        compareEntries(*reloaded.getBookshelfWithComicId("a"), changed);
        QVERIFY(!reloaded.getBookshelfWithComicId("missing").has_value());
    }

    void deleteRemovesTheFirstEntryAndItsRow()
    {
        storeTwoComics();
        VEXOBookShelfManager manager(*m_store);
        // Matches by id, though entry("a", 0) differs from the stored "a" in its update time.
        QVERIFY(manager.deleteBookshelf(entry("a", 0)));
        QCOMPARE(idsOf(manager.getAllBookshelf()), QStringList({ "b" }));
        VEXOBookShelfManager reloaded(*m_store);
        QCOMPARE(idsOf(reloaded.getAllBookshelf()), QStringList({ "b" }));
    }

    void serverReplyMarksTheNamedShelfComics()
    {
        storeTwoComics();
        VEXOBookShelfManager manager(*m_store);
        // Built in code: a multi-line raw string trips up moc.
        QJsonArray reply;
        reply.append(QJsonObject { { "comic_id", "b" }, { "name", "新名字" },
            { "cover", "http://127.0.0.1:8765/new.png" }, { "last_update_time", 1760000000 },
            { "last_update_chapter_id", "b-c10" }, { "last_update_chapter_name", "第十话" } });
        reply.append(QJsonObject { { "comic_id", "gone" }, { "name", "not on the shelf" } });
        // Name is null and cover is a number. Both chapter fields are missing, and the time is
        // decimal text rather than a number.
        reply.append(QJsonObject { { "comic_id", "a" }, { "name", QJsonValue::Null }, { "cover", 12 },
            { "last_update_time", "1760000100" } });
        // An element that is not an object is passed over; the other items are still applied.
        reply.append("not an object");
        manager.updateBookshelfToDBFromServer(reply);

        const VEXOBookShelf b = *manager.getBookshelfWithComicId("b");
        QCOMPARE(b.comicName(), QString("新名字"));
        QCOMPARE(b.coverUrl(), QString("http://127.0.0.1:8765/new.png"));
        QCOMPARE(b.updateTime(), at(1760000000));
        QCOMPARE(b.latestUpdateChapterId(), QString("b-c10"));
        QCOMPARE(b.latestUpdateChapterName(), QString("第十话"));
        QVERIFY(b.isHasUpdate());
        // Fields the reply does not carry stay.
        QCOMPARE(b.latestReadChapterId(), QString("b-c3"));
        QCOMPARE(b.adddateTime(), at(1600000000));

        // Null, numbers and missing texts read as empty; a numeric text time.
        const VEXOBookShelf a = *manager.getBookshelfWithComicId("a");
        QCOMPARE(a.comicName(), QString(""));
        QCOMPARE(a.coverUrl(), QString(""));
        QCOMPARE(a.latestUpdateChapterId(), QString(""));
        // The digit text "1760000100" is read as seconds since the epoch.
        QCOMPARE(a.updateTime(), at(1760000100));
        // Every shelf comic named by the reply gets the update mark, even when its fields read as
        // empty.
        QVERIFY(a.isHasUpdate());

        QCOMPARE(manager.getAllBookshelf().size(), 2);
        VEXOBookShelfManager reloaded(*m_store);
        compareEntries(*reloaded.getBookshelfWithComicId("b"), b);
        compareEntries(*reloaded.getBookshelfWithComicId("a"), a);
        // A reply item for a comic not on the shelf creates no row.
        QVERIFY(!reloaded.getBookshelfWithComicId("gone").has_value());
    }

    void snapshotListsIdsAndWholeSecondsInListOrder()
    {
        VEXOBookShelfManager manager(*m_store);
        // A "|" inside an id is kept as is in the snapshot.
        VEXOBookShelf withMillis = entry("x|1", 0);
        withMillis.setUpdateTime(QDateTime::fromMSecsSinceEpoch(1700000000999));
        VEXOBookShelf withoutTime = entry("y", 0);
        withoutTime.setUpdateTime(QDateTime());
        manager.addBookshelfList({ withMillis, withoutTime, entry("z", 42) });

        const VEXOBookShelfManager::UpdateCheckSnapshot snapshot = manager.updateCheckSnapshot();
        QCOMPARE(snapshot.comicIds, QStringList({ "x|1", "y", "z" }));
        // 1700000000999 ms truncates to "1700000000". An invalid time gives "0", and 42 stays
        // "42". Order follows the list, not the times.
        QCOMPARE(snapshot.updateTimes, QStringList({ "1700000000", "0", "42" }));
    }

    void checkIsDueOnlyStrictlyAfterADay_data()
    {
        QTest::addColumn<QDateTime>("lastCheck");
        QTest::addColumn<bool>("due");
        // The boundary is strict: 86400 seconds back is not due, 86401 is. An invalid last check
        // is always due, and a future one is not.
        const qint64 now = 1700000000;
        QTest::newRow("never checked") << QDateTime() << true;
        QTest::newRow("just now") << at(now) << false;
        QTest::newRow("a second short of a day") << at(now - 86399) << false;
        QTest::newRow("exactly a day") << at(now - 86400) << false;
        QTest::newRow("a day and a second") << at(now - 86401) << true;
        QTest::newRow("a week") << at(now - 7 * 86400) << true;
        QTest::newRow("in the future") << at(now + 90000) << false;
    }
    void checkIsDueOnlyStrictlyAfterADay()
    {
        QFETCH(QDateTime, lastCheck);
        QFETCH(bool, due);
        // The current time is passed in, so the table does not depend on the clock.
        QCOMPARE(VEXOBookShelfManager::isUpdateCheckDue(lastCheck, at(1700000000)), due);
    }
};

QTEST_GUILESS_MAIN(TestBookShelfManager)
#include "tst_bookshelfmanager.moc"
