/*
 * Draws placeholder images with QPainter, namely comic pages cut into panels, covers, banners and
 * user faces, and encodes them as PNG, JPEG or WebP. Each picture seeds its own Rng from Rng::hash
 * of its inputs, so the same inputs redraw the same picture. paletteColor and drawShape take
 * values from the caller's generator, so the number and order of range calls decide what every
 * later shape looks like. All text goes through drawText as a filled outline.
 */
#include "Artwork.h"

#include "Rng.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace devsite {

namespace {

// Twelve opaque colors; paletteColor picks one by an index from 0 to 11.
const QRgb kPalette[] = {0xffe76f51, 0xfff4a261, 0xffe9c46a, 0xff2a9d8f, 0xff264653, 0xff8ab17d,
                         0xffb56576, 0xff6d597a, 0xff355070, 0xffeaac8b, 0xff43aa8b, 0xfff94144};

QColor paletteColor(Rng& r)
{
    return QColor::fromRgb(kPalette[r.range(0, int(std::size(kPalette)) - 1)]);
}

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // Sizes below 6 pixels are raised to 6 so tiny images still get legible text.
    f.setPixelSize(qMax(6, pixelSize));
    f.setBold(bold);
    return f;
}

// Text as a filled outline: the same pixels whether or not the thread's
// glyph cache already holds the glyphs, so a page is the same bytes every
// time it is drawn.
void drawText(QPainter& p, const QRectF& box, Qt::Alignment align, const QString& text, const QFont& f,
              const QColor& color)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(f);
    const qreal width = metrics.horizontalAdvance(text);
    // Left is the default; right-aligned text ends at the box's right edge and centred text splits
    // the spare width, so a box from 100 to 500 with text 200 wide starts at x 200.
    qreal x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    // Centres the line height in the box and adds the ascent to reach the baseline; text wider
    // than the box is neither shrunk nor clipped.
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), f, text);
    p.fillPath(path, color);
}

