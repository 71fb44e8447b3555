#include "store/VEXODatabaseManager.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// Ids that break stores which paste text into SQL or split lists at commas.
static const QString kQuote = QStringLiteral("a'b");
static const QString kChinese = QStringLiteral("漫画,1");
static const QString kDoubleQuote = QStringLiteral("\"q\"");
static const QString kInjection = QStringLiteral("' OR '1'='1");

namespace {

QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// Minimal comic, chapter and page records with the accessors the store reads.
struct Comic {
    QString comicId() const { return id; }
    QString name() const { return title; }
    QString coverUrl() const { return cover; }
    QString id, title, cover;
};
struct Chapter {
    QString chapterId() const { return id; }
    QString name() const { return title; }
    int index() const { return position; }
    QString id, title;
    int position = 0;
};
struct Page {
    QString pageId() const { return id; }
    int index() const { return position; }
    QString id;
    int position = 0;
};

// The add time is ten seconds before the update time; shelfEntry(kQuote, 100) stores 90.
VEXOBookShelf shelfEntry(const QString& id, qint64 updated)
{
    VEXOBookShelf e;
    e.setComicId(id);
    e.setComicName(QStringLiteral("name of ") + id);
    e.setCoverUrl(QStringLiteral("http://img.example/") + id);
    e.setNameFirstletter(QStringLiteral("N"));
    e.setLatestUpdateChapterId(QStringLiteral("u1"));
    e.setLatestUpdateChapterName(QStringLiteral("第1话"));
    e.setLatestReadChapterId(QStringLiteral("r1"));
    e.setLatestReadChapterName(QStringLiteral("序章"));
    e.setUpdateTime(at(updated));
    e.setAdddateTime(at(updated - 10));
    e.setIsNotRead(true);
    e.setIsHasUpdate(false);
    return e;
}

// Counts derive from the index: index 0 gives 10 images of size 1000, and index 1 gives 11 and
// 1001.
VEXODownloadChapterInfoDTO chapterRecord(const QString& comicId, const QString& chapterId, int index)
{
    VEXODownloadChapterInfoDTO c;
    c.setComicId(comicId);
    c.setChapterId(chapterId);
    c.setChapterName(QStringLiteral("chapter ") + chapterId);
    c.setChapterIndex(index);
    c.setImageCount(10 + index);
    c.setImageSize(1000 + index);
    return c;
}

// One column per entity whose text names its row and lies only in the
// table's own pages (no index holds it).
const QList<QPair<QString, QString>> kMarkerColumns {
    { "Bookshelf", "coverUrl" },
    { "Bookmark", "comicCover" },
    { "RecentReadInfo", "coverUrl" },
    { "ReadHistory", "pageId" },
    { "DownloadComic", "coverUrl" },
    { "DownloadChapter", "chapterName" },
};

// The marker texts of every row of the store at `path`, per entity.
QMap<QString, QSet<QString>> markersIn(const QString& path)
{
    QMap<QString, QSet<QString>> markers;
    // A connection name of its own keeps this raw reader apart from any manager's connection.
    // QSqlDatabase::removeDatabase is called only after the handle has left its scope.
    const QString name = QStringLiteral("raw-markers");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
        raw.setDatabaseName(path);
        // If the file will not open, the map stays empty and no entity is named.
        if (raw.open()) {
            QSqlQuery q(raw);
            for (const auto& [table, column] : kMarkerColumns) {
                markers[table]; // every entity named, even without rows
                // A failed query, such as one on a missing table, leaves that entity with an empty
                // set.
                if (q.exec(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(column, table))) {
                    while (q.next())
                        markers[table].insert(q.value(0).toString());
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return markers;
}

// Looks up the attribute's index in the row's entity and returns that value as text.
QString label(platform::ManagedObject* row, const QString& attribute)
{
    return row->primitiveValue(row->entity().indexOfAttribute(attribute)).toString();
}

} // namespace

class TestDatabaseManager : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<VEXODatabaseManager> m_db;

    // Every manager and raw connection in these tests opens this same file, except in the
    // damaged-store test.
    QString path() const { return m_home->filePath(QStringLiteral("inkfox.sqlite")); }

    // Rows of every entity, inserted in an order that differs from their
    // time order so that sorting shows.
    void fillFixture()
    {
        // All rows stay pending in the context until the save at the end.
        platform::ManagedObjectContext* ctx = m_db->managedObjectContext();
        auto readHistory = [&](const QString& comic, const QString& page) {
            auto* r = ctx->insertNewObject<ReadHistory>();
            r->setComicId(comic);
            r->setPageId(page);
        };
        readHistory(kQuote, "rh1");
        readHistory(kChinese, "rh2");
        readHistory(kQuote, "rh3");
        // One id holding both kQuote and kChinese joined by a comma. It must match neither of them
        // alone.
        readHistory(kQuote + "," + kChinese, "rh4");

        auto shelf = [&](const QString& comic, qint64 t, const QString& name) {
            auto* r = ctx->insertNewObject<Bookshelf>();
            r->setComicId(comic);
            r->setUpdateTime(at(t));
            r->setComicName(name);
        };
        // Times 100, 300, 200, 50 in insertion order; newest first they read bs2, bs3, bs1, bs4.
        shelf(kQuote, 100, "bs1");
        shelf(kChinese, 300, "bs2");
        shelf(kDoubleQuote, 200, "bs3");
        shelf(kInjection, 50, "bs4");

        auto mark = [&](const QString& comic, qint64 t, const QString& page) {
            auto* r = ctx->insertNewObject<Bookmark>();
            r->setComicId(comic);
            r->setAddBookmarkTime(at(t));
            r->setPageId(page);
        };
        mark(kQuote, 10, "bm1");
        mark(kChinese, 30, "bm2");
        mark(kQuote, 20, "bm3");

        auto read = [&](const QString& comic, qint64 t, const QString& page) {
            auto* r = ctx->insertNewObject<RecentReadInfo>();
            r->setComicId(comic);
            r->setReadTime(at(t));
            r->setPageId(page);
        };
        read(kQuote, 5, "rr1");
        read(kChinese, 15, "rr2");
        read(kDoubleQuote, 10, "rr3");

        auto comic = [&](const QString& id, qint64 t, const QString& name) {
            auto* r = ctx->insertNewObject<DownloadComic>();
            r->setComicId(id);
            r->setCreateComicDate(at(t));
            r->setComicName(name);
        };
        comic(kQuote, 300, "dc1");
        comic(kChinese, 100, "dc2");
        comic(kDoubleQuote, 200, "dc3");

        auto chapter = [&](const QString& comicId, const QString& chapterId, const QString& name) {
            auto* r = ctx->insertNewObject<DownloadChapter>();
            r->setComicId(comicId);
            r->setChapterId(chapterId);
            r->setChapterName(name);
        };
        chapter(kQuote, "c'1", "ch1");
        chapter(kChinese, "章,2", "ch2");
        chapter(kQuote, "\"3\"", "ch3");
        // The chapter id is ch1's and ch2's ids joined by a comma, so a list split at commas would
        // confuse it with them.
        chapter("x", "c'1,章,2", "ch4");

        // One save writes every fixture row to the file.
        QVERIFY(m_db->save());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_db = std::make_unique<VEXODatabaseManager>(path());
    }
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // Variables use "ID" for one id and "ID_LIST" for a list. An empty sortKey means no sort
    // descriptor, so the template's own order applies.
    void templatesReturnTheirRowsInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("variables");
        QTest::addColumn<QString>("sortKey");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("labelAttribute");
        QTest::addColumn<QStringList>("expected");

        const QString id = QStringLiteral("ID"), list = QStringLiteral("ID_LIST");
        QTest::newRow("GetReadHistoryByComicId") << "GetReadHistoryByComicId" << QVariantMap { { id, kQuote } }
                                                 << "" << true << "pageId" << QStringList { "rh1", "rh3" };
        // updateTime descending: 300, 200, 100, 50.
        QTest::newRow("GetAllBookshelf") << "GetAllBookshelf" << QVariantMap() << "updateTime" << false << "comicName"
                                         << QStringList { "bs2", "bs3", "bs1", "bs4" };
        // The list order does not decide the result: with no sort, rows come in insertion order.
        QTest::newRow("GetBookshelfByComicId") << "GetBookshelfByComicId"
                                               << QVariantMap { { list, QStringList { kChinese, kQuote } } } << ""
                                               << true << "comicName" << QStringList { "bs1", "bs2" };
        // The quote-laden text is matched as a literal id and finds only bs4.
        QTest::newRow("GetBookshelfByComicId injection text") << "GetBookshelfByComicId"
                                                              << QVariantMap { { list, QStringList { kInjection } } }
                                                              << "" << true << "comicName" << QStringList { "bs4" };
        // An empty list finds nothing.
        QTest::newRow("GetBookshelfByComicId empty list") << "GetBookshelfByComicId"
                                                          << QVariantMap { { list, QStringList() } } << "" << true
                                                          << "comicName" << QStringList();
        // addBookmarkTime descending: 30 (bm2), 20 (bm3), 10 (bm1).
        QTest::newRow("GetBookmark") << "GetBookmark" << QVariantMap() << "addBookmarkTime" << false << "pageId"
                                     << QStringList { "bm2", "bm3", "bm1" };
        QTest::newRow("GetBookmarkByComicId") << "GetBookmarkByComicId" << QVariantMap { { id, kQuote } }
                                              << "addBookmarkTime" << false << "pageId" << QStringList { "bm3", "bm1" };
        // readTime descending: 15 (rr2), 10 (rr3), 5 (rr1).
        QTest::newRow("GetRecentReadInfo") << "GetRecentReadInfo" << QVariantMap() << "readTime" << false << "pageId"
                                           << QStringList { "rr2", "rr3", "rr1" };
        // This template's name starts with a lower-case letter; the last row tries the capitalised
        // spelling.
        QTest::newRow("getRecentReadInfoByComicId") << "getRecentReadInfoByComicId"
                                                    << QVariantMap { { id, kChinese } } << "" << true << "pageId"
                                                    << QStringList { "rr2" };
        QTest::newRow("GetDownloadComicByComicId") << "GetDownloadComicByComicId"
                                                   << QVariantMap { { id, kDoubleQuote } } << "" << true
                                                   << "comicName" << QStringList { "dc3" };
        // createComicDate ascending: 100 (dc2), 200 (dc3), 300 (dc1).
        QTest::newRow("GetAllDownloadComic") << "GetAllDownloadComic" << QVariantMap() << "createComicDate" << true
                                             << "comicName" << QStringList { "dc2", "dc3", "dc1" };
        // Two separate ids find ch1 and ch2, not ch4 whose id joins them.
        QTest::newRow("GetDownloadChapterByChapterId") << "GetDownloadChapterByChapterId"
                                                       << QVariantMap { { list, QStringList { "章,2", "c'1" } } } << ""
                                                       << true << "chapterName" << QStringList { "ch1", "ch2" };
        // The joined text is one id and finds only ch4.
        QTest::newRow("GetDownloadChapterByChapterId joined ids") << "GetDownloadChapterByChapterId"
                                                                  << QVariantMap { { list, QStringList { "c'1,章,2" } } }
                                                                  << "" << true << "chapterName"
                                                                  << QStringList { "ch4" };
        QTest::newRow("GetAllDownloadChapter") << "GetAllDownloadChapter" << QVariantMap() << "" << true
                                               << "chapterName" << QStringList { "ch1", "ch2", "ch3", "ch4" };
        // kQuote's chapters are ch1 and ch3; ch4 belongs to "x".
        QTest::newRow("GetDownloadChapterByComicId") << "GetDownloadChapterByComicId"
                                                     << QVariantMap { { id, kQuote } } << "" << true << "chapterName"
                                                     << QStringList { "ch1", "ch3" };
        // An unknown name logs a warning and returns no rows.
        QTest::newRow("wrong letter case is another template") << "GetRecentReadInfoByComicId"
                                                               << QVariantMap { { id, kChinese } } << "" << true
                                                               << "pageId" << QStringList();
    }
    void templatesReturnTheirRowsInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, variables);
        QFETCH(QString, sortKey);
        QFETCH(bool, ascending);
        QFETCH(QString, labelAttribute);
        QFETCH(QStringList, expected);
        fillFixture();

