// The road's page-comment step: in the reader, a tap on the page shows the
// page-comment menu; its holder opens the fan; the comments are shown; a
// comment is written as the signed-in reader, its bubble seen on the page,
// then held and deleted.

#include "MainRoad.h"

#include "ScreenPictures.h"
#include "ScreenText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

using namespace road;

namespace {

// The page-comment menu in landscape: the holder in the lower right
// corner, the strip along the bottom left, and the fan of five 50-point
// buttons above the holder, 55 apart: show, previous, next, play, write.
const QRect kHolder(968, 712, 56, 56);
const QRect kStrip(0, 747, 240, 21);
QRect fanButton(int tag)
{
    return QRect(974, 708 - 275 + 55 * (tag - 700), 50, 50);
}
// The comment input's panel while its field has the keyboard (landscape),
// and its confirm button.
const QPoint kInputConfirm(312 + 80 + 40, 84 + 100 + 15);
// A comment placed at p (left of x 384, above y 512) opens its edit fan to
// the right and down, its centre 7 right and 12 below p: confirm 220 to the
// right of it, delete 21.6 degrees further round.
QPoint editItem(QPoint p, int index)
{
    const QPoint centre = p + QPoint(7, 12);
    return index == 0 ? centre + QPoint(220, 0) : centre + QPoint(204, 81);
}
const QString kText = QStringLiteral("inkfoxroad7");

QImage asset(const QString& name)
{
    return QImage(sourcePath(QStringLiteral("assets/images/") + name));
}

// A picture of the app's laid over white, as its transparent corners show
// on a page.
QImage overWhite(const QImage& picture)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}

// Whether region of shot looks more like picture a than like b (two
// versions of one button).
bool likerThan(const QImage& shot, const QRect& region, const QString& a, const QString& b)
{
    return ScreenPictures::likeness(shot, region, overWhite(asset(a)))
        > ScreenPictures::likeness(shot, region, overWhite(asset(b)));
}

// The share of a region's pixels in the app's green: the holder's disc (its
// labels and the bar around it take the rest), or the ring and icon of a
// fan button (about a tenth of its square).
double holderGreen(const QImage& shot, const QRect& region)
{
    int green = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            green += qAbs(c.red() - 102) < 20 && qAbs(c.green() - 160) < 20 && c.blue() < 30 ? 1 : 0;
        }
    }
    return double(green) / (region.width() * region.height());
}

} // namespace

