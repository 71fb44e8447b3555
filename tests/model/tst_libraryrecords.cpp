/*
 * Tests the counting and ordering rules of four library record types. A downloaded chapter turns
 * its comma-separated lists of finished page and comment ids into counts and a download percent.
 * The shelf, bookmark, recent-read and chapter records each compare two records and return -1, 0
 * or 1. Each compare method is passed to sortWith, so the final list order shows which sign it
 * gives for the newer or larger record. Records are built with setters only, and their times are
 * whole seconds made by at().
 */
#include "model/VEXOBookMarkDTO.h"
#include "model/VEXOBookShelfDTO.h"
#include "model/VEXODownloadChapterInfoDTO.h"
#include "model/VEXORecendReadDTO.h"

#include <QTest>

#include <algorithm>

namespace {

// Times are built from plain second counts, so an earlier count is an earlier time: at(100) is
// before at(200).
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

template <typename T, typename Compare>
void sortWith(QList<T>& list, Compare compare)
{
    // Turns a three-way compare into the less-than test that std::stable_sort needs: a goes before
    // b only when compare returns a value below zero. Records that compare as 0 keep their input
    // order.
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
}

} // namespace

class TestLibraryRecords : public QObject {
    Q_OBJECT
private slots:
    // The expected percents fit (pages + comment lists) * 100 / (2 * imageCount), truncated. The
    // first row gives (3 + 1) * 100 / 8 = 50, and "quotient truncated" gives 6 * 100 / 14 = 42.86,
    // stored as 42.
    void completeCountsAndPercent_data()
    {
        QTest::addColumn<QString>("pageIds");
        QTest::addColumn<QString>("tucaoIds");
        QTest::addColumn<int>("imageCount");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("tucaoCount");
        QTest::addColumn<int>("percent");

        QTest::newRow("three pages, one comment list of four") << "p1,p2,p3" << "p1" << 4 << 3 << 1 << 50;
        // An empty text and a null text both count zero ids, while "a," below counts two because
        // the empty part after the comma is kept.
        QTest::newRow("nothing stored") << "" << "" << 4 << 0 << 0 << 0;
        QTest::newRow("absent texts") << QString() << QString() << 2 << 0 << 0 << 0;
        QTest::newRow("single id without comma") << "p1" << "" << 1 << 1 << 0 << 50;
        QTest::newRow("no pages at all") << "" << "" << 0 << 0 << 0 << 0;
        // With an image count of 0 the percent is 0, even though one page and one comment list are
        // counted, so no division by zero takes place.
        QTest::newRow("ids but no page count") << "p1" << "p1" << 0 << 1 << 1 << 0;
        QTest::newRow("quotient truncated") << "a,b,c" << "a,b,c" << 7 << 3 << 3 << 42;
        QTest::newRow("complete") << "a,b" << "a,b" << 2 << 2 << 2 << 100;
        QTest::newRow("empty part still counts") << "a," << "" << 2 << 2 << 0 << 50;
    }
    void completeCountsAndPercent()
    {
        QFETCH(QString, pageIds);
        QFETCH(QString, tucaoIds);
        QFETCH(int, imageCount);
        VEXODownloadChapterInfoDTO c;
        c.setPageCompleteIds(pageIds);
        c.setTucaoCompleteIds(tucaoIds);
        c.setImageCount(imageCount);
        // QTEST reads the expected value from the named column of the current data row.
        QTEST(c.pageCompleteCount(), "pageCount");
        QTEST(c.tucaoCompleteCount(), "tucaoCount");
        QTEST(c.downloadPercent(), "percent");
    }

