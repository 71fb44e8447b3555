// Where page comments sit, without widgets: the page-image and screen
// rectangles and their conversions (the zoom extremes, both orientations and
// the pages that cannot take a comment), the bubbles of a bubble page, and
// the fan of the comment edit menu.

#include "reader/VEXOTucaoEditMenuView.h"
#include "reader/VEXOTucaoGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

// Checks the widget-free geometry behind page comments with table-driven Qt Test slots, where each
// _data slot lists rows and its partner fetches and compares them. The conversions rows map an
// image-pixel rectangle to screen points with toScreen and map the expected screen rectangle back
// with toImage, so every row pins down a round trip and its truncation. bubbleFrame,
// bubblesPerPage and bubblePageCount cover bubble pages, and rotationForPoint, containerFrame and
// itemPoint cover the fan menu. The metatype declarations let these value and optional types
// travel through QTest columns.
Q_DECLARE_METATYPE(VEXOPageGeometry)
Q_DECLARE_METATYPE(VEXOImageRect)
Q_DECLARE_METATYPE(VEXOScreenRect)
Q_DECLARE_METATYPE(std::optional<VEXOScreenRect>)
Q_DECLARE_METATYPE(std::optional<VEXOImageRect>)

namespace {

// Fills the five geometry fields the rows vary; origin defaults to a null point, so most rows put
// the page view at the screen's top-left.
VEXOPageGeometry page(QSize image, qreal fitted, qreal zoom, QPointF offset, QPointF origin = QPointF())
{
    VEXOPageGeometry g;
    g.imageSize = image;
    g.fittedWidth = fitted;
    g.zoom = zoom;
    g.contentOffset = offset;
    g.viewOrigin = origin;
    return g;
}

// Renders an optional rectangle as one string, with "none" when absent, so QCOMPARE compares
// presence and values at once and a mismatch prints both rectangles readably.
QString text(const std::optional<VEXOScreenRect>& r)
{
    return r ? QStringLiteral("(%1,%2,%3,%4)").arg(r->x).arg(r->y).arg(r->width).arg(r->height) : QStringLiteral("none");
}

QString text(const std::optional<VEXOImageRect>& r)
{
    return r ? QStringLiteral("(%1,%2,%3,%4)").arg(r->x).arg(r->y).arg(r->width).arg(r->height) : QStringLiteral("none");
}

} // namespace

class TestTucaoGeometry : public QObject {
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<VEXOPageGeometry>("geometry");
        QTest::addColumn<VEXOImageRect>("onPage");
        QTest::addColumn<std::optional<VEXOScreenRect>>("inEditor");
        QTest::addColumn<std::optional<VEXOImageRect>>("sent");