        // ignoreMessage also fails the test if the warning never comes, so it asserts the warning
        // for the unknown name only.
        if (name == QLatin1String("GetRecentReadInfoByComicId"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no fetch template named"));
        QList<platform::SortDescriptor> sort;
        if (!sortKey.isEmpty())
            sort.append({ sortKey, ascending });
        // Read through a second manager, so the rows come from the file and
        // not from the context that inserted them.
        VEXODatabaseManager reader(path());
        // Labels in the order the fetch returned the rows.
        QStringList labels;
        for (platform::ManagedObject* row : reader.fetchWithTemplate(name, variables, sort))
            labels << label(row, labelAttribute);
        QCOMPARE(labels, expected);
    }

    // 1200 absent ids, with three stored chapter ids placed at the front, the middle and the end.
    // Every match is found, and results come in stored order (ch1, ch2, ch3), not in list order.
    void longIdListsFindEveryMatch()
    {
        fillFixture();
        QStringList ids;
        for (int i = 0; i < 1200; ++i)
            ids << QStringLiteral("missing-%1").arg(i);
        ids.insert(3, QStringLiteral("章,2"));
        ids.insert(700, QStringLiteral("\"3\""));
        ids.append(QStringLiteral("c'1"));
        const QList<VEXODownloadChapterInfoDTO> found = m_db->getDownloadChapterWithChapterIdList(ids);
        QStringList names;
        for (const auto& c : found)
            names << c.chapterName();
        QCOMPARE(names, QStringList({ "ch1", "ch2", "ch3" }));
    }

    void shelfOperations()
    {
        QVERIFY(m_db->getAllBookshelf().isEmpty());
        // Adding an empty list reports success.
        QVERIFY(m_db->addBookshelfWithBookshelfList({}));

        QVERIFY(m_db->addBookshelfWithBookshelfList({ shelfEntry(kQuote, 100), shelfEntry(kChinese, 200) }));
        // A second manager, so the field checks below show what reached the file.
        VEXODatabaseManager other(path());
        const QList<Bookshelf*> rows = other.getBookshelfWithComicIdList({ kQuote });
        QCOMPARE(rows.size(), 1);
        const Bookshelf* row = rows.first();
        QCOMPARE(row->comicId(), kQuote);
        QCOMPARE(row->comicName(), "name of " + kQuote);
        QCOMPARE(row->coverUrl(), "http://img.example/" + kQuote);
        QCOMPARE(row->nameFirstLetter(), "N");
        QCOMPARE(row->latestUpdateChapterId(), "u1");
        QCOMPARE(row->latestUpdateChapterName(), "第1话");
        QCOMPARE(row->latestReadChapterId(), "r1");
        QCOMPARE(row->latestReadChapterName(), "序章");
        QCOMPARE(row->updateTime(), at(100));
        QCOMPARE(row->adddateTime(), at(90));
        QCOMPARE(row->isNotRead(), true);
        QCOMPARE(row->isHasUpdate(), false);
        // kChinese (time 200) is newer than kQuote (100), so it leads.
        QCOMPARE(other.getAllBookshelf().first()->comicId(), kChinese);

        // One entry of the update has no row: only the stored one changes.
        VEXOBookShelf changed = shelfEntry(kQuote, 500);
        changed.setIsHasUpdate(true);
        changed.setLatestUpdateChapterName("第2话");
        // The entry without a row is skipped. kQuote moves to time 500 and now leads.
        QVERIFY(m_db->updateBookshelfWithBookshelfList({ changed, shelfEntry("absent", 600) }));
        const QList<Bookshelf*> all = other.getAllBookshelf();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first()->comicId(), kQuote);
        QCOMPARE(all.first()->isHasUpdate(), true);
        QCOMPARE(all.first()->latestUpdateChapterName(), "第2话");
        QVERIFY(!other.getBookshelfWithComicId("absent"));

        VEXOBookShelf absent;
        absent.setComicId("absent");
        // At this level, deleting an id without a row returns true and removes nothing.
        QVERIFY(m_db->deleteBookshelf(absent));
        QCOMPARE(other.getAllBookshelf().size(), 2);
        // Matches by comic id; the update time of the passed entry differs from the stored one.
        QVERIFY(m_db->deleteBookshelf(changed));
        QCOMPARE(other.getAllBookshelf().size(), 1);
        QVERIFY(!other.getBookshelfWithComicId(kQuote));
    }

