// Counts from the server as each place shows them: a negative count reads 0,
// one too large for its place reads the largest number the place holds, and
// that largest text fits the place's frame in the place's font.

#include "common/VEXOCountText.h"
#include "common/VEXOSizeText.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QTest>

#include <functional>
#include <limits>

namespace {

// Each value picks one formatter in format(); the data tables carry it as an int column.
enum Place {
    ChapterRow,
    HeaderCount,
    HeaderEdgeCount,
    ReplyCount,
    Raters,
    TicketBalance,
    ListedPages,
    PageComments,
    DownloadCounts,
    DownloadTotals,
    DownloadChapterRow,
    DownloadPercent,
    AccountCount,
};

// Takes kilobytes only for places that show a size. The download rows receive count as both the
// chapter count and the page count, so 12 shows as 共12章/12P. Any other value, AccountCount
// included, falls to accountCount.
QString format(int place, qint64 count, qint64 kilobytes)
{
    switch (place) {
    case ChapterRow:
        return VEXOCountText::chapterPagesAndSize(count, kilobytes);
    case HeaderCount:
        return VEXOCountText::headerCount(count);
    case HeaderEdgeCount:
        return VEXOCountText::headerEdgeCount(count);
    case ReplyCount:
        return VEXOCountText::replyCount(count);
    case Raters:
        return VEXOCountText::raterCount(count);
    case TicketBalance:
        return VEXOCountText::ticketBalance(count);
    case ListedPages:
        return VEXOCountText::listedPages(count);
    case PageComments:
        return VEXOCountText::pageCommentCount(count);
    case DownloadCounts:
        return VEXOCountText::downloadCounts(count, count, kilobytes);
    case DownloadTotals:
        return VEXOCountText::downloadTotals(count, count, kilobytes);
    case DownloadChapterRow:
        return VEXOCountText::downloadChapterPagesAndSize(count, kilobytes);
    case DownloadPercent:
        return VEXOCountText::downloadPercent(count);
    default:
        return VEXOCountText::accountCount(count);
    }
}

// Held as qint64 so that kIntMax + 1 and 3 * kIntMax in the rows do not overflow int.
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

} // namespace

