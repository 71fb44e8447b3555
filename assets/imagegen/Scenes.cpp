/*
 * Composes full pictures from the paint helpers: theme backgrounds and their framed thumbnails,
 * welcome pages, hint cards, cover, banner and face placeholders, paper grain and shelf planks.
 * Each function draws into the rectangle it is given, sizing most parts as fractions of that
 * rectangle so one routine serves any output size. Each function saves and restores the painter
 * around its own changes. Random detail comes from QRandomGenerator seeded with a fixed or
 * caller-given value, so the same inputs give the same picture.
 */
#include "Scenes.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

using namespace paint;

namespace scenes {

namespace {

// Builds a closed band whose top edge is a sine sampled at 65 points across r. base is the mean
// ridge height and amplitude the swing, both as fractions of r's height. waves counts half-periods
// across the width, and phase shifts the curve. For r 100 tall with base 0.62 and amplitude 0.05,
// the ridge stays between y 57 and 67. Starting and ending at the bottom corners makes the fill
// reach r's bottom.
QPainterPath hills(const QRectF& r, qreal base, qreal amplitude, qreal phase, int waves)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    for (int i = 0; i <= 64; ++i) {
        const qreal x = r.left() + r.width() * i / 64.0;
        const qreal y = r.top() + r.height() * base
            - amplitude * r.height() * std::sin(phase + waves * M_PI * i / 64.0);
        path.lineTo(x, y);
    }
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

// Any variant other than 0, 1 or 2 falls through to the ink mountains. The pen is cleared once, so
// every later shape is fill-only.
void theme(QPainter& p, const QRectF& r, int variant)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (variant) {
    case 0: { // Green hills under a bright sky.
        verticalGradient(p, r, QColor(170, 215, 235), QColor(235, 245, 220));
        QRadialGradient sun(r.left() + r.width() * 0.78, r.top() + r.height() * 0.2, r.width() * 0.12);
        sun.setColorAt(0, QColor(255, 250, 220));
        sun.setColorAt(1, QColor(255, 250, 220, 0));
        p.setBrush(sun);
        p.drawEllipse(QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.2), r.width() * 0.12, r.width() * 0.12);
        p.setBrush(QColor(180, 215, 120));
        // Hill layers are painted back to front, each lower and in a stronger colour, so nearer
        // hills cover farther ones.
        p.drawPath(hills(r, 0.62, 0.05, 0.4, 3));
        p.setBrush(QColor(135, 185, 60));
        p.drawPath(hills(r, 0.74, 0.06, 1.7, 2));
        p.setBrush(colors::green);
        p.drawPath(hills(r, 0.86, 0.04, 2.5, 4));
        break;
    }
    case 1: { // Night sky with stars and a moon.
        verticalGradient(p, r, QColor(16, 28, 58), QColor(52, 70, 110));
        // The fixed seed gives the same star field on every render. It draws 160 stars in the
        // upper 70 percent, with radius 0.6 to under 2.2 and alpha 120 to 254.
        QRandomGenerator rng(7);
        for (int i = 0; i < 160; ++i) {
            const QPointF pt(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height() * 0.7));
            const qreal size = 0.6 + rng.bounded(1.6);
            p.setBrush(QColor(255, 255, 240, 120 + rng.bounded(135)));
            p.drawEllipse(pt, size, size);
        }
        p.setBrush(QColor(250, 240, 200));
        const QPointF moon(r.left() + r.width() * 0.25, r.top() + r.height() * 0.22);
        p.drawEllipse(moon, r.width() * 0.06, r.width() * 0.06);
        // A second, slightly smaller dark disc offset right and up covers part of the moon,
        // leaving a crescent.
        p.setBrush(QColor(24, 38, 72));
        p.drawEllipse(moon + QPointF(r.width() * 0.025, -r.width() * 0.015), r.width() * 0.055, r.width() * 0.055);
        p.setBrush(QColor(28, 44, 60));
        p.drawPath(hills(r, 0.84, 0.05, 0.9, 3));
        break;
    }
    case 2: { // A town at sunset.
        verticalGradient(p, r, QColor(250, 170, 90), QColor(252, 226, 190));
        p.setBrush(QColor(255, 236, 160));
        p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.62), r.width() * 0.14, r.width() * 0.14);
        // Draws two rows of blocks. The back row advances by 0.9 of each width, so neighbours
        // overlap. The front row starts 20 pixels left of r so its first block is cut at the edge,
        // and its blocks abut.
        QRandomGenerator rng(11);
        qreal x = r.left();
        p.setBrush(QColor(150, 80, 60));
        while (x < r.right()) {
            const qreal w = r.width() * (0.04 + rng.bounded(0.06));
            const qreal h = r.height() * (0.12 + rng.bounded(0.2));
            p.drawRect(QRectF(x, r.bottom() - h, w, h));
            x += w * 0.9;
        }
        p.setBrush(QColor(110, 55, 45));
        x = r.left() - 20;
        while (x < r.right()) {
            const qreal w = r.width() * (0.05 + rng.bounded(0.05));
            const qreal h = r.height() * (0.06 + rng.bounded(0.12));
            p.drawRect(QRectF(x, r.bottom() - h, w, h));
            x += w;
        }
        break;
    }
    default: { // Ink-wash mountains on warm paper.
        verticalGradient(p, r, QColor(246, 241, 228), QColor(236, 228, 208));
        p.setBrush(QColor(90, 90, 90, 60));
        p.drawPath(hills(r, 0.55, 0.12, 0.3, 3));
        p.setBrush(QColor(60, 60, 60, 90));
        p.drawPath(hills(r, 0.7, 0.1, 1.9, 2));
        p.setBrush(QColor(40, 40, 40, 130));
        p.drawPath(hills(r, 0.85, 0.06, 0.8, 5));
        p.setBrush(QColor(200, 50, 40, 200));
        p.drawEllipse(QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.18), r.width() * 0.04, r.width() * 0.04);
        break;
    }
    }
    p.restore();
}