        // Scale is fittedWidth × zoom / image width, 750 × 1 / 1500 = 0.5, so this rectangle
        // becomes x 50, y 200 × 0.5 − 50 = 50, width 25, height 10, and dividing back gives it
        // unchanged. At zoom 0.6 the scale is 0.3 and the negative offset −150 adds 150, giving x
        // 30 + 150 = 180 and y 60.
        const VEXOImageRect example { 100, 200, 50, 20 };
        // 1500 pixels shown 750 points wide, scrolled down by 50.
        QTest::newRow("worked example, half size, scrolled 50")
            << page({ 1500, 3000 }, 750, 1, { 0, 50 }) << example
            << std::optional<VEXOScreenRect>({ 50, 50, 25, 10 }) << std::optional<VEXOImageRect>(example);
        // Zoomed out to the least, the narrower page stands in the middle.
        QTest::newRow("least zoom 0.6, centred")
            << page({ 1500, 3000 }, 750, 0.6, { -150, 0 }) << example
            << std::optional<VEXOScreenRect>({ 180, 60, 15, 6 }) << std::optional<VEXOImageRect>(example);
        // Scale 750 × 1.64 / 1500 = 0.82: x = 410 − 300 = 110, while 600 × 0.82 falls just under
        // 492 and truncates, so y is 91. Back, 491 / 0.82 = 598.8 truncates to 598, losing two
        // pixels. The next two rows truncate the same way: 20 × 1.28 = 25.6 shows as 25 and 25 /
        // 1.28 = 19.5 sends 19; 20 × 0.64 = 12.8 shows as 12 and 12 / 0.64 = 18.75 sends 18.
        QTest::newRow("most zoom 1.64, scrolled both ways")
            << page({ 1500, 3000 }, 750, 1.64, { 300, 400 }) << VEXOImageRect { 500, 600, 100, 50 }
            << std::optional<VEXOScreenRect>({ 110, 91, 82, 41 }) // 491.99999... truncated
            << std::optional<VEXOImageRect>({ 500, 598, 100, 50 });
        // A tall page on a landscape screen: 800 pixels over 1024 points.
        QTest::newRow("landscape, tall page, truncation")
            << page({ 800, 1200 }, 1024, 1, { 0, 100 }) << example
            << std::optional<VEXOScreenRect>({ 128, 156, 64, 25 }) << std::optional<VEXOImageRect>({ 100, 200, 50, 19 });
        // A wide page on a portrait screen is shorter than the screen and
        // centred: the offset is the negative inset.
        QTest::newRow("portrait, short page centred")
            << page({ 1200, 800 }, 768, 1, { 0, -256 }) << example
            << std::optional<VEXOScreenRect>({ 64, 384, 32, 12 }) << std::optional<VEXOImageRect>({ 100, 200, 50, 18 });
        // viewOrigin is added after scaling: the first row's page lands 30 points lower, at y 80,
        // and taking it off again sends the original rectangle.
        QTest::newRow("page view below the screen's top")
            << page({ 1500, 3000 }, 750, 1, { 0, 50 }, { 0, 30 }) << example
            << std::optional<VEXOScreenRect>({ 50, 80, 25, 10 }) << std::optional<VEXOImageRect>(example);
        // Neither direction clips to the page: x −40 scales to −20 and back to −40.
        QTest::newRow("comment dragged past the page's left edge")
            << page({ 1500, 3000 }, 750, 1, { 0, 0 }) << VEXOImageRect { -40, 10, 60, 20 }
            << std::optional<VEXOScreenRect>({ -20, 5, 30, 10 }) << std::optional<VEXOImageRect>({ -40, 10, 60, 20 });

