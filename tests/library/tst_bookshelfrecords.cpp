// The shelf list's orders and the shelf request's records and answers,
// apart from the widgets.

#include "library/VEXOBookshelfOrder.h"
#include "store/VEXOBookshelfSyncRecords.h"
#include "library/VEXOBoolshelf.h"
#include "library/VEXOMyBookshelfCell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// A row from a short code: "id:flags:time:letter", flags u (update mark),
// n (unread); time in seconds, "-" for none.
VEXOBookShelfDTO row(const QString& code)
{
    // The code splits on colons and reads each part with value(), so a short code such as
    // "none:-:0" gives empty parts instead of running past the list.
    const QStringList parts = code.split(QLatin1Char(':'));
    VEXOBookShelfDTO r;
    r.setComicId(parts.value(0));
    // Each flag is found anywhere in the second part, so "un" sets both marks and "-" sets
    // neither.
    r.setIsHasUpdate(parts.value(1).contains(QLatin1Char('u')));
    r.setIsNotRead(parts.value(1).contains(QLatin1Char('n')));
    // A "-" leaves the update time unset; the update order puts such a row last in its group, as
    // in "never:-:-".
    if (parts.value(2) != QLatin1String("-"))
        r.setUpdateTime(QDateTime::fromSecsSinceEpoch(parts.value(2).toLongLong()));
    // Checking the count separates a missing letter ("none:-:0", nothing set) from an empty one
    // ("empty:-:0:", set to an empty text); both land in the "#" section.
    if (parts.size() > 3)
        r.setNameFirstLetter(parts.value(3));
    return r;
}

// The shelf order of the codes is kept, which the rows on equal times and on the "#" section
// compare against.
QList<VEXOBookShelfDTO> rows(const QStringList& codes)
{
    QList<VEXOBookShelfDTO> list;
    for (const QString& code : codes)
        list.append(row(code));
    return list;
}

// The ids come out in list order, so QTEST checks the order as well as the members.
QStringList ids(const QList<VEXOBookShelfDTO>& list)
{
    QStringList out;
    for (const VEXOBookShelfDTO& r : list)
        out.append(r.comicId());
    return out;
}

// An add time of 0 is left unset; such an entry is written with 0 seconds, as "7|add|0||" shows.
VEXOBookShelf entry(const QString& id, qint64 added = 0)
{
    VEXOBookShelf e;
    e.setComicId(id);
    if (added)
        e.setAdddateTime(QDateTime::fromSecsSinceEpoch(added));
    return e;
}