    void shelfRecordsSortNewestFirstAndByLetter()
    {
        QList<VEXOBookShelfDTO> shelf;
        const QList<QPair<QString, qint64>> items { { "B", 200 }, { "C", 100 }, { "A", 300 } };
        for (const auto& [letter, time] : items) {
            VEXOBookShelfDTO r;
            r.setNameFirstLetter(letter);
            r.setComicId(letter.toLower());
            r.setUpdateTime(at(time));
            shelf << r;
        }
        // B (time 200) against C (time 100) gives -1, so the newer record sorts first.
        QCOMPARE(shelf[0].updateTimeCompare(shelf[1]), -1);
        QCOMPARE(shelf[1].updateTimeCompare(shelf[0]), 1);
        VEXOBookShelfDTO same = shelf[0];
        same.setComicId("other");
        // Only the update time is compared: a different comic id with the same time still gives 0.
        QCOMPARE(shelf[0].updateTimeCompare(same), 0);

        sortWith(shelf, [](const VEXOBookShelfDTO& a, const VEXOBookShelfDTO& b) { return a.updateTimeCompare(b); });
        QCOMPARE(shelf[0].comicId(), "a");
        QCOMPARE(shelf[1].comicId(), "b");
        QCOMPARE(shelf[2].comicId(), "c");

        // The arguments are swapped (b against a), so this sort puts the letters in descending
        // order: C, B, A.
        sortWith(shelf, [](const VEXOBookShelfDTO& a, const VEXOBookShelfDTO& b) { return b.nameFirstLetterCompare(a); });
        QCOMPARE(shelf[0].nameFirstLetter(), "C");
        QCOMPARE(shelf[0].nameFirstLetterCompare(shelf[2]), 1);
        QCOMPARE(shelf[2].nameFirstLetterCompare(shelf[0]), -1);
        QCOMPARE(shelf[1].nameFirstLetterCompare(shelf[1]), 0);
        // Plain code-unit order: upper case before lower case.
        VEXOBookShelfDTO lower;
        lower.setNameFirstLetter("a");
        QCOMPARE(shelf[2].nameFirstLetterCompare(lower), -1);
    }

    void bookmarksAndRecentReadsSortNewestFirst()
    {
        QList<VEXOBookMarkDTO> marks;
        QList<VEXORecendReadDTO> reads;
        // The times are added out of order, so a sort that left the list alone would fail the
        // order checks.
        for (qint64 t : { 20, 40, 10, 30 }) {
            VEXOBookMarkDTO m;
            m.setPageId(QString::number(t));
            m.setAddBookmarkTime(at(t));
            marks << m;
            VEXORecendReadDTO r;
            r.setPageId(QString::number(t));
            r.setReadTime(at(t));
            reads << r;
        }
        sortWith(marks, [](const VEXOBookMarkDTO& a, const VEXOBookMarkDTO& b) { return a.positiveUpdate(b); });
        sortWith(reads, [](const VEXORecendReadDTO& a, const VEXORecendReadDTO& b) { return a.recendReadPositiveUpdate(b); });
        QStringList markOrder, readOrder;
        for (const auto& m : marks)
            markOrder << m.pageId();
        for (const auto& r : reads)
            readOrder << r.pageId();
        QCOMPARE(markOrder, QStringList({ "40", "30", "20", "10" }));
        QCOMPARE(readOrder, QStringList({ "40", "30", "20", "10" }));
        QCOMPARE(marks[1].positiveUpdate(marks[1]), 0);
        // reads[3] is the oldest (10) and reads[0] the newest (40), so the older record gives 1
        // and sorts after.
        QCOMPARE(reads[3].recendReadPositiveUpdate(reads[0]), 1);
    }

    void chaptersSortByIndex()
    {
        QList<VEXODownloadChapterInfoDTO> chapters;
        for (int index : { 2, 0, 1 }) {
            VEXODownloadChapterInfoDTO c;
            c.setChapterIndex(index);
            chapters << c;
        }
        // Index 0 against index 2 gives -1: chapters sort by ascending index, while the time
        // compares above put the larger value first.
        QCOMPARE(chapters[1].downloadChapterIndexCompare(chapters[0]), -1);
        QCOMPARE(chapters[0].downloadChapterIndexCompare(chapters[1]), 1);
        QCOMPARE(chapters[2].downloadChapterIndexCompare(chapters[2]), 0);
        sortWith(chapters, [](const VEXODownloadChapterInfoDTO& a, const VEXODownloadChapterInfoDTO& b) {
            return a.downloadChapterIndexCompare(b);
        });
        QCOMPARE(chapters[0].chapterIndex(), 0);
        QCOMPARE(chapters[2].chapterIndex(), 2);
    }
};

// The generated main runs every private slot without a GUI application. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestLibraryRecords)
#include "tst_libraryrecords.moc"