void tst_MainRoad::step5b_pageComments()
{
    QVERIFY(m_signedIn);
    openComicFromHome();
    if (QTest::currentTestFailed())
        return;
    // Back where the reading stopped.
    m_x.tap(kReadButton.center());
    waitForPage(m_turnedTo, QStringLiteral("reader"));
    if (QTest::currentTestFailed())
        return;

    // A spot for the new comment that none of the page's comments covers,
    // the page being fitted to the screen's width.
    const QJsonObject pageInfo = m_pages.at(m_turnedTo - 1).toObject();
    const QString imageId = pageInfo.value(QStringLiteral("image_id")).toString();
    const double scale = 1024.0 / pageInfo.value(QStringLiteral("width")).toInt();
    const QJsonArray onPage = m_site.getJson(QStringLiteral("ios/pad/get_tucao.php?image_id=%1&last_id=100000000&page_size=200&type=next_page")
                                                 .arg(imageId))
                                  .value(QStringLiteral("list"))
                                  .toArray();
    std::optional<QPoint> spot;
    for (const QPoint candidate : { QPoint(120, 150), QPoint(300, 300), QPoint(120, 420), QPoint(250, 120), QPoint(80, 250) }) {
        const QRect room(candidate - QPoint(10, 10), QSize(180, 40));
        bool free = true;
        for (const QJsonValue& v : onPage) {
            const QJsonObject t = v.toObject();
            const QRectF shown(t.value(QStringLiteral("x")).toDouble() * scale, t.value(QStringLiteral("y")).toDouble() * scale,
                t.value(QStringLiteral("width")).toDouble() * scale, t.value(QStringLiteral("height")).toDouble() * scale);
            free = free && !shown.intersects(room);
        }
        if (free) {
            spot = candidate;
            break;
        }
    }
    QVERIFY2(spot, "every spot of the page is taken by comments");

    // A tap on the page: the bars, and the page-comment menu with them.
    const QImage reading = screen();
    m_x.tap(QPoint(512, 384));
    QVERIFY2(waitForChange(kReaderTopBar, reading, 10000, 3), "the reader's menu does not show");
    QVERIFY(waitForStill(kScreen, 10000));
    const QImage tapped = shot(QStringLiteral("menu"));
    QVERIFY2(holderGreen(reading, kHolder) < 0.1, "the page-comment menu's holder shows before a tap");
    QVERIFY2(holderGreen(tapped, kHolder) > 0.4, "a tap on the page does not show the page-comment menu's holder");
    QVERIFY2(ScreenText::find(tapped, kStrip, QStringLiteral("电量"), 9, 12).score >= kTextLikeness,
        "the page-comment menu's status strip does not show");

    // The holder opens the fan.
    m_x.tap(kHolder.center());
    QVERIFY(waitForStill(kScreen, 10000));
    const QImage fan = shot(QStringLiteral("fan-open"));
    for (int tag = 700; tag <= 704; ++tag) {
        QVERIFY2(holderGreen(tapped, fanButton(tag)) < 0.05 && holderGreen(fan, fanButton(tag)) > 0.06,
            qPrintable(QStringLiteral("the holder does not open the fan's button %1").arg(tag)));
    }
    QVERIFY2(likerThan(fan, fanButton(704), QStringLiteral("tucaoedit.png"), QStringLiteral("tucaoshow.png")),
        "the fan's last button is not the write button");
    QVERIFY2(likerThan(fan, fanButton(700), QStringLiteral("tucaoshow.png"), QStringLiteral("tucaohide.png")),
        "the fan does not offer to show the comments");

    // Show the comments: the button now offers to hide them.
    m_x.tap(fanButton(700).center());
    QVERIFY2(waitUntil([&] {
        return likerThan(screen(), fanButton(700), QStringLiteral("tucaohide.png"), QStringLiteral("tucaoshow.png"));
    }, 5000), "the show button does not turn into the hide button");
    shot(QStringLiteral("comments-shown"));

    // Write one.
    m_site.clearLog();
    m_x.tap(fanButton(704).center());
    QVERIFY2(waitForText(QRect(312, 70, 400, 160), QStringLiteral("确定"), 10000, 13, 17), "the comment input does not open");
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("input"));
    QVERIFY(m_x.type(kText));
    m_x.tap(kInputConfirm);
    QVERIFY(waitForStill(kScreen, 10000));
    shot(QStringLiteral("placing"));
    m_x.tap(*spot);
    QVERIFY(waitForStill(kScreen, 10000));
    const QImage editing = shot(QStringLiteral("editing"));
    const QRect confirm(editItem(*spot, 0) - QPoint(25, 25), QSize(50, 50));
    QVERIFY2(holderGreen(editing, confirm) > 0.06
            && likerThan(editing, confirm, QStringLiteral("tucaosucceed.png"), QStringLiteral("tucaodelete.png")),
        "the edit fan does not open beside the new comment");
    m_x.tap(editItem(*spot, 0));
    QVERIFY2(waitForRequest(QStringLiteral("ios/pad/add_tucao.php"), {}, 15000), "no new comment reached the site");
    const QJsonObject add = m_site.requests(QStringLiteral("ios/pad/add_tucao.php")).first();
    const QJsonObject form = add.value(QStringLiteral("form")).toObject();
    QCOMPARE(form.value(QStringLiteral("content")).toString(), kText);
    QCOMPARE(form.value(QStringLiteral("image_id")).toString(), imageId);
    // Its bubble, where it was placed.
    const QRect bubbleArea(spot->x() - 4, spot->y() - 6, 160, 30);
    // Small text on a see-through bubble over the page scores lower than a
    // label on a plain ground.
    constexpr double kBubbleLikeness = 0.65;
    const std::optional<QRect> bubble = waitForText(bubbleArea, kText, 10000, 9, 13, kBubbleLikeness);
    QVERIFY2(bubble, "the new comment's bubble does not show");
    // The notice goes; it takes every touch while it shows.
    QVERIFY(waitForStill(kScreen, 10000));
    QTest::qWait(1200);
    shot(QStringLiteral("written"));

    // Held, it opens its editor; delete.
    m_site.clearLog();
    m_x.drag(bubble->center(), bubble->center(), 50, 1, 1200);
    QVERIFY(waitForStill(kScreen, 10000));
    const QImage held = shot(QStringLiteral("held"));
    const QRect remove(editItem(*spot, 1) - QPoint(25, 25), QSize(50, 50));
    QVERIFY2(holderGreen(held, remove) > 0.06
            && likerThan(held, remove, QStringLiteral("tucaodelete.png"), QStringLiteral("tucaosucceed.png")),
        "holding the own comment does not open its edit fan");
    m_x.tap(editItem(*spot, 1));
    QVERIFY2(waitForRequest(QStringLiteral("ios/pad/delete_tucao.php"), {}, 15000), "no deletion reached the site");
    QVERIFY2(waitUntil([&] { return ScreenText::find(screen(), bubbleArea, kText, 9, 13).score < kBubbleLikeness - 0.2; }, 10000),
        "the deleted comment's bubble stays");
    QVERIFY(waitForStill(kScreen, 10000));
    QTest::qWait(1200);
    shot(QStringLiteral("deleted"));
    const QJsonArray after = m_site.getJson(QStringLiteral("ios/pad/get_tucao.php?image_id=%1&last_id=100000000&page_size=200&type=next_page")
                                                .arg(imageId))
                                 .value(QStringLiteral("list"))
                                 .toArray();
    for (const QJsonValue& v : after)
        QVERIFY2(v.toObject().value(QStringLiteral("content")).toString() != kText, "the comment is still on the site");

    // Leave: the bars, then back.
    const QImage before = screen();
    m_x.tap(QPoint(512, 600));
    QVERIFY(waitForChange(kReaderTopBar, before, 10000, 3));
    QVERIFY(waitForStill(kScreen, 10000));
    m_x.tap(kReaderBack);
    QVERIFY2(waitForText(kComicName, m_comicName, 15000, 18, 24), "leaving the reader does not bring back the comic page");
    QVERIFY(waitForStill(kScreen, 10000));
}