class TestCountText : public QObject {
    Q_OBJECT
private slots:
    void counts_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<QString>("text");
        // 3604 / 1024 = 3.5195, which shows as 3.52M with two decimals.
        QTest::newRow("chapter row") << int(ChapterRow) << qint64(24) << qint64(3604) << "24P/3.52M";
        QTest::newRow("chapter row, negative") << int(ChapterRow) << qint64(-7) << qint64(-7) << "0P/0.00M";
        // Pages cap at 999 and size at 999.99M.
        QTest::newRow("chapter row, huge") << int(ChapterRow) << kIntMax << kIntMax << "999P/999.99M";
        // 999.99 * 1024 = 1023989.76 kilobytes, so 1023989 is just under the size cap and 1023990
        // just over; both show 999.99M.
        QTest::newRow("chapter row, at the caps") << int(ChapterRow) << qint64(999) << qint64(1023989) << "999P/999.99M";
        QTest::newRow("chapter row, just over") << int(ChapterRow) << qint64(1000) << qint64(1023990) << "999P/999.99M";
        QTest::newRow("chapter row, empty") << int(ChapterRow) << qint64(0) << qint64(0) << "0P/0.00M";
        // Each place has its own cap: 9 digits for the header and raters, 7 for the header edge, 5
        // inside the reply label, 3 for tickets and 9999 for page comments.
        QTest::newRow("header") << int(HeaderCount) << qint64(521454) << qint64(0) << "521454";
        QTest::newRow("header, negative") << int(HeaderCount) << qint64(-1) << qint64(0) << "0";
        QTest::newRow("header, huge") << int(HeaderCount) << kIntMax << qint64(0) << "999999999";
        QTest::newRow("header, at the cap") << int(HeaderCount) << qint64(999999999) << qint64(0) << "999999999";
        QTest::newRow("header edge") << int(HeaderEdgeCount) << qint64(444) << qint64(0) << "444";
        QTest::newRow("header edge, negative") << int(HeaderEdgeCount) << qint64(-44) << qint64(0) << "0";
        QTest::newRow("header edge, huge") << int(HeaderEdgeCount) << kIntMax << qint64(0) << "9999999";
        QTest::newRow("reply count") << int(ReplyCount) << qint64(3) << qint64(0) << "回复（3）";
        QTest::newRow("reply count, negative") << int(ReplyCount) << qint64(-5) << qint64(0) << "回复（0）";
        QTest::newRow("reply count, huge") << int(ReplyCount) << kIntMax << qint64(0) << "回复（99999）";
        QTest::newRow("raters") << int(Raters) << qint64(120) << qint64(0) << "当前评分人数 : 120人";
        QTest::newRow("raters, negative") << int(Raters) << qint64(-120) << qint64(0) << "当前评分人数 : 0人";
        QTest::newRow("raters, huge") << int(Raters) << kIntMax << qint64(0) << "当前评分人数 : 999999999人";
        QTest::newRow("tickets") << int(TicketBalance) << qint64(6) << qint64(0) << "6张";
        QTest::newRow("tickets, negative") << int(TicketBalance) << qint64(-2) << qint64(0) << "0张";
        QTest::newRow("tickets, huge") << int(TicketBalance) << kIntMax << qint64(0) << "999张";
        QTest::newRow("listed pages") << int(ListedPages) << qint64(24) << qint64(0) << "(24P)";
        QTest::newRow("listed pages, negative") << int(ListedPages) << qint64(-7) << qint64(0) << "(0P)";
        // Listed pages have no cap below int; a count past int shows 2147483647.
        QTest::newRow("listed pages, huge") << int(ListedPages) << kIntMax << qint64(0) << "(2147483647P)";
        QTest::newRow("listed pages, beyond the record") << int(ListedPages) << kIntMax + 1 << qint64(0) << "(2147483647P)";
        QTest::newRow("page comments") << int(PageComments) << qint64(37) << qint64(0) << "37";
        QTest::newRow("page comments, negative") << int(PageComments) << qint64(-37) << qint64(0) << "0";
        QTest::newRow("page comments, huge") << int(PageComments) << kIntMax << qint64(0) << "9999";
        QTest::newRow("page comments, just over") << int(PageComments) << qint64(10000) << qint64(0) << "9999";
        // 51200 / 1024 = 50.00M.
        QTest::newRow("download row") << int(DownloadCounts) << qint64(12) << qint64(51200) << "共12章/12P/50.00M";
        QTest::newRow("download row, negative") << int(DownloadCounts) << qint64(-240) << qint64(-7) << "共0章/0P/0.00M";
        // Capped at 9999 chapters, 99999 pages and 99999.99M, and the caps still hold at 3 *
        // kIntMax.
        QTest::newRow("download row, huge") << int(DownloadCounts) << kIntMax << kIntMax << "共9999章/99999P/99999.99M";
        QTest::newRow("download row, beyond int") << int(DownloadCounts) << 3 * kIntMax << 3 * kIntMax << "共9999章/99999P/99999.99M";
        // Below 1024 kilobytes the unit stays KB, and 1536 gives 1.50MB.
        QTest::newRow("totals, kilobytes") << int(DownloadTotals) << qint64(40) << qint64(1023) << "共40章/40P/1023.00KB";
        QTest::newRow("totals, megabytes") << int(DownloadTotals) << qint64(40) << qint64(1536) << "共40章/40P/1.50MB";
        // 1048575 / 1024 = 1023.999, which rounds to 1024.00 while staying in MB because it is
        // under 1048576; 2097152 gives 2.00GB.
        QTest::newRow("totals, just under a gigabyte") << int(DownloadTotals) << qint64(40) << qint64(1048575) << "共40章/40P/1024.00MB";
        QTest::newRow("totals, gigabytes") << int(DownloadTotals) << qint64(40) << qint64(2097152) << "共40章/40P/2.00GB";
        // Zero and negative sizes show in KB.
        QTest::newRow("totals, negative") << int(DownloadTotals) << qint64(-3) << qint64(-1536) << "共0章/0P/0.00KB";
        // 97.66 is 99999.99 MB / 1024, the same size cap as the download row.
        QTest::newRow("totals, huge") << int(DownloadTotals) << kIntMax << kIntMax << "共9999章/99999P/97.66GB";
        QTest::newRow("download chapter row") << int(DownloadChapterRow) << qint64(20) << qint64(1536) << "20P/1.50M";
        QTest::newRow("download chapter row, negative") << int(DownloadChapterRow) << qint64(-20) << qint64(-1536) << "0P/0.00M";
        // This row caps at 999P and 99.99M, lower than the chapter row's size cap.
        QTest::newRow("download chapter row, huge") << int(DownloadChapterRow) << kIntMax << kIntMax << "999P/99.99M";
        QTest::newRow("percent") << int(DownloadPercent) << qint64(25) << qint64(0) << "25%";
        QTest::newRow("percent, negative") << int(DownloadPercent) << qint64(-3) << qint64(0) << "0%";
        // Percent is clamped to the range 0 to 100.
        QTest::newRow("percent, over") << int(DownloadPercent) << qint64(1000) << qint64(0) << "100%";
        QTest::newRow("account") << int(AccountCount) << qint64(320) << qint64(0) << "320";
        QTest::newRow("account, negative") << int(AccountCount) << qint64(-1) << qint64(0) << "0";
        // The account count has no cap below int.
        QTest::newRow("account, huge") << int(AccountCount) << kIntMax << qint64(0) << "2147483647";
    }
    void counts()
    {
        QFETCH(int, place);
        QFETCH(qint64, count);
        QFETCH(qint64, kilobytes);
        QFETCH(QString, text);
        QCOMPARE(format(place, count, kilobytes), text);
    }

    // The largest text of each place fits its frame: the chapter row's in
    // the two lines its 45-point row holds at 100 points in portrait and on
    // one line of 150 in landscape, the others on their one line. A place
    // whose line takes a smaller face for a long text is measured at the
    // smallest; the detail panel's totals at their widest size text (its
    // megabytes just under a gigabyte).
    void largestFits_data()
    {
        // A height of 0 skips the vertical check; only the portrait chapter row is measured
        // wrapped.
        QTest::addColumn<int>("place");
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // A width of 100 sends the chapter row to the wrapping branch, while 150 fails width < 150
        // and must fit on one line.
        QTest::newRow("chapter row, portrait") << int(ChapterRow) << kIntMax << true << 16 << 100 << 45;
        QTest::newRow("chapter row, landscape") << int(ChapterRow) << kIntMax << true << 16 << 150 << 45;
        QTest::newRow("header") << int(HeaderCount) << kIntMax << true << 14 << 90 << 20;
        QTest::newRow("header edge") << int(HeaderEdgeCount) << kIntMax << true << 14 << 74 << 20;
        QTest::newRow("reply count") << int(ReplyCount) << kIntMax << true << 12 << 100 << 0;
        QTest::newRow("raters") << int(Raters) << kIntMax << true << 16 << 400 << 30;
        QTest::newRow("tickets") << int(TicketBalance) << kIntMax << true << 16 << 50 << 30;
        // Portrait leaves the page label the least room: 384 - (25 + 189 + 4).
        QTest::newRow("listed pages") << int(ListedPages) << kIntMax << true << 12 << 166 << 45;
        QTest::newRow("page comments") << int(PageComments) << kIntMax << true << 11 << 36 << 30;
        QTest::newRow("download row") << int(DownloadCounts) << kIntMax << true << 12 << 200 << 30;
        // Only this row measures at a size other than kIntMax, because 1048575 gives 1024.00MB,
        // wider than the capped GB text.
        QTest::newRow("download totals") << int(DownloadTotals) << qint64(1048575) << true << 12 << 200 << 20;
        QTest::newRow("download chapter row") << int(DownloadChapterRow) << kIntMax << true << 10 << 80 << 45;
        QTest::newRow("download percent, comic row") << int(DownloadPercent) << kIntMax << true << 12 << 50 << 30;
        QTest::newRow("download percent, chapter row") << int(DownloadPercent) << kIntMax << true << 16 << 80 << 45;
        // The account count is measured in three places, each in the regular face.
        QTest::newRow("user centre") << int(AccountCount) << kIntMax << false << 15 << 359 << 40;
        QTest::newRow("purchase level") << int(AccountCount) << kIntMax << false << 14 << 360 << 20;
        QTest::newRow("ticket records") << int(AccountCount) << kIntMax << false << 11 << 135 << 44;
    }
    void largestFits()
    {
        QFETCH(int, place);
        QFETCH(qint64, kilobytes);
        QFETCH(bool, bold);
        QFETCH(int, fontSize);
        QFETCH(int, width);
        QFETCH(int, height);
        // The count is always kIntMax, which counts_data shows reaching every place's cap.
        const QString largest = format(place, kIntMax, kilobytes);
        const QFont font = bold ? platform::Fonts::helveticaBold(fontSize) : platform::Fonts::helvetica(fontSize);
        const QSizeF wrapped = VEXOUtility::heightForText(largest, font, platform::LineBreakMode::WordWrap, width);
        // Laid out at a width of 10000, the text cannot wrap, so this height is one line's height.
        const qreal oneLine = VEXOUtility::heightForText(largest, font, platform::LineBreakMode::WordWrap, 10000).height();
        // Only the portrait chapter row may wrap, and then it must fit in the row's height.
        if (place == ChapterRow && width < 150) {
            QVERIFY2(wrapped.height() <= height, qPrintable(largest));
        } else {
            // Everywhere else the text's advance must fit the width, and a wrapped height equal to
            // one line proves it did not break.
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(largest) <= width, qPrintable(largest));
            QCOMPARE(wrapped.height(), oneLine);
            if (height > 0)
                QVERIFY(oneLine <= height);
        }
    }

    // Sizes in megabytes, as the download lists show them too: a negative
    // size reads 0.00, the largest is kept when one is named.
    void megabytes_data()
    {
        // most is the cap in megabytes; the largest double means no cap applies.
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<double>("most");
        QTest::addColumn<QString>("text");
        const double none = std::numeric_limits<double>::max();
        // 1536 / 1024 = 1.50.
        QTest::newRow("one and a half") << qint64(1536) << none << "1.50";
        QTest::newRow("negative") << qint64(-7) << none << "0.00";
        // 2147483647 / 1024 = 2097151.999, which rounds to 2097152.00 with no cap; with a cap of
        // 9999.99 it shows the cap.
        QTest::newRow("large, no cap") << qint64(2147483647) << none << "2097152.00";
        QTest::newRow("large, capped") << qint64(2147483647) << 9999.99 << "9999.99";
        // 1048576 / 1024 = 1024.00, under the cap and left as is.
        QTest::newRow("under the cap") << qint64(1048576) << 9999.99 << "1024.00";
    }
    void megabytes()
    {
        QFETCH(qint64, kilobytes);
        QFETCH(double, most);
        QFETCH(QString, text);
        QCOMPARE(VEXOSizeText::megabytesFromKilobytes(kilobytes, most), text);
    }
};

// Builds main() to run every slot of TestCountText.
QTEST_MAIN(TestCountText)
#include "tst_counttext.moc"
