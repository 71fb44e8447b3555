// The catalogue's pieces on their own: the update-age text, the keyword
// highlight of the search results, the keyword cloud's layout, the list
// cells and which web addresses a link slide may open.

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCloudTagView.h"
#include "catalogue/VEXOFontView.h"
#include "catalogue/VEXOSortCell.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QSet>
#include <QTest>

// Tests the catalogue's pieces without a site or root screen. Each test either builds one piece
// directly or calls its static helper, feeds it fixed inputs (a data table where there are several
// cases) and checks the text, geometry, pixels or opener calls that result. Tests that draw the
// keyword cloud pin its random seed first and set it back to std::nullopt at the end, so later
// drawings are random again.
class TestCataloguePieces : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an age in seconds before "now" with the expected label. The edges sit on
    // whole days: 86399 s is still today and 86400 s turns into yesterday. Thirty days back gives
    // no text at all. Negative ages are times in the future: twelve hours ahead still reads as
    // today, while two days ahead gives no text.
    void updateAge_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::addRow("just now") << qint64(0) << "今天更新";
        QTest::addRow("a second short of a day") << qint64(86399) << "今天更新";
        QTest::addRow("a day") << qint64(86400) << "昨天更新";
        QTest::addRow("two days") << qint64(172800) << "前日更新";
        QTest::addRow("three days") << qint64(259200) << "三天前更新";
        QTest::addRow("a week") << qint64(604800) << "一周前更新";
        QTest::addRow("thirty days") << qint64(2592000) << "";
        QTest::addRow("twelve hours ahead") << qint64(-43200) << "今天更新";
        QTest::addRow("two days ahead") << qint64(-172800) << "";
    }

    void updateAge()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed UTC instant keeps the result free of the machine's clock and time zone. Each
        // row's time is derived with addSecs(-secondsAgo), so a row of -43200 lands twelve hours
        // after now.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QCOMPARE(VEXOCatalogueUtility::updateAgeText(now.addSecs(-secondsAgo), now), text);
        // A missing update time (the start of 1970) shows no age.
        QCOMPARE(VEXOCatalogueUtility::updateAgeText(QDateTime::fromSecsSinceEpoch(0), now), QString());
    }

    // A row holds the text, the keyword, the longest shown length in UTF-16 units, and the
    // expected shown text, highlighted slice and cut flag. Matching ignores case, but the
    // highlight keeps the text's own letters: "fOX" in "Ink狐Fox物语" highlights "Fox". When the
    // keyword straddles the cut, only the part left inside is highlighted: "jk" in "abcdefghiJKl"
    // cut at 10 keeps only "J". Six emoji of two units each under a limit of 5 stop at 4 units,
    // two whole emoji.
    void keywordHighlight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<bool>("cut");
        QTest::addRow("capitals inside a long name") << "abCDefghijkl" << "cd" << 10 << "abCDefghij" << "CD" << true;
        QTest::addRow("keyword beyond the shown part") << "abcdefghijKL" << "kl" << 10 << "abcdefghij" << "" << true;
        QTest::addRow("keyword across the cut") << "abcdefghiJKl" << "jk" << 10 << "abcdefghiJ" << "J" << true;
        // Six characters exactly fill a limit of six and are not cut; the next row's seventh
        // character is what sets the cut flag.
        QTest::addRow("author of six") << "林小鹿工作室" << "小鹿" << 6 << "林小鹿工作室" << "小鹿" << false;
        QTest::addRow("author of seven") << "林小鹿大工作室" << "工作" << 6 << "林小鹿大工作" << "工作" << true;
        QTest::addRow("chinese name") << "星海守护者传说" << "守护" << 10 << "星海守护者传说" << "守护" << false;
        QTest::addRow("mixed case and chinese") << "Ink狐Fox物语" << "fOX" << 10 << "Ink狐Fox物语" << "Fox" << false;
        QTest::addRow("not found") << "星海守护者" << "月影" << 10 << "星海守护者" << "" << false;
        QTest::addRow("empty keyword") << "星海守护者" << "" << 10 << "星海守护者" << "" << false;
        // Lower-casing the dotted capital I gives two units: searching the
        // lower-cased text would put the highlight one unit late.
        QTest::addRow("length-changing case") << QString::fromUtf8("İstanbul") << "stan" << 10
                                              << QString::fromUtf8("İstanbul") << "stan" << false;
        // Never half a character.
        QTest::addRow("emoji cut") << QString::fromUtf8("😀😀😀😀😀😀") << "" << 5
                                   << QString::fromUtf8("😀😀") << "" << true;
        // A keyword that is itself a surrogate pair must be found and highlighted as both of its
        // units together.
        QTest::addRow("emoji keyword") << QString::fromUtf8("ab😀cd") << QString::fromUtf8("😀") << 10
                                       << QString::fromUtf8("ab😀cd") << QString::fromUtf8("😀") << false;
    }

    void keywordHighlight()
    {
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(int, max);
        QFETCH(QString, shown);
        QFETCH(QString, highlighted);
        QFETCH(bool, cut);
        // The last constructor flag is tied to the limit: it is set for every limit-10 row and
        // clear for the author rows and the emoji cut, so one table covers both forms.
        VEXOFontView view(QRect(10, 5, 177, 30), text, keyword, max, max == 10);
        QCOMPARE(view.shownText(), shown);
        QCOMPARE(view.highlightedText(), highlighted);
        QCOMPARE(view.isCut(), cut);
        // The highlight range must be ordered and lie inside the shown text even when the keyword
        // is missing, empty or beyond the cut.
        QVERIFY(view.highLightBeginIndex() <= view.highLightEndIndex());
        QVERIFY(view.highLightEndIndex() <= shown.size());
        // A cut text makes the view as wide as what it draws; a whole one
        // keeps its frame.
        QCOMPARE(view.geometry().topLeft(), QPoint(10, 5));
        // A cut view keeps its top-left but becomes at least as wide as the shown text plus "..."
        // in its own font. An uncut view keeps the 177-point width it was built with.
        if (cut) {
            const QFontMetricsF fm(view.textFont());
            QVERIFY(view.width() >= fm.horizontalAdvance(shown + QStringLiteral("...")));
        } else {
            QCOMPARE(view.width(), 177);
        }
    }

    // Every drawing keeps the keywords inside the cloud: the x rule, the
    // first top, the gaps, the height limit, each keyword once.
    void cloudLayoutStaysInBounds_data()
    {
        // Rows choose how many keywords to draw, how long each one is and the orientation; 1 is
        // portrait and any other value here is landscape.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("orientation");
        QTest::addRow("none") << 0 << 4 << 3;
        QTest::addRow("one") << 1 << 4 << 3;
        QTest::addRow("ten") << 10 << 4 << 3;
        QTest::addRow("fifteen short, portrait") << 15 << 3 << 1;
        QTest::addRow("fifteen long") << 15 << 40 << 3;
        QTest::addRow("fifteen long, portrait") << 15 << 40 << 1;
        QTest::addRow("ten very long") << 10 << 400 << 3;
    }

    void cloudLayoutStaysInBounds()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, orientation);
        // A portrait cloud is 880 points tall and a landscape one 633; both start 61 points down.
        const int height = orientation == 1 ? 880 : 633;
        QList<VEXOCloudTagDTO> tags;
        for (int i = 0; i < count; ++i) {
            VEXOCloudTagDTO tag;
            // The leading number makes every title distinct, so the set check below can prove each
            // keyword is shown once. Repeating one character `length` times builds the short, long
            // and very long cases.
            tag.setCloudTag(QString::number(i) + QString(length, QChar(0x6f2b)));
            tags << tag;
        }
        // Each seed gives a different random drawing of the same list, and every check must hold
        // for all four.
        for (quint32 seed : { 1u, 7u, 1234567u, 99u }) {
            VEXOCloudTagView::setRandomSeed(seed);
            VEXOCloudTagView cloud(QRect(0, 61, 511, height));
            cloud.setComicCloudTagList(tags);
            cloud.cloudViewToOrientation(orientation);
            // The last drawing's pass count must stay within the class's cap, even for
            // 400-character keywords that cannot fit.
            QVERIFY(cloud.lastPassCount() <= VEXOCloudTagView::kMaxPasses);
            // At most ten keywords become buttons: with fifteen tags, buttons 0 to 9 exist and
            // button 10 must not, and with no tags even button 0 is missing.
            const int shown = qMin(count, 10);
            QCOMPARE(cloud.tagButton(shown), nullptr);
            QSet<QString> titles;
            int previousBottom = -1;
            for (int i = 0; i < shown; ++i) {
                platform::ImageButton* b = cloud.tagButton(i);
                QVERIFY(b);
                titles.insert(b->title());
                // Horizontal rule: the left edge lies between 9 and 449 points, and the right edge
                // plus a 16-point margin stays below 503 inside the 511-wide cloud.
                QVERIFY2(b->x() >= 9 && b->x() <= 449, qPrintable(QString::number(b->x())));
                QVERIFY(b->x() + b->width() + 16 < 503);
                // The first button starts 8 to 97 points down. Each later one starts at or below
                // the previous bottom with a gap of at most 69 points, so the buttons run top to
                // bottom without overlapping.
                if (i == 0) {
                    QVERIFY(b->y() >= 8 && b->y() <= 97);
                } else {
                    QVERIFY(b->y() >= previousBottom);
                    QVERIFY(b->y() - previousBottom <= 69);
                }
                previousBottom = b->y() + b->height();
                // A hidden button may lie past the height limit; only the visible ones must end
                // inside it.
                if (b->isVisible())
                    QVERIFY2(b->y() + b->height() <= cloud.heightLimit(), qPrintable(QString::number(b->y())));
            }
            QCOMPARE(titles.size(), shown);
            QVERIFY(cloud.heightLimit() <= height);
        }
        VEXOCloudTagView::setRandomSeed(std::nullopt);
    }

    // Fewer keywords than the drawing before: the later buttons keep theirs.
    void fewerKeywordsKeepTheOlderButtons()
    {
        // A fixed seed makes the first drawing repeat, so the tenth button and its title are
        // known.
        VEXOCloudTagView::setRandomSeed(3);
        QList<VEXOCloudTagDTO> tags;
        for (int i = 0; i < 10; ++i) {
            VEXOCloudTagDTO tag;
            tag.setCloudTag(QStringLiteral("词%1").arg(i));
            tags << tag;
        }
        VEXOCloudTagView cloud(QRect(0, 61, 511, 633));
        cloud.setComicCloudTagList(tags);
        cloud.cloudViewToOrientation(3);
        const QString tenth = cloud.tagButton(9)->title();
        // Redrawing with only four keywords must leave button 9 in place with its old title.
        // Tapping it must still send that title to the delegate.
        cloud.setComicCloudTagList(tags.mid(0, 4));
        cloud.drewCloudView();
        QCOMPARE(cloud.tagButton(9)->title(), tenth);
        QStringList searched;
        // A local delegate that appends each keyword it receives to the caller's list; `out` must
        // be set before the tap.
        struct Recorder : VEXOCloudTagViewDelegate {
            QStringList* out;
            void enterComicList(const QString& k) override { *out << k; }
        } recorder;
        recorder.out = &searched;
        cloud.setDelegate(&recorder);
        cloud.show();
        // The synthetic tap reaches the button only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        PERSON_TAP(cloud.tagButton(9));
        QCOMPARE(searched, QStringList { tenth });
        VEXOCloudTagView::setRandomSeed(std::nullopt);
    }

    void sortCellShowsTheRecord()
    {
        testsupport::TestHome home;
        VEXOSortCell cell(QStringLiteral("VEXOSortCell"));
        cell.resize(511, 156);
        VEXOSortDTO comic;
        comic.setComicName(QStringLiteral("星海守护者"));
        comic.setComicAuthor(QStringLiteral("林小鹿"));
        comic.setComicClickTotal(QStringLiteral("12345"));
        comic.setComicDescription(QString(120, QChar(0x5b57)));
        comic.setComicAccredit(1);
        // One day and ten seconds back lands in the yesterday bucket, clear of the 86400-second
        // edge, and stays there however long the test runs before the label is set.
        comic.setComicLastUpdate(QDateTime::currentDateTimeUtc().addDays(-1).addSecs(-10));
        cell.setComicList(comic);
        QCOMPARE(cell.nameLabel()->text(), comic.comicName());
        QCOMPARE(cell.clickLabel()->text(), QStringLiteral("12345"));
        QCOMPARE(cell.updateAgeLabel()->text(), QStringLiteral("昨天更新"));
        // A 120-character description wraps to three lines inside 51 points; the one-character
        // description further down takes one line.
        QCOMPARE(cell.descriptionLabel()->numberOfLines(), 3);
        QVERIFY(cell.descriptionLabel()->height() <= 51);
        // An accredit value of 1 gives the mark a picture; 0 leaves it empty.
        QVERIFY(!cell.markView()->image().isNull());
        // Plain-text format makes Qt show a name literally instead of reading it as rich text.
        QCOMPARE(cell.nameLabel()->textFormat(), Qt::PlainText);
        // With the finished flag set, the age label shows the finished text in place of an age.
        cell.setIsFinshHidden(true);
        comic.setComicDescription(QStringLiteral("短"));
        comic.setComicAccredit(0);
        cell.setComicList(comic);
        QCOMPARE(cell.updateAgeLabel()->text(), QStringLiteral("已完结"));
        QCOMPARE(cell.descriptionLabel()->numberOfLines(), 1);
        QVERIFY(cell.markView()->image().isNull());
    }

    // The row draws its fixed pictures and its texts once and keeps them:
    // a reused row must still show the next comic's texts and its own band.
    void sortRowRepaintsWhatChanged()
    {
        testsupport::TestHome home;
        VEXOSortCell cell(QStringLiteral("VEXOSortCell"));
        cell.resize(511, 156);
        VEXOSortDTO comic;
        comic.setComicName(QStringLiteral("星海守护者"));
        comic.setComicAuthor(QStringLiteral("林小鹿"));
        comic.setComicClickTotal(QStringLiteral("12345"));
        comic.setComicDescription(QStringLiteral("短"));
        comic.setComicLastUpdate(QDateTime::currentDateTimeUtc().addDays(-1));
        cell.setComicList(comic);
        // Maps a child label into the cell's coordinates, so the same region can be cut from both
        // grabs.
        const auto area = [&cell](QWidget* part) { return QRect(part->mapTo(&cell, QPoint(0, 0)), part->size()); };
        const QImage first = cell.grab().toImage();

        comic.setComicName(QStringLiteral("另一部漫画"));
        comic.setComicDescription(QString(120, QChar(0x5b57)));
        cell.setComicList(comic);
        const QImage second = cell.grab().toImage();
        // Only the name and description changed, so their regions must repaint while the unchanged
        // author region stays identical pixel for pixel.
        QVERIFY(first.copy(area(cell.nameLabel())) != second.copy(area(cell.nameLabel())));
        QVERIFY(first.copy(area(cell.descriptionLabel())) != second.copy(area(cell.descriptionLabel())));
        QCOMPARE(first.copy(area(cell.authorLabel())), second.copy(area(cell.authorLabel())));

        // The author caption is drawn on the row's white.
        const auto inked = [](const QImage& image) {
            // Any pixel with red below 200 counts as ink. Without ink, the caption area at 168,39
            // (40 by 20) would be plain white.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).red() < 200)
                        return true;
            return false;
        };
        QVERIFY(inked(second.copy(QRect(168, 39, 40, 20))));

        // The band follows the row's place in the list.
        const QRect band(300, 140, 200, 16);
        // The band starts at 0. Setting it to 1 must change the strip along the row's bottom, and
        // setting it back to 0 must restore that strip exactly.
        QCOMPARE(cell.band(), 0);
        cell.setBand(1);
        const QImage banded = cell.grab().toImage();
        QVERIFY(second.copy(band) != banded.copy(band));
        cell.setBand(0);
        QCOMPARE(cell.grab().toImage().copy(band), second.copy(band));
    }

    void descriptionLines_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("lines");
        // Description height against line count: 30 points is one line, 31 already two, 46 still
        // two and 50 three.
        QTest::addRow("30") << 30.0 << 1;
        QTest::addRow("31") << 31.0 << 2;
        QTest::addRow("40") << 40.0 << 2;
        QTest::addRow("46") << 46.0 << 2;
        QTest::addRow("50") << 50.0 << 3;
    }

    void descriptionLines()
    {
        QFETCH(qreal, height);
        QFETCH(int, lines);
        QCOMPARE(VEXOSortCell::descriptionLines(height), lines);
    }

    void linkSlidesOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::addRow("http") << "http://127.0.0.1:8765/z/event/1.html" << true;
        QTest::addRow("https") << "https://example.com/a?b=c" << true;
        QTest::addRow("upper-case scheme") << "HTTP://example.com/" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("file") << "file:///etc/passwd" << false;
        QTest::addRow("app scheme") << "inkfox://pay?code=1" << false;
        QTest::addRow("script") << "javascript:alert(1)" << false;
        QTest::addRow("relative") << "z/event/1.html" << false;
        QTest::addRow("no host") << "http:///path" << false;
    }

    void linkSlidesOpenOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QList<QUrl> urls;
        VEXOCatalogueUtility::setUrlOpener([&](const QUrl& url) { urls << url; });
        // An accepted address returns true and reaches the opener exactly once; a refused one
        // returns false and never reaches it.
        QCOMPARE(VEXOCatalogueUtility::openWebAddress(address), opened);
        QCOMPARE(urls.size(), opened ? 1 : 0);
        // The opener is a process-wide hook, so it is cleared before the next row installs its
        // own.
        VEXOCatalogueUtility::setUrlOpener({});
    }
};

QTEST_MAIN(TestCataloguePieces)
#include "tst_cataloguepieces.moc"