// Clips the theme to a rect inset 3 pixels with 6-pixel corners. Clipping is then turned off
// before a 3-pixel white frame is stroked centred 2.5 pixels in. That frame spans insets 0.5 to 4,
// so it covers the clipped edge.
void themeThumbnail(QPainter& p, const QRectF& r, int variant)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
    p.setClipPath(clip);
    theme(p, r, variant);
    p.setClipping(false);
    p.setPen(QPen(colors::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
    p.restore();
}

// page must be 0 to 4 because it indexes the three five-entry tables directly. The layout uses
// unit, the smaller side of r. On a 1080 by 1920 page, the art circle is 475.2 wide with its top
// at 307.2, and the title starts at 858.
void welcome(QPainter& p, const QRectF& r, int page)
{
    static const char* const titles[] = { "海量漫画 随心阅读", "离线下载 随时随地", "吐槽互动 乐在其中",
        "书架同步 追更不漏", "Inkfox漫画" };
    static const char* const lines[] = { "热门连载每日更新，分类清晰一找就有", "一键下载整本漫画，没有网络也能看",
        "在画面上写下你的吐槽，和大家一起看", "登录账号，书架与阅读记录多端同步", "轻触屏幕，开始阅读" };
    static const Icon icons[] = { Icon::Book, Icon::Download, Icon::Comment, Icon::Sync, Icon::Play };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    verticalGradient(p, r, QColor(245, 245, 245), QColor(226, 238, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(102, 160, 1, 40));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.1, r.top() + r.height() * 0.1), r.width() * 0.3, r.width() * 0.3);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.05, r.bottom() - r.height() * 0.05), r.width() * 0.25, r.width() * 0.25);
    const qreal unit = qMin(r.width(), r.height());
    const QRectF art(r.center().x() - unit * 0.22, r.top() + r.height() * 0.16, unit * 0.44, unit * 0.44);
    p.setBrush(colors::white);
    p.drawEllipse(art);
    // The fox is inset 0.06 unit from the white disc, and the green badge overlaps the disc's
    // lower right corner with the page's icon inside.
    fox(p, art.adjusted(unit * 0.06, unit * 0.06, -unit * 0.06, -unit * 0.06), colors::orange, colors::white);
    const QRectF badge(art.right() - unit * 0.12, art.bottom() - unit * 0.12, unit * 0.12, unit * 0.12);
    p.setBrush(colors::green);
    p.drawEllipse(badge);
    icon(p, badge.adjusted(unit * 0.025, unit * 0.025, -unit * 0.025, -unit * 0.025), icons[page], colors::white);
    const qreal titleY = art.bottom() + unit * 0.07;
    text(p, QRectF(r.left(), titleY, r.width(), unit * 0.08), QString::fromUtf8(titles[page]), unit * 0.06, colors::darkGreen);
    text(p, QRectF(r.left(), titleY + unit * 0.09, r.width(), unit * 0.05), QString::fromUtf8(lines[page]), unit * 0.028, colors::ink, false);
    // Page dots.
    const qreal dot = unit * 0.012;
    // Low enough to stay clear of the last page's button in landscape.
    const qreal dotsY = r.bottom() - unit * 0.05;
    // The five dots are centred on r, 4 dot radii apart, with offsets -2 to 2 times that spacing.
    // The current page is green.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(i == page ? colors::green : QColor(190, 190, 190));
        p.drawEllipse(QPointF(r.center().x() + (i - 2) * dot * 4, dotsY), dot, dot);
    }
    // Only the last page adds the button, placed under the subtitle at titleY plus 0.17 unit.
    if (page == 4) {
        const QRectF go(r.center().x() - unit * 0.16, titleY + unit * 0.17, unit * 0.32, unit * 0.08);
        button(p, go, colors::green, false, unit * 0.04);
        text(p, go, QStringLiteral("开始阅读"), unit * 0.035, colors::white);
    }
    p.restore();
}