    void rowComparisons()
    {
        QVERIFY(m_db->addBookshelfWithBookshelfList({ shelfEntry("1", 100), shelfEntry("2", 200) }));
        // Newest first, so shelf[0] is "2" (200) and shelf[1] is "1" (100). The letters are set
        // only in memory.
        QList<Bookshelf*> shelf = m_db->getAllBookshelf();
        shelf[1]->setNameFirstLetter("B");
        shelf[0]->setNameFirstLetter("A");
        QCOMPARE(shelf[0]->comicId(), "2");
        // Returns 1 when this row is newer, -1 when older and 0 for itself.
        QCOMPARE(shelf[0]->updateTimeCompare(*shelf[1]), 1);
        QCOMPARE(shelf[1]->updateTimeCompare(*shelf[0]), -1);
        QCOMPARE(shelf[0]->updateTimeCompare(*shelf[0]), 0);
        // "A" against "B" gives -1.
        QCOMPARE(shelf[0]->nameFirstLetterCompare(*shelf[1]), -1);

        Comic comic { "c", "t", "u" };
        // Any types with the accessors of Comic, Chapter and Page are accepted here.
        Bookmark* older = m_db->addBookmarkWithComic(comic, Chapter { "ch", "n", 0 }, Page { "p1", 0 });
        Bookmark* newer = m_db->addBookmarkWithComic(comic, Chapter { "ch", "n", 0 }, Page { "p2", 1 });
        // Fixed times after adding make the comparison independent of the clock.
        older->setAddBookmarkTime(at(10));
        newer->setAddBookmarkTime(at(20));
        QCOMPARE(older->addBookmarkTimeCompare(*newer), -1);
        QCOMPARE(newer->addBookmarkTimeCompare(*older), 1);
    }