// Each reply text here is a JSON object, so object() gives its fields.
QJsonObject reply(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestBookshelfRecords : public QObject {
    Q_OBJECT
private slots:
    // The expected order is three groups (any update mark, then unread only, then the rest), each
    // with the latest update time first. In "each group latest update first", r2 at 50 still
    // follows n1 at 1, because the group counts before the time.
    void orderByUpdate_data()
    {
        QTest::addColumn<QStringList>("shelf");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("updated, then unread, then the rest")
            << QStringList { "rest:-:300", "unread:n:100", "updated:u:50" }
            << QStringList { "updated", "unread", "rest" };
        QTest::newRow("both marks count as updated")
            << QStringList { "unread:n:900", "both:un:10" } << QStringList { "both", "unread" };
        QTest::newRow("each group latest update first")
            << QStringList { "u1:u:10", "r1:-:5", "u2:u:30", "r2:-:50", "n1:n:1", "n2:n:2" }
            << QStringList { "u2", "u1", "n2", "n1", "r2", "r1" };
        QTest::newRow("no update time goes last in its group")
            << QStringList { "never:-:-", "old:-:1" } << QStringList { "old", "never" };
        QTest::newRow("equal times keep the shelf's order")
            << QStringList { "a:-:7", "b:-:7", "c:-:7" } << QStringList { "a", "b", "c" };
        QTest::newRow("empty shelf") << QStringList {} << QStringList {};
    }
    void orderByUpdate()
    {
        QFETCH(QStringList, shelf);
        QTEST(ids(VEXOBookshelfOrder::byUpdate(rows(shelf))), "expected");
    }

    // Each section is written as its letter, "=", then its ids joined by commas.
    void orderByFirstLetter_data()
    {
        QTest::addColumn<QStringList>("shelf");
        QTest::addColumn<QStringList>("sections"); // "letter=id,id"

        QTest::newRow("letters in order, empty letters have no section")
            << QStringList { "z1:-:0:Z", "a1:-:0:A", "m1:-:0:M", "a2:-:0:A" }
            << QStringList { "A=a1,a2", "M=m1", "Z=z1" };
        // Everything but a single upper-case A to Z goes into the one "#" section after Z; here
        // the expected order in "#" runs opposite to the shelf's order.
        QTest::newRow("CJK, digits, lower case, # and empty go to # after Z")
            << QStringList { "cjk:-:0:漫", "digit:-:0:3", "lower:-:0:b", "hash:-:0:#", "empty:-:0:", "b:-:0:B" }
            << QStringList { "B=b", "#=empty,hash,digit,lower,cjk" };
        QTest::newRow("a longer first letter is not a letter")
            << QStringList { "long:-:0:AB", "a:-:0:A" } << QStringList { "A=a", "#=long" };
        QTest::newRow("missing first letter")
            << QStringList { "none:-:0" } << QStringList { "#=none" };
        QTest::newRow("empty shelf") << QStringList {} << QStringList {};
    }
    void orderByFirstLetter()
    {
        QFETCH(QStringList, shelf);
        QStringList sections;
        for (const VEXOBookshelfOrder::Section& s : VEXOBookshelfOrder::byFirstLetter(rows(shelf)))
            sections.append(s.letter + QLatin1Char('=') + ids(s.rows).join(QLatin1Char(',')));
        QTEST(sections, "sections");
    }

    // The room shown is the capacity less the count, held at zero: 37 of 500 leaves 463, and 503
    // shows 0 instead of -3.
    void headerNeverShowsANegativeRoom_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << QStringLiteral("已收藏0本,还可以收藏500本");
        QTest::newRow("some") << 37 << QStringLiteral("已收藏37本,还可以收藏463本");
        QTest::newRow("full") << 500 << QStringLiteral("已收藏500本,还可以收藏0本");
        QTest::newRow("over capacity") << 503 << QStringLiteral("已收藏503本,还可以收藏0本");
    }
    void headerNeverShowsANegativeRoom()
    {
        QFETCH(int, count);
        QTEST(VEXOBoolshelf::headerText(count, 500), "text");
    }

    // An add record is "id|add|seconds||" for each entry, joined with nothing in between; no
    // entries give a null text.
    void recordTexts()
    {
        QCOMPARE(VEXOBookshelfSyncRecords::addRecords({ entry("12", 100), entry("34", 200) }),
            QStringLiteral("12|add|100||34|add|200||"));
        QCOMPARE(VEXOBookshelfSyncRecords::addRecords({}), QString());
        QCOMPARE(VEXOBookshelfSyncRecords::addRecords({ entry("7") }), QStringLiteral("7|add|0||"));
        VEXOBookShelf fraction = entry("9");
        // 1999 ms is written as 1 second, so the time is cut to whole seconds and not rounded.
        fraction.setAdddateTime(QDateTime::fromMSecsSinceEpoch(1999));
        QCOMPARE(VEXOBookshelfSyncRecords::deleteRecord(fraction), QStringLiteral("9|delete|1||"));
        QCOMPARE(VEXOBookshelfSyncRecords::deleteRecord(std::nullopt), QString());
        // The comic id is the text before the first "|"; a record that starts with "|" has none.
        QCOMPARE(VEXOBookshelfSyncRecords::comicIdOf(QStringLiteral("9|delete|1||")), QStringLiteral("9"));
        QCOMPARE(VEXOBookshelfSyncRecords::comicIdOf(QStringLiteral("|delete|1||")), QString());
    }

    // Every entry takes the merge time as its add time, whatever the reply says.
    void replyRows()
    {
        const QDateTime mergeTime = QDateTime::fromSecsSinceEpoch(5000);
        const QList<VEXOBookShelf> got = VEXOBookshelfSyncRecords::entriesFromReply(reply("{\"code\":1,\"data\":["
            "{\"comic_id\":\"1\",\"name\":\"甲\",\"cover\":\"http://c/1\",\"first_letter\":\"J\",\"last_update_time\":\"120\","
            "\"last_update_chapter_id\":\"11\",\"last_update_chapter_name\":\"第2话\",\"last_read_chapter_id\":1024,"
            "\"last_read_chapter_name\":\"第1话\",\"sort\":1},"
            "{\"comic_id\":2,\"sort\":\"2\",\"last_read_chapter_id\":\"77\"},"
            "{\"comic_id\":\"3\",\"sort\":0,\"last_read_chapter_id\":null},"
            "{\"comic_id\":\"4\"}"
            "]}"), mergeTime);
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0].comicId(), QStringLiteral("1"));
        QCOMPARE(got[0].comicName(), QStringLiteral("甲"));
        QCOMPARE(got[0].nameFirstletter(), QStringLiteral("J"));
        QCOMPARE(got[0].updateTime().toSecsSinceEpoch(), 120);
        QCOMPARE(got[0].adddateTime(), mergeTime);
        QCOMPARE(got[0].latestUpdateChapterId(), QStringLiteral("11"));
        QCOMPARE(got[0].latestReadChapterId(), QStringLiteral("1024")); // a number becomes its text
        QCOMPARE(got[0].latestReadChapterName(), QStringLiteral("第1话"));
        // The "sort" field picks the marks: 1 marks the comic unread, 2 marks an update even when
        // it is sent as text, and 0 or a missing field marks neither.
        QVERIFY(got[0].isNotRead() && !got[0].isHasUpdate());
        QCOMPARE(got[1].comicId(), QString()); // a number where a text belongs
        QVERIFY(!got[1].isNotRead() && got[1].isHasUpdate());
        QCOMPARE(got[1].latestReadChapterId(), QStringLiteral("77"));
        QVERIFY(!got[2].isNotRead() && !got[2].isHasUpdate());
        // A null read chapter id reads as an empty text.
        QCOMPARE(got[2].latestReadChapterId(), QString());
        QVERIFY(!got[3].isNotRead() && !got[3].isHasUpdate());
        // A missing last_update_time gives a time of 0 seconds.
        QCOMPARE(got[3].updateTime().toSecsSinceEpoch(), 0);

        // When "data" is an object and not an array, no entries are read.
        QVERIFY(VEXOBookshelfSyncRecords::entriesFromReply(reply("{\"code\":1,\"data\":{}}"), mergeTime).isEmpty());
        // A code of 1 counts as success even when it is sent as text; -1 and no reply do not.
        QVERIFY(VEXOBookshelfSyncRecords::isSuccess(reply("{\"code\":\"1\"}")));
        QVERIFY(!VEXOBookshelfSyncRecords::isSuccess(reply("{\"code\":-1}")));
        QVERIFY(!VEXOBookshelfSyncRecords::isSuccess(std::nullopt));
    }

    // The expected entries are new ids in reply order, each taken once, with empty ids and ids on
    // the shelf skipped, until the shelf is full: with 2 on the shelf and a capacity of 4, 7 and 8
    // fit and 9 does not.
    void mergeChoice_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("shelf");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("added");

        QTest::newRow("new comics in reply order") << QStringList { "5", "3", "9" } << QStringList { "1" } << 500
                                                   << QStringList { "5", "3", "9" };
        QTest::newRow("comics on the shelf are skipped") << QStringList { "1", "2" } << QStringList { "1" } << 500
                                                         << QStringList { "2" };
        QTest::newRow("a comic listed twice is added once") << QStringList { "2", "2", "3", "2" } << QStringList {}
                                                            << 500 << QStringList { "2", "3" };
        QTest::newRow("empty ids are never added") << QStringList { "", "4", "" } << QStringList {} << 500
                                                   << QStringList { "4" };
        QTest::newRow("what does not fit is left out") << QStringList { "7", "8", "9" } << QStringList { "1", "2" }
                                                       << 4 << QStringList { "7", "8" };
        QTest::newRow("a full shelf takes nothing") << QStringList { "7" } << QStringList { "1", "2" } << 2
                                                    << QStringList {};
        QTest::newRow("a shelf over capacity takes nothing") << QStringList { "7" } << QStringList { "1", "2", "3" }
                                                             << 2 << QStringList {};
    }
    void mergeChoice()
    {
        QFETCH(QStringList, reply);
        QFETCH(QStringList, shelf);
        QFETCH(int, capacity);
        QList<VEXOBookShelf> entries;
        for (const QString& id : reply)
            entries.append(entry(id));
        // The shelf goes in as a set of ids for the skip test and as its size for the room, so the
        // room counts every row, even a repeated id.
        const QSet<QString> shelfIds(shelf.begin(), shelf.end());
        QStringList added;
        for (const VEXOBookShelf& e :
            VEXOBookshelfSyncRecords::entriesToAdd(entries, shelfIds, int(shelf.size()), capacity))
            added.append(e.comicId());
        QTEST(added, "added");
    }

    void updateDate()
    {
        // An invalid time shows the no-update text instead of a date.
        QCOMPARE(VEXOMyBookshelfCell::updateDateText(QDateTime()), QStringLiteral("暂无更新"));
        // 23:30 local time stays on its own day.
        const QDateTime late(QDate(2015, 3, 5), QTime(23, 30), Qt::LocalTime);
        QCOMPARE(VEXOMyBookshelfCell::updateDateText(late), QStringLiteral("2015-03-05"));
        // The UTC copy of the same moment still shows the fifth, so the date is read in local time
        // and not in the zone the value carries.
        QCOMPARE(VEXOMyBookshelfCell::updateDateText(late.toUTC()), QStringLiteral("2015-03-05"));
    }
};

// QTEST_MAIN runs the private slots in the order they are declared, each "_data" slot feeding the
// slot of the same name. The moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_MAIN(TestBookshelfRecords)
#include "tst_bookshelfrecords.moc"
