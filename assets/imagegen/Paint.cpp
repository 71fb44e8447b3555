/*
 * Provides stateless QPainter drawing helpers: a font builder, plain and width-fitted text,
 * gradient fills, button and panel faces, a fox head, and a set of single-colour icons. Every
 * helper that changes the pen, brush, font, render hints or transform saves the painter first and
 * restores it before returning, so callers keep their own state across calls. The fox and the
 * icons are drawn in fixed local coordinates (a 100 by 100 box and a 24 by 24 grid). A translate
 * followed by one uniform scale maps those coordinates onto the largest centred square inside the
 * target rectangle. All text goes through font(), so family fallback and hinting are the same
 * everywhere.
 */
#include "Paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace paint {

// Builds the single font used for all generated text. The two-family list lets glyphs missing from
// the first family be taken from the second.
QFont font(qreal pixels, bool bold)
{
    QFont f;
    f.setFamilies({ QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei") });
    // The requested size is rounded and clamped to at least 1 pixel, because a pixel size must be
    // positive: 0.4 rounds to 0 and becomes 1, and 13.6 becomes 14.
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// Sets the font and pen only between save and restore, so drawing text never leaves the caller's
// pen or font changed.
void text(QPainter& p, const QRectF& r, const QString& s, qreal pixels, const QColor& color, bool bold, int align)
{
    p.save();
    p.setFont(font(pixels, bold));
    p.setPen(color);
    p.drawText(r, align, s);
    p.restore();
}

// Shrinks in half-pixel steps until the one-line advance of s is no wider than r. A 20-pixel
// request tries 20, 19.5, 19 and so on, and draws at the first size that fits. The loop stops once
// the size is 6 or less, even if the text still overflows. Only width is measured; height and line
// breaks are not considered.
void fittedText(QPainter& p, const QRectF& r, const QString& s, qreal pixels, const QColor& color, bool bold, int align)
{
    qreal size = pixels;
    while (size > 6 && QFontMetricsF(font(size, bold)).horizontalAdvance(s) > r.width())
        size -= 0.5;
    text(p, r, s, size, color, bold, align);
}

// The gradient runs from r's own top edge to its bottom edge, so the stops sit in r's coordinates.
// Filling with fillRect changes no painter state, so no save is needed.
void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void button(QPainter& p, const QRectF& r, const QColor& base, bool pressed, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays crisp and inside
    // r.
    const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    // Pressed faces get a darker two-stop ramp. Raised faces go from lighter at the top, through
    // base at the middle, to darker at the bottom, which gives the gloss.
    if (pressed) {
        g.setColorAt(0, base.darker(135));
        g.setColorAt(1, base.darker(110));
    } else {
        g.setColorAt(0, base.lighter(125));
        g.setColorAt(0.5, base);
        g.setColorAt(1, base.darker(112));
    }
    // The outline is a darker shade of base rather than a fixed colour, so the button keeps its
    // hue whatever base is passed.
    p.setPen(QPen(base.darker(150), 1));
    p.setBrush(g);
    p.drawRoundedRect(face, radius, radius);
    // Only raised buttons get the translucent white inner highlight. It sits one pixel inside the
    // outline, and its radius is one smaller so the two curves run parallel.
    if (!pressed) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.restore();
}

void panel(QPainter& p, const QRectF& r, const QColor& fill, const QColor& border, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A border with zero alpha means no outline at all, rather than a stroke that cannot be seen.
    p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    // The half-pixel inset keeps the hairline border on pixel centres and inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

// Maps a 100 by 100 design box onto the largest centred square in r. For r of 200 by 120, s is
// 120, the origin moves to (40, 0), and each design unit becomes 1.2 pixels.
void fox(QPainter& p, const QRectF& r, const QColor& body, const QColor& face)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(r.width(), r.height());
    p.translate(r.center().x() - s / 2, r.center().y() - s / 2);
    p.scale(s / 100.0, s / 100.0);
    // Ears, head, cheeks and snout.
    QPainterPath head;
    head.moveTo(12, 10);
    head.lineTo(38, 30);
    head.lineTo(62, 30);
    head.lineTo(88, 10);
    head.lineTo(86, 52);
    head.cubicTo(84, 74, 64, 92, 50, 96);
    head.cubicTo(36, 92, 16, 74, 14, 52);
    head.closeSubpath();
    // All parts are fill-only and painted in order. The face mask, inner ears and features land on
    // top of the head, so the drawing order decides which colour shows.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(head);
    // The lighter lower face is two curves from the cheeks meeting at (50, 72) between the eyes,
    // closed back along the chin.
    QPainterPath mask;
    mask.moveTo(20, 56);
    mask.cubicTo(34, 56, 44, 62, 50, 72);
    mask.cubicTo(56, 62, 66, 56, 80, 56);
    mask.cubicTo(76, 76, 62, 90, 50, 94);
    mask.cubicTo(38, 90, 24, 76, 20, 56);
    p.setBrush(face);
    p.drawPath(mask);
    // Inner ears.
    QPainterPath ears;
    ears.moveTo(20, 20);
    ears.lineTo(34, 32);
    ears.lineTo(24, 40);
    ears.closeSubpath();
    ears.moveTo(80, 20);
    ears.lineTo(66, 32);
    ears.lineTo(76, 40);
    ears.closeSubpath();
    p.setBrush(face);
    p.drawPath(ears);
    // Eyes and nose.
    p.setBrush(colors::ink);
    p.drawEllipse(QPointF(37, 52), 4.5, 5.5);
    p.drawEllipse(QPointF(63, 52), 4.5, 5.5);
    p.drawEllipse(QPointF(50, 88), 4.5, 3.5);
    p.restore();
}

namespace {

// Icons are drawn on a 24 by 24 grid.
struct Pen {
    // Holds a reference, so a Pen must not outlive the painter it wraps.
    QPainter& p;
    QColor c;
    // Switches to outline mode: a round-capped, round-joined pen of width w in grid units and no
    // brush. Closed shapes drawn afterwards stay hollow, and the width scales with the icon.
    void stroke(qreal w = 2.0)
    {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    // Switches to solid mode: no pen and a brush of the icon colour. Icons alternate stroke and
    // fill as their parts need, and each call replaces both pen and brush.
    void fill()
    {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    }
};

// Draws two barbs ending at tip for an arrow pointing along angleDeg, where 0 is +x and 90 is +y,
// which is down on screen. back runs size units against the direction, and side is perpendicular
// at 0.6 of size. For angle 90 and size 5, the barbs end at tip + (-3, -5) and tip + (3, -5). The
// current pen is used as set.
void arrowHead(QPainter& p, QPointF tip, qreal angleDeg, qreal size)
{
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
}

// Appends a closed ten-point outline, one point every 36 degrees starting straight up at -90
// degrees. Even indices use the outer radius and odd ones the inner, so the five tips are the even
// points.
void star(QPainterPath& path, QPointF c, qreal outer, qreal inner)
{
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = i % 2 ? inner : outer;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
}

} // namespace

// Maps the 24 by 24 grid onto the largest centred square in r, the same way fox does. A 48 by 48
// area makes each grid unit 2 pixels, and stroke widths scale with it. Cases may change pen and
// brush freely because the state is restored once at the end. A value outside the listed kinds
// draws nothing.
void icon(QPainter& painter, const QRectF& r, Icon kind, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(r.width(), r.height());
    painter.translate(r.center().x() - s / 2, r.center().y() - s / 2);
    painter.scale(s / 24.0, s / 24.0);
    QPainter& p = painter;
    Pen pen { p, color };
    switch (kind) {
    case Icon::Home: {
        pen.stroke();
        p.drawPolyline(QPolygonF({ { 3, 12 }, { 12, 4 }, { 21, 12 } }));
        p.drawPolyline(QPolygonF({ { 6, 10 }, { 6, 20 }, { 18, 20 }, { 18, 10 } }));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
    }
    case Icon::Boy: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Arc angles are in sixteenths of a degree. The span from 0 to 180 times 16 is the upper
        // half of the ellipse, which forms the shoulders.
        p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
        p.drawLine(QPointF(8, 5), QPointF(16, 5));
        break;
    }
    case Icon::Girl: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
        p.drawArc(QRectF(6, 2, 12, 14), 20 * 16, 140 * 16);
        pen.fill();
        p.drawEllipse(QPointF(17.5, 4.5), 2, 2);
        break;
    }
    case Icon::Heart: {
        pen.fill();
        QPainterPath h;
        h.moveTo(12, 20);
        h.cubicTo(4, 14, 2, 9, 5, 6);
        h.cubicTo(8, 3, 11, 5, 12, 8);
        h.cubicTo(13, 5, 16, 3, 19, 6);
        h.cubicTo(22, 9, 20, 14, 12, 20);
        p.drawPath(h);
        break;
    }
    case Icon::PictureBook: {
        pen.stroke();
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawPolyline(QPolygonF({ { 5, 17 }, { 10, 11 }, { 14, 15 }, { 16, 13 }, { 19, 17 } }));
        pen.fill();
        p.drawEllipse(QPointF(15.5, 8.5), 1.6, 1.6);
        break;
    }
    case Icon::Shelf: {
        pen.stroke();
        p.drawLine(QPointF(3, 20), QPointF(21, 20));
        p.drawRect(QRectF(5, 6, 3, 14));
        p.drawRect(QRectF(9, 4, 3, 16));
        // The third book leans: the origin moves to its lower corner and rotates 18 degrees
        // anticlockwise. The rect extends upward from there. The inner save and restore keep the
        // rotation out of the final restore's way.
        p.save();
        p.translate(16, 19.5);
        p.rotate(-18);
        p.drawRect(QRectF(0, -14, 3, 14));
        p.restore();
        break;
    }
    case Icon::Download:
    case Icon::ArrowDown: {
        pen.stroke(2.2);
        p.drawLine(QPointF(12, 3), QPointF(12, 16));
        arrowHead(p, QPointF(12, 16), 90, 5);
        // Download and ArrowDown share the shaft and head; only Download adds the open tray under
        // it.
        if (kind == Icon::Download)
            p.drawPolyline(QPolygonF({ { 4, 16 }, { 4, 20 }, { 20, 20 }, { 20, 16 } }));
        break;
    }
    case Icon::Search: {
        pen.stroke(2.2);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    }
    case Icon::Gear: {
        pen.fill();
        QPainterPath g;
        // Draws eight teeth, one every 45 degrees, each by rotating about the centre (12, 12) and
        // drawing the same rect 5.5 to 10.5 units above it. The 3-unit-wide ring of radius 6 then
        // covers their inner ends.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawRoundedRect(QRectF(-2, -10.5, 4, 5), 1, 1);
            p.restore();
        }
        pen.stroke(3);
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    }
    case Icon::User: {
        pen.fill();
        p.drawEllipse(QPointF(12, 8), 4.5, 4.5);
        QPainterPath b;
        b.moveTo(3.5, 21);
        b.cubicTo(4, 15, 8, 13.5, 12, 13.5);
        b.cubicTo(16, 13.5, 20, 15, 20.5, 21);
        b.closeSubpath();
        p.drawPath(b);
        break;
    }
    case Icon::Palette: {
        pen.stroke();
        QPainterPath pal;
        pal.moveTo(12, 3);
        pal.cubicTo(5, 3, 3, 8, 3, 12);
        pal.cubicTo(3, 17, 7, 21, 12, 21);
        pal.cubicTo(14, 21, 14, 18, 13, 17);
        pal.cubicTo(12, 15, 14, 14, 16, 14);
        pal.cubicTo(20, 14, 21, 12, 21, 10);
        pal.cubicTo(21, 6, 17, 3, 12, 3);
        p.drawPath(pal);
        pen.fill();
        p.drawEllipse(QPointF(8, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(11, 6.5), 1.5, 1.5);
        p.drawEllipse(QPointF(15.5, 7.5), 1.5, 1.5);
        break;
    }
    case Icon::Landscape:
    case Icon::Portrait: {
        pen.stroke();
        if (kind == Icon::Landscape)
            p.drawRoundedRect(QRectF(3, 7, 18, 11), 2, 2);
        else
            p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        pen.fill();
        if (kind == Icon::Landscape)
            p.drawEllipse(QPointF(18.5, 12.5), 1, 1);
        else
            p.drawEllipse(QPointF(12, 18.5), 1, 1);
        break;
    }
    case Icon::Sun: {
        pen.fill();
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        pen.stroke(1.8);
        // Draws eight rays 45 degrees apart, each running from radius 7 to radius 10, so a gap of
        // 2.5 units is left around the filled disc.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
        }
        break;
    }
    case Icon::Bookmark:
    case Icon::BookmarkAdd: {
        pen.stroke();
        p.drawPolygon(QPolygonF({ { 6, 3 }, { 18, 3 }, { 18, 21 }, { 12, 16 }, { 6, 21 } }));
        if (kind == Icon::BookmarkAdd) {
            p.drawLine(QPointF(12, 6.5), QPointF(12, 12.5));
            p.drawLine(QPointF(9, 9.5), QPointF(15, 9.5));
        }
        break;
    }
    case Icon::Help: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath q;
        q.moveTo(9, 9.5);
        q.cubicTo(9, 6.5, 15, 6.5, 15, 9.5);
        q.cubicTo(15, 11.5, 12, 11.5, 12, 14);
        p.drawPath(q);
        pen.fill();
        p.drawEllipse(QPointF(12, 17), 1.2, 1.2);
        break;
    }
    case Icon::List: {
        pen.stroke();
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(9, 6 + i * 6), QPointF(20, 6 + i * 6));
            // With a round-capped pen 2 units wide, drawPoint gives a round bullet.
            p.drawPoint(QPointF(4.5, 6 + i * 6));
        }
        break;
    }
    case Icon::Back: {
        pen.stroke(2.5);
        p.drawPolyline(QPolygonF({ { 15, 4 }, { 7, 12 }, { 15, 20 } }));
        break;
    }
    case Icon::Grid: {
        pen.stroke();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRoundedRect(QRectF(4 + i * 9, 4 + j * 9, 7, 7), 1, 1);
        break;
    }
    case Icon::Share: {
        pen.stroke();
        p.drawLine(QPointF(7, 12), QPointF(17, 6));
        p.drawLine(QPointF(7, 12), QPointF(17, 18));
        pen.fill();
        p.drawEllipse(QPointF(6, 12), 3, 3);
        p.drawEllipse(QPointF(18, 5.5), 3, 3);
        p.drawEllipse(QPointF(18, 18.5), 3, 3);
        break;
    }
    case Icon::Star:
    case Icon::StarFilled: {
        QPainterPath st;
        star(st, QPointF(12, 12.5), 10, 4.2);
        if (kind == Icon::StarFilled)
            pen.fill();
        else
            pen.stroke(1.6);
        p.drawPath(st);
        break;
    }
    case Icon::Comment: {
        pen.stroke();
        QPainterPath c;
        c.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
        p.drawPath(c);
        p.drawPolyline(QPolygonF({ { 8, 17 }, { 7, 21 }, { 12, 17 } }));
        break;
    }
    case Icon::Ticket: {
        pen.stroke();
        QPainterPath t;
        t.moveTo(3, 6);
        t.lineTo(21, 6);
        t.lineTo(21, 10);
        // Each 180-degree arcTo cuts a half-circle notch into a side. The right notch turns inward
        // from the top, and the left notch from the bottom.
        t.arcTo(QRectF(19, 10, 4, 4), 90, 180);
        t.lineTo(21, 18);
        t.lineTo(3, 18);
        t.lineTo(3, 14);
        t.arcTo(QRectF(1, 10, 4, 4), -90, 180);
        t.closeSubpath();
        p.drawPath(t);
        // The perforation replaces the stroke pen directly with a thinner dashed one. No restore
        // is needed because the outer restore resets it.
        p.setPen(QPen(color, 1.2, Qt::DashLine));
        p.drawLine(QPointF(15, 7), QPointF(15, 17));
        break;
    }
    case Icon::Sync: {
        pen.stroke();
        // The two 150-degree arcs leave gaps from 0 to 30 degrees and from 180 to 210 degrees, and
        // the arrowheads sit at those gaps.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        arrowHead(p, QPointF(19, 8), 60, 4);
        arrowHead(p, QPointF(5, 16), 240, 4);
        break;
    }
    case Icon::SortUp:
    case Icon::SortDown: {
        pen.stroke();
        const bool up = kind == Icon::SortUp;
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4, 6 + i * 6), QPointF(up ? 8 + i * 4 : 16 - i * 4, 6 + i * 6));
        p.drawLine(QPointF(18, 4), QPointF(18, 20));
        arrowHead(p, up ? QPointF(18, 4) : QPointF(18, 20), up ? -90 : 90, 4);
        break;
    }
    case Icon::Play: {
        pen.fill();
        p.drawPolygon(QPolygonF({ { 7, 4 }, { 20, 12 }, { 7, 20 } }));
        break;
    }
    case Icon::Pause: {
        pen.fill();
        p.drawRoundedRect(QRectF(6, 4, 4, 16), 1, 1);
        p.drawRoundedRect(QRectF(14, 4, 4, 16), 1, 1);
        break;
    }
    case Icon::Clock: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({ { 12, 6 }, { 12, 12 }, { 16, 14 } }));
        break;
    }
    case Icon::Check: {
        pen.stroke(3);
        p.drawPolyline(QPolygonF({ { 4, 12.5 }, { 9.5, 18 }, { 20, 6 } }));
        break;
    }
    case Icon::Cross: {
        pen.stroke(3);
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    }
    case Icon::Pencil: {
        pen.stroke();
        p.drawPolygon(QPolygonF({ { 4, 20 }, { 5, 15 }, { 16, 4 }, { 20, 8 }, { 9, 19 } }));
        p.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
        break;
    }
    case Icon::Trash: {
        pen.stroke();
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({ { 9, 6 }, { 9, 3.5 }, { 15, 3.5 }, { 15, 6 } }));
        p.drawPolygon(QPolygonF({ { 6, 6 }, { 7, 21 }, { 17, 21 }, { 18, 6 } }));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    }
    case Icon::Undo: {
        pen.stroke();
        // A negative span sweeps clockwise from the top of the ellipse, and the arrowhead at the
        // arc's start points left.
        p.drawArc(QRectF(5, 6, 14, 13), 90 * 16, -250 * 16);
        arrowHead(p, QPointF(11, 6), 180, 4.5);
        break;
    }
    case Icon::Move: {
        pen.stroke();
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        arrowHead(p, QPointF(12, 3), -90, 3.5);
        arrowHead(p, QPointF(12, 21), 90, 3.5);
        arrowHead(p, QPointF(3, 12), 180, 3.5);
        arrowHead(p, QPointF(21, 12), 0, 3.5);
        break;
    }
    case Icon::Resize: {
        pen.stroke();
        p.drawRect(QRectF(4, 4, 10, 10));
        p.drawLine(QPointF(12, 12), QPointF(20, 20));
        arrowHead(p, QPointF(20, 20), 45, 4);
        break;
    }
    case Icon::Eye:
    case Icon::EyeOff: {
        pen.stroke();
        QPainterPath e;
        e.moveTo(2, 12);
        e.cubicTo(6, 5, 18, 5, 22, 12);
        e.cubicTo(18, 19, 6, 19, 2, 12);
        p.drawPath(e);
        pen.fill();
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (kind == Icon::EyeOff) {
            // The slash is drawn after the filled pupil, so the pen has to be switched back to
            // stroke mode first.
            pen.stroke(2.4);
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
        }
        break;
    }
    case Icon::PageUp:
    case Icon::PageDown: {
        pen.stroke(2.5);
        if (kind == Icon::PageUp) {
            p.drawPolyline(QPolygonF({ { 5, 15 }, { 12, 8 }, { 19, 15 } }));
            p.drawLine(QPointF(5, 5), QPointF(19, 5));
        } else {
            p.drawPolyline(QPolygonF({ { 5, 9 }, { 12, 16 }, { 19, 9 } }));
            p.drawLine(QPointF(5, 19), QPointF(19, 19));
        }
        break;
    }
    case Icon::Plus: {
        pen.stroke(3);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    }
    case Icon::Crown: {
        pen.fill();
        p.drawPolygon(QPolygonF({ { 3, 18 }, { 3, 8 }, { 8, 12 }, { 12, 5 }, { 16, 12 }, { 21, 8 }, { 21, 18 } }));
        break;
    }
    case Icon::Coin: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 6, 6);
        // Text drawn in grid units, 8 units tall, scales with the icon. The text helper sets its
        // own font and pen and restores them.
        text(p, QRectF(6, 6, 12, 12), QStringLiteral("墨"), 8, color, true);
        break;
    }
    case Icon::BrokenLink: {
        pen.stroke(2.2);
        p.drawRoundedRect(QRectF(2, 8, 9, 8), 4, 4);
        p.drawRoundedRect(QRectF(13, 8, 9, 8), 4, 4);
        p.drawLine(QPointF(11, 4), QPointF(13, 20));
        break;
    }
    case Icon::Book: {
        pen.stroke();
        p.drawPolyline(QPolygonF({ { 12, 6 }, { 12, 20 } }));
        p.drawPolygon(QPolygonF({ { 12, 6 }, { 3, 4 }, { 3, 18 }, { 12, 20 }, { 21, 18 }, { 21, 4 } }));
        break;
    }
    case Icon::Phone: {
        pen.stroke();
        p.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    }
    case Icon::Zoom: {
        pen.stroke(2.2);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        break;
    }
    case Icon::Tap: {
        pen.stroke();
        p.drawEllipse(QPointF(12, 8), 5, 5);
        p.drawEllipse(QPointF(12, 8), 2, 2);
        QPainterPath h;
        h.moveTo(10, 12);
        h.lineTo(10, 21);
        h.lineTo(17, 21);
        h.lineTo(18, 15);
        h.lineTo(14, 14);
        h.lineTo(14, 12);
        p.drawPath(h);
        break;
    }
    }
    painter.restore();
}

} // namespace paint