    void readingPlaceOperations()
    {
        const Comic comic { kQuote, "漫画名", "http://img.example/c.png" };
        const Chapter chapter { "ch1", "第1话", 3 };
        const Page page { "p9", 8 };
        QVERIFY(!m_db->getReadHistoryWithComic(kQuote));
        QVERIFY(m_db->addReadHistoryWithComic(comic, chapter, page));
        ReadHistory* history = m_db->getReadHistoryWithComic(kQuote);
        QVERIFY(history);
        QCOMPARE(history->chapterId(), "ch1");
        QCOMPARE(history->pageId(), "p9");
        // Changes the existing row's chapter and page; a new manager reads them from the file.
        QVERIFY(m_db->updateReadHistory(history, Chapter { "ch2", "第2话", 4 }, Page { "p1", 0 }));
        {
            VEXODatabaseManager other(path());
            QCOMPARE(other.getReadHistoryWithComic(kQuote)->chapterId(), "ch2");
            QCOMPARE(other.getReadHistoryWithComic(kQuote)->pageId(), "p1");
        }

        // Lower bound for the times the adds stamp.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        Bookmark* mark = m_db->addBookmarkWithComic(comic, chapter, page);
        // The returned row is already saved and has no pending changes.
        QVERIFY(mark && !mark->hasChanges());
        QCOMPARE(mark->comicName(), "漫画名");
        QCOMPARE(mark->comicCover(), "http://img.example/c.png");
        QCOMPARE(mark->chapterName(), "第1话");
        QCOMPARE(mark->chapterIndex(), 3);
        QCOMPARE(mark->pageIndex(), 8);
        QVERIFY(mark->addBookmarkTime().toSecsSinceEpoch() >= before);
        QCOMPARE(m_db->getBookmarkWithComic(kQuote).size(), 1);

        RecentReadInfo* read = m_db->addRecentReadInfoWithComic(comic, chapter, page);
        QVERIFY(read && !read->hasChanges());
        // 1000 is far below `before`. Since the stored read time is later found at or above
        // `before`, updateRecentReadInfo must stamp the time again.
        read->setReadTime(at(1000));
        QVERIFY(m_db->save());
        QVERIFY(m_db->updateRecentReadInfo(read, Chapter { "ch5", "第5话", 5 }, Page { "p3", 2 }));
        {
            // The bookmark and the recent read outlive the manager.
            m_db.reset();
            // m_db is gone, so `later` is the only manager on the file.
            VEXODatabaseManager later(path());
            const QList<Bookmark*> marks = later.getBookmark();
            QCOMPARE(marks.size(), 1);
            QCOMPARE(marks.first()->pageId(), "p9");
            RecentReadInfo* stored = later.getRecentReadInfoWithComic(kQuote);
            QVERIFY(stored);
            QCOMPARE(stored->chapterId(), "ch5");
            QCOMPARE(stored->chapterName(), "第5话");
            QCOMPARE(stored->chapterIndex(), 5);
            QCOMPARE(stored->pageId(), "p3");
            QCOMPARE(stored->pageIndex(), 2);
            QCOMPARE(stored->comicName(), "漫画名");
            QVERIFY(stored->readTime().toSecsSinceEpoch() >= before);
            // Both deletes succeed, and both lists are then empty.
            QVERIFY(later.deleteRecentReadInfo(stored));
            QVERIFY(later.deleteBookmark(marks.first()));
            QVERIFY(later.getRecentReadInfo().isEmpty());
            QVERIFY(later.getBookmark().isEmpty());
        }
    }

