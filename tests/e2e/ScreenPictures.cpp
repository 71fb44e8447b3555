/*
 * Compares screenshots with pictures so the end-to-end tests can tell what the screen shows.
 * `difference` and `colourDistance` average per-pixel gaps over a region, while `thumb` shrinks a
 * region to a grey thumbnail 128 wide that keeps its shape, and `likeness` correlates two such
 * thumbnails. `pageAsShown` fits a comic page to the screen's width so its thumbnail can be
 * compared with a screenshot's, and `bestShift` finds how far sideways a shot sits from a picture.
 */
#include "ScreenPictures.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace ScreenPictures {

namespace {

constexpr int kThumbWidth = 128;

std::vector<double> thumbnail(const QImage& image, const QSize& size)
{
    // Aspect is ignored because callers pick the size: `thumb` keeps the region's shape, while the
    // picture overload stretches to the shot's thumbnail size.
    const QImage small = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    std::vector<double> grey;
    grey.reserve(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < small.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x)
            grey.push_back(qGray(line[x]));
    }
    return grey;
}

} // namespace

double difference(const QImage& a, const QImage& b, const QRect& region)
{
    // The region is clipped to both images; with nothing left, 0 reads as "no change" to a waiting
    // caller.
    const QRect area = region & a.rect() & b.rect();
    if (area.isEmpty())
        return 0;
    const QImage ca = a.convertToFormat(QImage::Format_RGB32);
    const QImage cb = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            total += std::abs(qGray(la[x]) - qGray(lb[x]));
    }
    // This is the mean absolute grey gap, from 0 to 255; a region where half the pixels go from
    // black to white gives 127.5.
    return total / (double(area.width()) * area.height());
}

Thumb thumb(const QImage& image, const QRect& region)
{
    const QRect area = region & image.rect();
    if (area.isEmpty())
        return {};
    // For example, 1024×768 gives a height of round(128·768/1024) = 96; the floor of 1 keeps a
    // very wide strip from having no rows.
    const int h = qMax(1, qRound(double(kThumbWidth) * area.height() / area.width()));
    const QSize size(kThumbWidth, h);
    return { size, thumbnail(image.copy(area), size) };
}

double likeness(const Thumb& a, const Thumb& b)
{
    // Thumbnails of different shapes cannot be compared, so they get -1, below any correlation.
    if (a.size != b.size || a.grey.empty())
        return -1;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.grey.size(); ++i) {
        ma += a.grey[i];
        mb += b.grey[i];
    }
    ma /= double(a.grey.size());
    mb /= double(b.grey.size());
    double cross = 0, va = 0, vb = 0;
    for (size_t i = 0; i < a.grey.size(); ++i) {
        cross += (a.grey[i] - ma) * (b.grey[i] - mb);
        va += (a.grey[i] - ma) * (a.grey[i] - ma);
        vb += (b.grey[i] - mb) * (b.grey[i] - mb);
    }
    // A flat thumbnail has no variance, so it scores 0 rather than dividing by zero.
    if (va <= 0 || vb <= 0)
        return 0;
    // This is a correlation in [-1, 1], so a page drawn brighter or dimmer still scores near 1.
    return cross / std::sqrt(va * vb);
}

double likeness(const QImage& shot, const QRect& region, const QImage& picture)
{
    const QRect area = region & shot.rect();
    if (area.isEmpty() || picture.isNull())
        return -1;
    const Thumb a = thumb(shot, area);
    // The picture is stretched to the region's shape.
    const Thumb b { a.size, thumbnail(picture, a.size) };
    return likeness(a, b);
}

double colourDistance(const QImage& shot, const QRect& region, const QImage& picture, QColor background)
{
    const QRect area = region & shot.rect();
    // 255 is the largest possible distance, so a missing picture or region reads as least alike.
    if (area.isEmpty() || picture.isNull())
        return 255;
    QImage laid(area.size(), QImage::Format_RGB32);
    laid.fill(background);
    {
        QPainter painter(&laid);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched over the whole area, and the background shows only where the
        // picture is transparent.
        painter.drawImage(laid.rect(), picture);
    }
    const QImage region32 = shot.copy(area).convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < laid.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(laid.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(region32.constScanLine(y));
        for (int x = 0; x < laid.width(); ++x)
            total += (std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x]))
                         + std::abs(qBlue(a[x]) - qBlue(b[x])))
                / 3.0;
    }
    return total / (double(laid.width()) * laid.height());
}

int bestShift(const QImage& shot, const QImage& picture, int range)
{
    const QImage a = shot.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    const int height = qMin(a.height(), b.height());
    const int width = qMin(a.width(), b.width());
    int best = 0;
    double bestTotal = -1;
    for (int shift = -range; shift <= range; ++shift) {
        double total = 0;
        // Only every fourth row is summed.
        for (int y = 0; y < height; y += 4) {
            const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            // Starting at `range` and stopping `range` before the edge keeps `x + shift` inside
            // the line for every shift tried.
            for (int x = range; x < width - range; ++x)
                total += std::abs(qGray(la[x + shift]) - qGray(lb[x]));
        }
        // With the strict comparison, the first (most negative) of equally good shifts is kept.
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            best = shift;
        }
    }
    return best;
}

QImage pageAsShown(const QImage& page, const QSize& screen)
{
    if (page.isNull())
        return {};
    const QImage fitted = page.scaledToWidth(screen.width(), Qt::SmoothTransformation);
    // For example, an 800×1200 page becomes 1024×1536 and is cut to 1024×768, while a page that is
    // short once fitted keeps its own height.
    return fitted.copy(0, 0, screen.width(), qMin(screen.height(), fitted.height()));
}

} // namespace ScreenPictures
