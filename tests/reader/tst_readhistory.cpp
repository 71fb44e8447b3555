// What leaving the reader keeps: the read history upserted, the recent reads
// capped at 30 with the oldest out, and the shelf entry's latest-read
// chapter moving forward only.

#include "model/ReadHistory.h"
#include "model/RecentReadInfo.h"
#include "reader/VEXOReadHistorySaver.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include <QTest>

#include <memory>

namespace {

// Tests the read-history saver against a fresh store for each test. init creates a new TestHome
// and persistence manager, and cleanup drops the store before the home. The helpers build comic,
// chapter and page DTOs whose names and indexes follow their position, so chapter ids "12", "13",
// "14" get indexes 0 to 2. Each test calls saveReadHistoryInfo or updatedShelfEntry, then checks
// the history row, the recent reads or the returned shelf entry.
VEXOComicInfoDTO comic(const QString& id, const QStringList& chapterIds = {})
{
    VEXOComicInfoDTO c;
    c.setComicId(id);
    c.setName(QStringLiteral("漫画 ") + id);
    QList<VEXOChapterInfoDTO> chapters;
    for (int i = 0; i < chapterIds.size(); ++i) {
        VEXOChapterInfoDTO chapter;
        chapter.setChapterId(chapterIds[i]);
        chapter.setName(QStringLiteral("第%1话").arg(i + 1));
        chapter.setIndex(i);
        chapters << chapter;
    }
    c.setChapterList(chapters);
    return c;
}

// Index 1 gives the name "第2话", matching how the chapters built by comic() are named.
VEXOChapterInfoDTO chapter(const QString& id, int index = 0)
{
    VEXOChapterInfoDTO c;
    c.setChapterId(id);
    c.setName(QStringLiteral("第%1话").arg(index + 1));
    c.setIndex(index);
    return c;
}

VEXOPageInfoDTO page(const QString& id, int index = 0)
{
    VEXOPageInfoDTO p;
    p.setPageId(id);
    p.setIndex(index);
    return p;
}

} // namespace

class TestReadHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    // Declared after m_home, so default destruction would also drop the store before the home, the
    // same order cleanup uses.
    std::unique_ptr<VEXOPersistenceManager> m_store;

    // Dereferences m_store, so it is only valid between init and cleanup.
    VEXODatabaseManager& db() { return m_store->databaseManager(); }

private slots:
    void init()
    {
        // Drops any store left from before so that no store outlives the home it was made under.
        m_store.reset();
        m_home = std::make_unique<testsupport::TestHome>();
        m_store = std::make_unique<VEXOPersistenceManager>();
    }
    void cleanup()
    {
        m_store.reset();
        m_home.reset();
    }

    void readHistoryIsUpserted()
    {
        VEXOReadHistorySaver::saveReadHistoryInfo(db(), comic(QStringLiteral("5")), chapter(QStringLiteral("50")),
            page(QStringLiteral("500")));
        // A second save for the same comic "5" must replace the first, leaving one history row and
        // one recent read, both at page "512".
        VEXOReadHistorySaver::saveReadHistoryInfo(db(), comic(QStringLiteral("5")),
            chapter(QStringLiteral("51"), 1), page(QStringLiteral("512"), 2));
        ReadHistory* row = db().getReadHistoryWithComic(QStringLiteral("5"));
        QVERIFY(row);
        QCOMPARE(row->chapterId(), QStringLiteral("51"));
        QCOMPARE(row->pageId(), QStringLiteral("512"));
        QCOMPARE(db().getRecentReadInfo().size(), 1);
        QCOMPARE(db().getRecentReadInfo().first()->pageId(), QStringLiteral("512"));
    }

    void recentReadsKeepThirty_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("expected");
        QTest::newRow("29 stored, a new comic") << 29 << false << 30;
        QTest::newRow("30 stored, a new comic pushes the oldest out") << 30 << false << 30;
        QTest::newRow("30 stored, a comic among them") << 30 << true << 30;
    }
    void recentReadsKeepThirty()
    {
        QFETCH(int, stored);
        QFETCH(bool, known);
        QFETCH(int, expected);
        // Stored reads sit a day back and a minute apart, so comic 100 is the oldest and 100 +
        // stored - 1 the newest.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < stored; ++i) {
            RecentReadInfo* row = db().addRecentReadInfoWithComic(comic(QString::number(100 + i)),
                chapter(QStringLiteral("c")), page(QStringLiteral("p")));
            QVERIFY(row);
            // Comic 100 is the oldest read.
            row->setReadTime(base.addSecs(i * 60));
        }
        QVERIFY(db().save());
        // "110" is among the stored comics in both rows that set known, while "999" never is.
        const QString reading = known ? QStringLiteral("110") : QStringLiteral("999");
        VEXOReadHistorySaver::saveReadHistoryInfo(db(), comic(reading), chapter(QStringLiteral("9")),
            page(QStringLiteral("99")));
        const QList<RecentReadInfo*> rows = db().getRecentReadInfo();
        QCOMPARE(rows.size(), expected);
        QCOMPARE(rows.first()->comicId(), reading);
        QStringList ids;
        for (RecentReadInfo* row : rows)
            ids << row->comicId();
        // With 30 stored, a new comic would make 31, so the oldest, comic 100, goes. A known comic
        // only moves to the front, and with 29 stored the new one fills the 30th place, so comic
        // 100 stays.
        QCOMPARE(ids.contains(QStringLiteral("100")), known || stored < 30);
        QCOMPARE(ids.count(reading), 1);
    }

    void shelfLatestReadMovesForwardOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("marksCleared");
        QTest::newRow("a later chapter") << "12" << "13" << "13" << false;
        QTest::newRow("an earlier chapter") << "13" << "12" << "13" << false;
        // "14" is the last chapter of the record's list, so reading it also clears the not-read
        // and update marks.
        QTest::newRow("the last chapter clears the marks") << "12" << "14" << "14" << true;
        // A non-numeric id cannot be compared with the stored "12", so the entry keeps its
        // chapter.
        QTest::newRow("a text id never moves it") << "12" << "abc" << "12" << false;
    }
    void shelfLatestReadMovesForwardOnly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        QFETCH(bool, marksCleared);
        VEXOBookShelf entry;
        entry.setComicId(QStringLiteral("1"));
        entry.setLatestReadChapterId(stored);
        entry.setIsNotRead(true);
        entry.setIsHasUpdate(true);
        // The record gives the saver the chapter list that decides which chapter is last.
        const std::optional<VEXOComicInfoDTO> record
            = comic(QStringLiteral("1"), { QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14") });
        const VEXOBookShelf after
            = VEXOReadHistorySaver::updatedShelfEntry(entry, read, QStringLiteral("名"), record);
        QCOMPARE(after.latestReadChapterId(), expected);
        QCOMPARE(after.isNotRead(), !marksCleared);
        QCOMPARE(after.isHasUpdate(), !marksCleared);
    }
};

QTEST_MAIN(TestReadHistory)
#include "tst_readhistory.moc"