void hint(QPainter& p, const QRectF& r, Icon kind, const QString& s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, r.adjusted(2, 2, -2, -2), QColor(0, 0, 0, 150), QColor(255, 255, 255, 200), 14);
    const qreal side = qMin(r.height() * 0.45, r.width() * 0.3);
    const QRectF iconBox(r.center().x() - side / 2, r.top() + r.height() * 0.1, side, side);
    icon(p, iconBox, kind, colors::white);
    // The words keep clear of the card's rounded edge. A text too wide for
    // one line breaks after its comma, never inside a phrase, and comes
    // down in size until every line fits.
    const QRectF textBox(r.left() + 20, iconBox.bottom() + 6, r.width() - 40, r.bottom() - iconBox.bottom() - 12);
    // The size starts at the smaller of 20 and 13 percent of the card height; a 120-pixel card
    // starts at 15.6.
    qreal size = qMin<qreal>(20, r.height() * 0.13);
    QString shown = s;
    // Text fits when every line's advance is within the box width and the line count times the
    // line spacing is within the box height, with 1 pixel of slack.
    const auto fits = [&textBox](const QString& t, qreal px) {
        const QFontMetricsF fm(font(px));
        const QStringList lines = t.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (fm.horizontalAdvance(line) > textBox.width())
                return false;
        }
        return fm.lineSpacing() * lines.size() <= textBox.height() + 1;
    };
    // The comma break is tried only once, before any shrinking, and it is applied to every
    // full-width comma in the text.
    if (!fits(shown, size) && shown.contains(QStringLiteral("，")))
        shown.replace(QStringLiteral("，"), QStringLiteral("，\n"));
    // Shrinking goes one pixel at a time and stops at 10, where the text is drawn even if it still
    // overflows.
    while (!fits(shown, size) && size > 10)
        size -= 1;
    p.setFont(font(size));
    p.setPen(colors::white);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, shown);
    p.restore();
}

