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

enum Place { ChapterRow, HeaderCount, HeaderEdgeCount, ReplyCount, Raters, TicketBalance };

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
    default:
        return VEXOCountText::ticketBalance(count);
    }
}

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
        QTest::newRow("chapter row") << int(ChapterRow) << qint64(24) << qint64(3604) << "24P/3.52M";
        QTest::newRow("chapter row, negative") << int(ChapterRow) << qint64(-7) << qint64(-7) << "0P/0.00M";
        QTest::newRow("chapter row, huge") << int(ChapterRow) << kIntMax << kIntMax << "999P/999.99M";
        QTest::newRow("chapter row, at the caps") << int(ChapterRow) << qint64(999) << qint64(1023989) << "999P/999.99M";
        QTest::newRow("chapter row, just over") << int(ChapterRow) << qint64(1000) << qint64(1023990) << "999P/999.99M";
        QTest::newRow("chapter row, empty") << int(ChapterRow) << qint64(0) << qint64(0) << "0P/0.00M";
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
    // one line of 150 in landscape, the others on their one line.
    void largestFits_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("chapter row, portrait") << int(ChapterRow) << 16 << 100 << 45;
        QTest::newRow("chapter row, landscape") << int(ChapterRow) << 16 << 150 << 45;
        QTest::newRow("header") << int(HeaderCount) << 14 << 90 << 20;
        QTest::newRow("header edge") << int(HeaderEdgeCount) << 14 << 74 << 20;
        QTest::newRow("reply count") << int(ReplyCount) << 12 << 100 << 0;
        QTest::newRow("raters") << int(Raters) << 16 << 400 << 30;
        QTest::newRow("tickets") << int(TicketBalance) << 16 << 50 << 30;
    }
    void largestFits()
    {
        QFETCH(int, place);
        QFETCH(int, fontSize);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString largest = format(place, kIntMax, kIntMax);
        const QFont font = platform::Fonts::helveticaBold(fontSize);
        const QSizeF wrapped = VEXOUtility::heightForText(largest, font, platform::LineBreakMode::WordWrap, width);
        const qreal oneLine = VEXOUtility::heightForText(largest, font, platform::LineBreakMode::WordWrap, 10000).height();
        if (place == ChapterRow && width < 150) {
            QVERIFY2(wrapped.height() <= height, qPrintable(largest));
        } else {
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
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<double>("most");
        QTest::addColumn<QString>("text");
        const double none = std::numeric_limits<double>::max();
        QTest::newRow("one and a half") << qint64(1536) << none << "1.50";
        QTest::newRow("negative") << qint64(-7) << none << "0.00";
        QTest::newRow("large, no cap") << qint64(2147483647) << none << "2097152.00";
        QTest::newRow("large, capped") << qint64(2147483647) << 9999.99 << "9999.99";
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

QTEST_MAIN(TestCountText)
#include "tst_counttext.moc"