        // Each degenerate geometry below gives no rectangle either way; inEditor is then absent,
        // so toImage is fed the zero rectangle from value_or and must still refuse it.
        const std::optional<VEXOScreenRect> noScreen;
        const std::optional<VEXOImageRect> noImage;
        QTest::newRow("no image (placeholder or failed page)") << page(QSize(), 768, 1, {}) << example << noScreen << noImage;
        QTest::newRow("zero-size image") << page({ 0, 0 }, 768, 1, {}) << example << noScreen << noImage;
        QTest::newRow("image without width") << page({ 0, 1200 }, 768, 1, {}) << example << noScreen << noImage;
        QTest::newRow("image without height") << page({ 800, 0 }, 768, 1, {}) << example << noScreen << noImage;
        QTest::newRow("zoom 0") << page({ 800, 1200 }, 768, 0, {}) << example << noScreen << noImage;
        QTest::newRow("view without width") << page({ 800, 1200 }, 0, 1, {}) << example << noScreen << noImage;
        QTest::newRow("offset not a number")
            << page({ 800, 1200 }, 768, 1, { 0, std::numeric_limits<qreal>::quiet_NaN() }) << example << noScreen
            << noImage;
        // A scale of 1e12 puts the screen rectangle near 1e15, past the int range, so toScreen
        // gives none, yet the zero rectangle fed back converts to all zeros.
        QTest::newRow("beyond the integers")
            << page({ 1, 1 }, 1e12, 1, {}) << VEXOImageRect { 1000, 1000, 1000, 1000 } << noScreen
            << std::optional<VEXOImageRect>({ 0, 0, 0, 0 });
    }
    // toImage starts from the table's editor rectangle rather than from toScreen's result, so a
    // wrong toScreen does not hide a wrong toImage.
    void conversions()
    {
        QFETCH(VEXOPageGeometry, geometry);
        QFETCH(VEXOImageRect, onPage);
        QFETCH(std::optional<VEXOScreenRect>, inEditor);
        QFETCH(std::optional<VEXOImageRect>, sent);
        const std::optional<VEXOScreenRect> screen = VEXOTucaoGeometry::toScreen(onPage, geometry);
        QCOMPARE(text(screen), text(inEditor));
        // What the editor sends is worked out from its screen rectangle.
        const VEXOScreenRect editorRect = inEditor.value_or(VEXOScreenRect { 0, 0, 0, 0 });
        QCOMPARE(text(VEXOTucaoGeometry::toImage(editorRect, geometry)), text(sent));
        // Converting again (a retry after a failure) gives the same.
        QCOMPARE(text(VEXOTucaoGeometry::toImage(editorRect, geometry)), text(sent));
    }

    // bubbleFrame scales by shown size over image size without rounding: 750 / 1500 halves the
    // rectangle, and 1230 / 1500 = 0.82 gives a height of 20 × 0.82 = 16.4.
    void bubbleFrames_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("shown");
        QTest::addColumn<QRectF>("expected"); // null: none
        QTest::newRow("half size") << QSize(1500, 3000) << QSizeF(750, 1500) << QRectF(50, 100, 25, 10);
        QTest::newRow("zoomed 1.64, unrounded") << QSize(1500, 3000) << QSizeF(1230, 2460) << QRectF(82, 164, 41, 16.4);
        QTest::newRow("no image") << QSize() << QSizeF(768, 1024) << QRectF();
        QTest::newRow("shown at no size") << QSize(1500, 3000) << QSizeF(0, 0) << QRectF();
    }
    void bubbleFrames()
    {
        QFETCH(QSize, image);
        QFETCH(QSizeF, shown);
        QFETCH(QRectF, expected);
        const std::optional<QRectF> frame = VEXOTucaoGeometry::bubbleFrame({ 100, 200, 50, 20 }, image, shown);
        QCOMPARE(frame.has_value(), !expected.isNull());
        if (frame) {
            // Compared within 1e-9 because scaled values such as 16.4 are not exact in binary
            // floating point.
            QVERIFY(std::abs(frame->x() - expected.x()) < 1e-9 && std::abs(frame->y() - expected.y()) < 1e-9);
            QVERIFY(std::abs(frame->width() - expected.width()) < 1e-9);
            QVERIFY(std::abs(frame->height() - expected.height()) < 1e-9);
        }
    }

    // One bubble per 45000 image pixels, rounded down but never below one: 800 × 1200 = 960000
    // pixels gives 21, and 60 bubbles over 21 per page need 3 pages. The page count stays at least
    // one even with no bubbles; the last row has 3.6e9 pixels, beyond a 32-bit int, yet expects
    // 80000.
    void bubblePages_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        QTest::newRow("800 x 1200, 60 bubbles") << QSize(800, 1200) << 60 << 21 << 3;
        QTest::newRow("exactly 45000 pixels") << QSize(300, 150) << 3 << 1 << 3;
        QTest::newRow("smaller than 45000 pixels") << QSize(100, 100) << 4 << 1 << 4;
        QTest::newRow("failed page") << QSize() << 5 << 1 << 5;
        QTest::newRow("zero-size image") << QSize(0, 900) << 2 << 1 << 2;
        QTest::newRow("no bubbles") << QSize(800, 1200) << 0 << 21 << 1;
        QTest::newRow("huge image") << QSize(60000, 60000) << 10 << 80000 << 1;
    }
    void bubblePages()
    {
        QFETCH(QSize, image);
        QFETCH(int, count);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(VEXOTucaoGeometry::bubblesPerPage(image), perPage);
        QCOMPARE(VEXOTucaoGeometry::bubblePageCount(count, VEXOTucaoGeometry::bubblesPerPage(image)), pages);
    }

    // In landscape each screen quarter picks one quarter turn: top right π, bottom left 0, top
    // left π/2, bottom right 3π/2. The portrait rows put x 450 left of the split and x 512 on its
    // right, where the upper point turns 3π/2 rather than landscape's π.
    void fanTurn_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<qreal>("rotation");
        QTest::newRow("landscape top right") << QPointF(900, 100) << true << M_PI;
        QTest::newRow("landscape bottom left") << QPointF(100, 700) << true << 0.0;
        QTest::newRow("landscape top left") << QPointF(100, 100) << true << M_PI / 2;
        QTest::newRow("landscape bottom right") << QPointF(900, 700) << true << 3 * M_PI / 2;
        QTest::newRow("portrait split at x 512") << QPointF(450, 100) << false << M_PI / 2;
        QTest::newRow("on the split, above") << QPointF(512, 100) << false << 3 * M_PI / 2;
        QTest::newRow("on the split, below") << QPointF(512, 900) << false << 0.0;
    }
    void fanTurn()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, landscape);
        QFETCH(qreal, rotation);
        // QCOMPARE on qreal uses Qt's fuzzy comparison, so a computed rotation matches M_PI
        // multiples within relative precision.
        QCOMPARE(VEXOTucaoEditMenuView::rotationForPoint(point, landscape), rotation);
    }

    // In every row the container is 245 × 245 and opens from topLeft toward the fan's side: at
    // rotation 0 it reaches 240 points up (700 to 460), at π 240 points left (900 to 660), at 3π/2
    // both. first and last are items 0 and 4 of five.
    void fanItems_data()
    {
        QTest::addColumn<qreal>("rotation");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QRect>("container");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        QTest::newRow("pi/2: right and down") << M_PI / 2 << QPoint(100, 100) << QRect(100, 100, 245, 245)
                                              << QPointF(227, 12) << QPointF(20.8, 231.6);
        QTest::newRow("0: up and right") << 0.0 << QPoint(100, 700) << QRect(100, 460, 245, 245) << QPointF(14, 17)
                                         << QPointF(233.6, 223.2);
        QTest::newRow("pi: down and left") << M_PI << QPoint(900, 100) << QRect(660, 100, 245, 245)
                                           << QPointF(232, 230) << QPointF(12.4, 23.8);
        QTest::newRow("3pi/2: left and up") << 3 * M_PI / 2 << QPoint(900, 700) << QRect(660, 460, 245, 245)
                                            << QPointF(16, 233) << QPointF(222.2, 13.4);
    }
    void fanItems()
    {
        QFETCH(qreal, rotation);
        QFETCH(QPoint, topLeft);
        QFETCH(QRect, container);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        QPointF centre;
        // containerFrame also writes the fan's centre through the pointer, and each itemPoint call
        // below needs that centre.
        QCOMPARE(VEXOTucaoEditMenuView::containerFrame(rotation, topLeft, &centre), container);
        const QPointF item0 = VEXOTucaoEditMenuView::itemPoint(0, 5, 220, centre, rotation);
        const QPointF item4 = VEXOTucaoEditMenuView::itemPoint(4, 5, 220, centre, rotation);
        // A 0.1 tolerance because the expected ends are written to one decimal.
        QVERIFY2(QLineF(item0, first).length() < 0.1, qPrintable(QStringLiteral("%1,%2").arg(item0.x()).arg(item0.y())));
        QVERIFY2(QLineF(item4, last).length() < 0.1, qPrintable(QStringLiteral("%1,%2").arg(item4.x()).arg(item4.y())));
        // Every item stays inside the container, 220 points from the centre.
        for (int i = 0; i < 5; ++i) {
            const QPointF p = VEXOTucaoEditMenuView::itemPoint(i, 5, 220, centre, rotation);
            QVERIFY(std::abs(QLineF(p, centre).length() - 220) < 1e-6);
            // Testing against a 245 box at the origin shows item points are relative to the
            // container, not to the screen.
            QVERIFY(QRectF(0, 0, 245, 245).contains(p));
        }
    }
};

QTEST_MAIN(TestTucaoGeometry)
#include "tst_tucaogeometry.moc"