void coverPlaceholder(QPainter& p, const QRectF& r)
{
    p.save();
    verticalGradient(p, r, QColor(238, 238, 232), QColor(214, 218, 204));
    const qreal s = qMin(r.width(), r.height()) * 0.5;
    // The fox top sits 0.65 s above the centre and the label starts 0.42 s below it, so both stay
    // inside r. The label is never smaller than 8 pixels.
    fox(p, QRectF(r.center().x() - s / 2, r.center().y() - s * 0.65, s, s), QColor(190, 196, 180), QColor(238, 238, 232));
    text(p, QRectF(r.left(), r.center().y() + s * 0.42, r.width(), s * 0.4), QStringLiteral("Inkfox"),
        qMax<qreal>(8, s * 0.22), QColor(160, 166, 150));
    p.restore();
}

void bannerPlaceholder(QPainter& p, const QRectF& r)
{
    p.save();
    verticalGradient(p, r, QColor(140, 190, 50), colors::darkGreen);
    const qreal s = r.height() * 0.6;
    // The fox sits 1.4 s left of centre. The left-aligned label starts 0.3 s left of centre and
    // gets half the banner width.
    fox(p, QRectF(r.center().x() - s * 1.4, r.center().y() - s / 2, s, s), colors::white, colors::lightGreen);
    text(p, QRectF(r.center().x() - s * 0.3, r.top(), r.width() / 2, r.height()), QStringLiteral("Inkfox漫画"),
        r.height() * 0.2, colors::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    p.restore();
}

void facePlaceholder(QPainter& p, const QRectF& r, const QColor& tint)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The tint mixed with a lot of white.
    p.setBrush(QColor((tint.red() + 3 * 255) / 4, (tint.green() + 3 * 255) / 4, (tint.blue() + 3 * 255) / 4));
    p.drawRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
    // The icon is inset 15 percent at the top and sides but only 5 percent at the bottom, so the
    // figure sits near the lower edge.
    icon(p, r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.05), Icon::User, tint);
    p.restore();
}

void paperTexture(QPainter& p, const QRectF& r, const QColor& base, int seed)
{
    p.fillRect(r, base);
    QRandomGenerator rng(seed);
    p.save();
    p.setPen(Qt::NoPen);
    // One speck per 900 square pixels: a 300 by 300 area gets 100 specks, each with alpha 6 to 11.
    // The same seed reproduces the same grain.
    for (int i = 0; i < int(r.width() * r.height() / 900); ++i) {
        const QPointF pt(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height()));
        p.setBrush(QColor(0, 0, 0, 6 + rng.bounded(6)));
        p.drawEllipse(pt, 1.2, 1.2);
    }
    p.restore();
}

void shelf(QPainter& p, const QRectF& r, int style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Style 0 is green, 1 is grey, and any other value gets the wood colours.
    const QColor top = style == 0 ? colors::lightGreen : style == 1 ? QColor(225, 225, 225) : QColor(214, 172, 120);
    const QColor front = style == 0 ? colors::green : style == 1 ? QColor(170, 170, 170) : QColor(160, 110, 60);
    // The plank spans 55 to 85 percent of r's height; nothing is drawn above it.
    const QRectF board(r.left(), r.bottom() - r.height() * 0.45, r.width(), r.height() * 0.3);
    QLinearGradient g(board.topLeft(), board.bottomLeft());
    g.setColorAt(0, top);
    // Stops at 0.45 and 0.5 make a near-hard edge between the lit top face and the front, which
    // ends a little darker.
    g.setColorAt(0.45, top);
    g.setColorAt(0.5, front);
    g.setColorAt(1, front.darker(120));
    p.fillRect(board, g);
    QLinearGradient shadow(QPointF(0, board.bottom()), QPointF(0, r.bottom()));
    shadow.setColorAt(0, QColor(0, 0, 0, 60));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    // A fading shadow fills the last 15 percent of r below the plank.
    p.fillRect(QRectF(r.left(), board.bottom(), r.width(), r.bottom() - board.bottom()), shadow);
    p.restore();
}

} // namespace scenes