    void downloadComicOperations()
    {
        QVERIFY(!m_db->getDownloadComicWithComic(kQuote));
        VEXODownloadComicInfoDTO record;
        record.setComicId(kQuote);
        record.setComicName("名");
        record.setCoverUrl("cover");
        record.setAuthorName("author");
        record.setTheme("theme");
        record.setComicSerial(1);
        record.setDownloadingChapterCount(7); // ignored by the insert
        // Add creates a download comic record; its return value is checked.
        QVERIFY(m_db->addDownlaodComicWithComic(record));
        VEXODownloadComicInfoDTO suspended = record;
        suspended.setComicId("s");
        suspended.setComicSerial(2);
        QVERIFY(m_db->addDownlaodComicWithComic(suspended));

        auto copy = m_db->getDownloadComicWithComic(kQuote);
        QVERIFY(copy);
        QCOMPARE(copy->comicName(), "名");
        QCOMPARE(copy->theme(), "theme");
        QCOMPARE(copy->comicSerial(), 1);
        // The insert stores 0 whatever downloadingChapterCount the record holds.
        QCOMPARE(copy->downloadingChapterCount(), 0);
        // A serial of 2 reads back as 0, while 1 reads back as 1.
        QCOMPARE(m_db->getDownloadComicWithComic("s")->comicSerial(), 0);

        record.setDownloadChapterCount(1);
        record.setDownloadPageCount(2);
        record.setDownloadPageSize(3);
        record.setDownloadingChapterCount(4);
        record.setDownloadingPageCount(5);
        record.setDownloadingPageSize(6);
        record.setDownloadingCompletePageCount(7);
        record.setDownloadingCompleteTucaoCount(8);
        // The update copies the eight counters but not the name.
        record.setComicName("not copied");
        QVERIFY(m_db->updateDownlaodComicWithComic(record));
        VEXODatabaseManager other(path());
        copy = other.getDownloadComicWithComic(kQuote);
        QCOMPARE(copy->comicName(), "名");
        const QList<int> counters { copy->downloadChapterCount(), copy->downloadPageCount(), copy->downloadPageSize(),
            copy->downloadingChapterCount(), copy->downloadingPageCount(), copy->downloadingPageSize(),
            copy->downloadingCompletePageCount(), copy->downloadingCompleteTucaoCount() };
        QCOMPARE(counters, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8 }));

        VEXODownloadComicInfoDTO unknown;
        unknown.setComicId("unknown");
        // Both kinds of update return false for a comic without a row.
        QVERIFY(!m_db->updateDownlaodComicWithComic(unknown));
        QVERIFY(!m_db->updateDownlaodComicWithCreateDate(unknown));
        QVERIFY(m_db->updateDownlaodComicWithCreateDate(record));

        // The list gives the same copies as the single read, oldest first,
        // theme and serial state included; queuing again keeps the order.
        const QList<VEXODownloadComicInfoDTO> all = other.getAllDownloadComic();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].comicId(), kQuote);
        QCOMPARE(all[1].comicId(), "s");
        const auto single = other.getDownloadComicWithComic(kQuote);
        QCOMPARE(all[0].theme(), single->theme());
        QCOMPARE(all[0].comicSerial(), single->comicSerial());
        QCOMPARE(all[0].authorName(), single->authorName());
        QCOMPARE(all[0].downloadingCompleteTucaoCount(), single->downloadingCompleteTucaoCount());
        QCOMPARE(all[1].comicSerial(), 0);
    }

    void downloadChapterOperations()
    {
        VEXODownloadChapterInfoDTO first = chapterRecord(kChinese, "c'1", 0);
        first.setPageCompleteIds("p1"); // an insert starts empty whatever the record says
        first.setIsFinishDownload(true);
        QVERIFY(m_db->addDownlaodChapter(first));
        QVERIFY(m_db->addDownlaodChapterList({ chapterRecord(kChinese, "c2", 1), chapterRecord("other", "c3", 0) }));

        auto stored = m_db->getDownloadChapterWithChapterId("c'1");
        QVERIFY(stored);
        // Empty text, not null: the insert stores "" whatever the record held.
        QVERIFY(stored->pageCompleteIds().isEmpty() && !stored->pageCompleteIds().isNull());
        QVERIFY(stored->tucaoCompleteIds().isEmpty());
        QVERIFY(!stored->isFinishDownload());
        // Index 0 gives 10 images of size 1000, unchanged by the later update.
        QCOMPARE(stored->imageCount(), 10);
        QCOMPARE(stored->imageSize(), 1000);
        QCOMPARE(stored->comicId(), kChinese);
        QCOMPARE(m_db->getDownloadChapterWithComicId(kChinese).size(), 2);
        QCOMPARE(m_db->getAllDownloadChapter().size(), 3);
        // An empty id list finds nothing.
        QVERIFY(m_db->getDownloadChapterWithChapterIdList({}).isEmpty());

        VEXODownloadChapterInfoDTO progress = *stored;
        progress.setPageCompleteIds("p1,p2");
        progress.setTucaoCompleteIds("p1");
        progress.setIsFinishDownload(true);
        progress.setImageCount(99); // not copied by the update
        QVERIFY(m_db->updateDownloadChapter(progress));
        VEXODatabaseManager other(path());
        stored = other.getDownloadChapterWithChapterId("c'1");
        QCOMPARE(stored->pageCompleteIds(), "p1,p2");
        QCOMPARE(stored->tucaoCompleteIds(), "p1");
        QVERIFY(stored->isFinishDownload());
        QCOMPARE(stored->imageCount(), 10);
        // Updating a chapter without a row returns false.
        QVERIFY(!m_db->updateDownloadChapter(chapterRecord("x", "none", 0)));

        // Deleting chapters none of which is stored changes nothing.
        QVERIFY(m_db->deleteDownloadChapterList({ chapterRecord("x", "none", 0), chapterRecord("x", "c'1,c2", 0) }));
        // "c'1,c2" is one literal id, so neither c'1 nor c2 was deleted.
        QCOMPARE(other.getAllDownloadChapter().size(), 3);
        // Deletes c'1 and c3 by chapter id, though the records' comic ids are "x".
        QVERIFY(m_db->deleteDownloadChapterList({ chapterRecord("x", "c'1", 0), chapterRecord("x", "c3", 0) }));
        const QList<VEXODownloadChapterInfoDTO> left = other.getAllDownloadChapter();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().chapterId(), "c2");
        QVERIFY(m_db->deleteDownloadChapter(left.first()));
        QVERIFY(other.getAllDownloadChapter().isEmpty());
    }

    void schemaKeepsTypesAndVersion()
    {
        QVERIFY(m_db->addBookshelfWithBookshelfList({ shelfEntry("1", 1700000000) }));
        // Closes the manager so the raw connection sees the saved file alone.
        m_db.reset();

        const QString name = QStringLiteral("raw-schema-check");
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
            raw.setDatabaseName(path());
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), VEXODatabaseManager::managedObjectModel().schemaVersion());
            QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
            // The store runs in write-ahead log mode.
            QCOMPARE(q.value(0).toString(), "wal");

            for (const platform::EntityDescription& e : VEXODatabaseManager::managedObjectModel().entities()) {
                QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(e.name())));
                QStringList columns;
                while (q.next())
                    columns << q.value(1).toString();
                // Each table has a "pk" column first, then the model's attributes in model order.
                QStringList expected { "pk" };
                for (const auto& a : e.attributes())
                    expected << a.name;
                QCOMPARE(columns, expected);
            }
            QCOMPARE(VEXODatabaseManager::managedObjectModel().entities().size(), 6);

            // Times are stored as integer seconds, and flags as integers 1 and 0.
            QVERIFY(q.exec("SELECT typeof(updateTime), updateTime, isNotRead, isHasUpdate, typeof(isNotRead) FROM Bookshelf"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), "integer");
            QCOMPARE(q.value(1).toLongLong(), 1700000000);
            QCOMPARE(q.value(2).toInt(), 1);
            QCOMPARE(q.value(3).toInt(), 0);
            QCOMPARE(q.value(4).toString(), "integer");
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A store damaged in one page in the middle, or cut short, is moved
    // aside and a fresh one made; every row that still reads from the
    // damaged file is carried into it, the rows of the lost pages only are
    // gone.
    void damagedStoreKeepsTheRowsThatRead_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("one page in the middle overwritten") << false;
        QTest::newRow("file cut short") << true;
    }
    void damagedStoreKeepsTheRowsThatRead()
    {
        QFETCH(bool, cut);
        // The shelf first, in pages of its own in the middle of the file,
        // then rows of every other entity.
        QList<VEXOBookShelf> shelf;
        // Ids are zero-padded to four digits (shelf-0000 to shelf-0399), with update times 1000 to
        // 1399.
        for (int i = 0; i < 400; ++i)
            shelf << shelfEntry(QStringLiteral("shelf-%1").arg(i, 4, 10, QLatin1Char('0')), 1000 + i);
        QVERIFY(m_db->addBookshelfWithBookshelfList(shelf));
        // 60 rows of each of the other five entities, so 700 rows in all.
        for (int i = 0; i < 60; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            const Comic comic { "comic-" + n, "title " + n, QString() };
            const Chapter chapter { "ch-" + n, "chapter title " + n, i };
            const Page page { "page-" + n, i };
            QVERIFY(m_db->addBookmarkWithComic(Comic { comic.id, comic.title, "cover/mark-" + n }, chapter, page));
            QVERIFY(m_db->addRecentReadInfoWithComic(Comic { comic.id, comic.title, "cover/read-" + n }, chapter,
                page));
            QVERIFY(m_db->addReadHistoryWithComic(comic, chapter, Page { "history-page-" + n, i }));
            VEXODownloadComicInfoDTO downloaded;
            downloaded.setComicId(comic.id);
            downloaded.setCoverUrl("cover/download-" + n);
            QVERIFY(m_db->addDownlaodComicWithComic(downloaded));
            QVERIFY(m_db->addDownlaodChapter(chapterRecord(comic.id, "dl-" + n, i)));
        }
        // The manager is closed before the raw connection rewrites the file.
        m_db.reset();
        {
            // Everything into the main file, without a log beside it, laid
            // out afresh without stale copies of moved rows, so that each
            // row's text lies in the page that holds the row.
            const QString name = QStringLiteral("raw-compact");
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
                raw.setDatabaseName(path());
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                QVERIFY(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
                QVERIFY(q.exec("PRAGMA secure_delete = ON"));
                QVERIFY(q.exec("VACUUM"));
                // A second checkpoint moves into the main file whatever VACUUM wrote to the log.
                QVERIFY(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
            }
            QSqlDatabase::removeDatabase(name);
        }
        const QMap<QString, QSet<QString>> stored = markersIn(path());
        int total = 0;
        for (const QSet<QString>& rows : stored)
            total += int(rows.size());
        // One distinct marker per row: 400 + 5 × 60 = 700.
        QCOMPARE(total, 400 + 5 * 60);
        QFile original(path());
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        // Reads bytes 16 and 17 as a big-endian number. For example, 0x10 and 0x00 give 4096.
        const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
        QVERIFY(pageSize >= 512);
        // The page of each row: where its marker lies.
        auto pageOf = [&](const QString& marker) {
            // Byte offset divided by page size gives the page: offset 9000 with 4096-byte pages is
            // page 2. A marker that is absent or appears twice gives -1.
            const qsizetype at = bytes.indexOf(marker.toUtf8());
            if (at < 0 || bytes.indexOf(marker.toUtf8(), at + 1) >= 0)
                return -1; // missing, or not only in one place
            return int(at / pageSize);
        };
        // The page holding shelf-0200's cover is damaged. It must lie past the first pages and
        // before the last two, so loss stays partial.
        const int hitPage = pageOf("http://img.example/shelf-0200");
        QVERIFY(hitPage > 2 && hitPage < bytes.size() / pageSize - 2);

        QByteArray damagedBytes = bytes;
        // Truncating at the start of the page loses that page and all after it. Otherwise only
        // that page is overwritten with a fill byte.
        if (cut)
            damagedBytes.truncate(qsizetype(hitPage) * pageSize);
        else
            damagedBytes.replace(qsizetype(hitPage) * pageSize, pageSize, QByteArray(pageSize, char(0xee)));
        // The damaged copy goes into its own folder, so the "broken-*" file it leaves can be
        // listed there alone.
        const QString damaged = m_home->filePath(QStringLiteral("damaged/inkfox.sqlite"));
        QVERIFY(QDir().mkpath(QFileInfo(damaged).absolutePath()));
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(damagedBytes);
        out.close();

        // A row is expected to survive when its page does: a page before hitPage when cut, any
        // other page when overwritten.
        QMap<QString, QSet<QString>> expected;
        int lost = 0;
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            expected[it.key()];
            for (const QString& marker : it.value()) {
                const int page = pageOf(marker);
                // Every marker must sit in exactly one place, or its page cannot be told.
                QVERIFY2(page >= 0, qPrintable(marker));
                if (cut ? page < hitPage : page != hitPage)
                    expected[it.key()].insert(marker);
                else
                    ++lost;
            }
        }
        QVERIFY(lost > 0);

        // The warning must report exactly the surviving row count, total minus lost.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was damaged; moved it to .* copied into it "
                                                              + QString::number(total - lost)
                                                              + " rows that still read"));
        {
            VEXODatabaseManager db(damaged);
            // Opening the damaged path still gives an open context, with a fresh store made there.
            QVERIFY(db.managedObjectContext()->isOpen());
            // The rows read as rows, whole.
            if (Bookshelf* first = db.getBookshelfWithComicId(QStringLiteral("shelf-0000"))) {
                QCOMPARE(first->comicName(), QStringLiteral("name of shelf-0000"));
                QCOMPARE(first->updateTime(), at(1000));
                QCOMPARE(first->latestReadChapterName(), QStringLiteral("序章"));
            } else {
                QFAIL("the first shelf row was lost");
            }
            // Counts match the expected survivors for both the shelf and the download chapters.
            QCOMPARE(db.getAllBookshelf().size(), expected.value("Bookshelf").size());
            QCOMPARE(db.getAllDownloadChapter().size(), expected.value("DownloadChapter").size());
            // New rows go on after the saved ones.
            QVERIFY(db.addBookshelfWithBookshelfList({ shelfEntry("after", 5000) }));
        }
        // The raw read runs after the manager's scope has closed.
        const QMap<QString, QSet<QString>> saved = markersIn(damaged);
        for (const auto& [table, column] : kMarkerColumns) {
            QSet<QString> rows = saved.value(table);
            // The row added after recovery is removed before comparing with the survivors.
            rows.remove(QStringLiteral("http://img.example/after"));
            QCOMPARE(rows, expected.value(table));
        }
        // The damaged file is kept aside as it was.
        const QStringList aside = QDir(QFileInfo(damaged).absolutePath()).entryList({ "inkfox.sqlite.broken-*" });
        // Exactly one file was moved aside, and its bytes equal the damaged input.
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(damaged).absolutePath() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damagedBytes);
    }

    // A save that fails is reported. The rows an add inserted are not kept
    // pending: the caller has told the person they were not stored, so no
    // later save may write them, nor be held back by them.
    void saveErrorsAreReportedAndFailedAddsDropped()
    {
        const QString name = QStringLiteral("raw-drop");
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
            raw.setDatabaseName(path());
            QVERIFY(raw.open());
            // Dropping the table while m_db stays open makes the next chapter save fail.
            QVERIFY(QSqlQuery(raw).exec("DROP TABLE DownloadChapter"));
        }
        QSqlDatabase::removeDatabase(name);

        // Without this warning the test fails, so the failed save must be reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("save failed"));
        QVERIFY(!m_db->addDownlaodChapter(chapterRecord("c", "1", 0)));
        // The failed insert is dropped rather than left pending.
        QVERIFY(!m_db->managedObjectContext()->hasChanges());
        // A later save succeeds and writes exactly one shelf row, so the dropped chapter neither
        // blocks the save nor is written by it.
        QVERIFY(m_db->addBookshelfWithBookshelfList({ shelfEntry("1", 1) }));
        VEXODatabaseManager other(path());
        QCOMPARE(other.getAllBookshelf().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_databasemanager.moc"