void drawShape(QPainter& p, Rng& r, const QRectF& panel)
{
    // Each side is 20 to 55 percent of the panel and the offset uses only the space left, so the
    // box stays inside: width 400 at 50 percent gives 200, placed 0 to 200 from the left.
    const qreal w = panel.width() * r.range(20, 55) / 100.0;
    const qreal h = panel.height() * r.range(20, 55) / 100.0;
    const QRectF box(panel.left() + (panel.width() - w) * r.range(0, 100) / 100.0,
                     panel.top() + (panel.height() - h) * r.range(0, 100) / 100.0, w, h);
    p.setBrush(paletteColor(r));
    p.setPen(QPen(Qt::black, qMax(1.0, panel.width() / 200.0)));
    switch (r.range(0, 3)) {
    case 0:
        p.drawEllipse(box);
        break;
    case 1:
        p.drawRect(box);
        break;
    case 2: {
        QPainterPath path;
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.bottomRight());
        path.lineTo(box.bottomLeft());
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    default:
        // The cross takes one more palette value, so it shifts every later value drawn from the
        // same generator.
        p.setPen(QPen(paletteColor(r), qMax(2.0, panel.width() / 60.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
}

} // namespace

QImage drawPage(const PageArt& art)
{
    // An invalid size falls back to 900 by 1300.
    const QSize size = art.size.isValid() ? art.size : QSize(900, 1300);
    QImage image(size, QImage::Format_RGB32);
    // The last argument differs per kind of image (3 pages, 5 covers, 9 banners), so a page and a
    // cover sharing an id draw different values.
    Rng r(Rng::hash(art.seed, quint64(art.pageId), 3));
    // Each channel of the paper color is lowered by 0 to 12.
    image.fill(QColor(250 - r.range(0, 12), 246 - r.range(0, 12), 236 - r.range(0, 12)));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal W = size.width();
    const qreal H = size.height();
    const qreal margin = W * 0.04;
    const qreal header = H * 0.05;
    const qreal footer = H * 0.05;

    drawText(p, QRectF(margin, 0, W - 2 * margin, header), Qt::AlignLeft, art.comicName, font(int(header * 0.55), true),
             Qt::black);
    drawText(p, QRectF(margin, 0, W - 2 * margin, header), Qt::AlignRight, art.chapterName, font(int(header * 0.45)),
             Qt::black);

    // Panels: two to four rows, each cut into one or two panels.
    const int rows = r.range(2, 4);
    const qreal gap = W * 0.02;
    const qreal areaTop = header;
    const qreal areaH = H - header - footer;
    // With H 1300, header and footer are 65 each, leaving 1170; with W 900 the gap is 18, so three
    // rows are (1170 - 36) / 3 = 378 high.
    const qreal rowH = (areaH - gap * (rows - 1)) / rows;
    QRectF bigPanel;
    for (int row = 0; row < rows; ++row) {
        const qreal top = areaTop + row * (rowH + gap);
        const int cols = r.range(1, 2);
        const qreal split = cols == 1 ? 1.0 : r.range(35, 65) / 100.0;
        qreal left = margin;
        for (int col = 0; col < cols; ++col) {
            // With W 900, margin 36 and gap 18, two panels share 810; a split of 0.4 gives 324 and
            // 486.
            const qreal width = (W - 2 * margin - (cols - 1) * gap) * (col == 0 ? split : 1.0 - split);
            const QRectF panel(left, top, width, rowH);
            p.setBrush(QColor(255, 255, 255));
            p.setPen(QPen(Qt::black, qMax(1.0, W / 225.0)));
            p.drawRect(panel);
            // Clipping keeps the shapes inside the panel, and restore also brings back the pen and
            // brush set above.
            p.save();
            p.setClipRect(panel);
            for (int s = r.range(2, 4); s > 0; --s)
                drawShape(p, r, panel);
            p.restore();
            // Strictly greater keeps the earlier panel on a tie; bigPanel starts empty with area
            // 0.
            if (panel.width() * panel.height() > bigPanel.width() * bigPanel.height())
                bigPanel = panel;
            left += width + gap;
        }
    }

    // The page number large in the biggest panel, in a bubble.
    const QRectF bubble(bigPanel.center().x() - bigPanel.width() * 0.22, bigPanel.center().y() - bigPanel.height() * 0.2,
                        bigPanel.width() * 0.44, bigPanel.height() * 0.4);
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(QPen(Qt::black, qMax(1.0, W / 300.0)));
    p.drawEllipse(bubble);
    drawText(p, bubble, Qt::AlignHCenter, QString::number(art.pageNumber), font(int(bubble.height() * 0.45), true),
             Qt::black);
    drawText(p, QRectF(margin, H - footer, W - 2 * margin, footer), Qt::AlignHCenter,
             QStringLiteral("%1 · 第%2页 / 共%3页").arg(art.chapterName).arg(art.pageNumber).arg(art.pageCount),
             font(int(footer * 0.45)), Qt::black);
    p.end();
    return image;
}

// Six shapes in the band from 20 to 80 percent of the height, then a translucent dark strip over
// the bottom 28 percent that carries the name and author.
QImage drawCover(qint64 comicId, const QString& name, const QString& author, const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    Rng r(Rng::hash(seed, quint64(comicId), 5));
    const QColor base = paletteColor(r);
    image.fill(base);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal W = size.width();
    const qreal H = size.height();
    for (int s = 0; s < 6; ++s)
        drawShape(p, r, QRectF(0, H * 0.2, W, H * 0.6));
    p.setBrush(QColor(0, 0, 0, 150));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(0, H * 0.72, W, H * 0.28));
    drawText(p, QRectF(0, H * 0.72, W, H * 0.16), Qt::AlignHCenter, name, font(int(H * 0.09), true), Qt::white);
    drawText(p, QRectF(0, H * 0.87, W, H * 0.12), Qt::AlignHCenter, author, font(int(H * 0.05)), Qt::white);
    p.end();
    return image;
}

QImage drawBanner(int slide, const QString& title, const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    Rng r(Rng::hash(seed, quint64(slide), 9));
    // A diagonal gradient between two palette colors, then five shapes over the whole image.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, paletteColor(r));
    gradient.setColorAt(1, paletteColor(r));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), gradient);
    for (int s = 0; s < 5; ++s)
        drawShape(p, r, QRectF(image.rect()));
    drawText(p, QRectF(image.rect()), Qt::AlignHCenter, title, font(int(size.height() * 0.16), true), Qt::white);
    p.end();
    return image;
}

QImage drawFace(qint64 userId, const QString& nickname, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // Seeded by the user id alone, so a user's face color stays the same under any site seed; an
    // empty nickname leaves only the color.
    Rng r(Rng::hash(quint64(userId), 77));
    image.fill(paletteColor(r));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, QRectF(image.rect()), Qt::AlignHCenter, nickname.left(1), font(int(size.height() * 0.5), true),
             Qt::white);
    p.end();
    return image;
}

QByteArray encodeImage(const QImage& image, const QString& format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray());
    if (format == QLatin1String("png")) {
        writer.setFormat("png");
        writer.setQuality(60); // lighter zlib effort: these pages compress well anyway
    } else if (format == QLatin1String("jpg")) {
        writer.setFormat("jpeg");
        writer.setQuality(85);
    } else if (format == QLatin1String("webp")) {
        writer.setFormat("webp");
        writer.setQuality(80);
    } else {
        // Any other format name, or a failed write, gives an empty array.
        return {};
    }
    if (!writer.write(image))
        return {};
    return bytes;
}

// The same three format names as encodeImage; anything else is sent as a generic byte stream.
QByteArray mimeOf(const QString& format)
{
    if (format == QLatin1String("png"))
        return "image/png";
    if (format == QLatin1String("jpg"))
        return "image/jpeg";
    if (format == QLatin1String("webp"))
        return "image/webp";
    return "application/octet-stream";
}

} // namespace devsite
