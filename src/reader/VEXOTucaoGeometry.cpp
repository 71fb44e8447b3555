/*
 * Converts a comment rectangle between page-image pixels and screen points using the scale
 * pointsPerPixel derives from the page's size, fitted width and zoom. Every path returns none
 * instead of a value when the page is unusable or a result cannot be an int. The four-argument
 * toImage keeps stored values for fields the editor left unchanged, and the last two functions
 * size the bubble pages.
 */
#include "reader/VEXOTucaoGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A finite value inside the integer range, truncated towards zero.
std::optional<int> truncated(double value)
{
    // NaN and infinities give none instead of undefined conversions.
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    // The range is checked after truncation, so -2147483648.9 still gives the int minimum.
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(t);
}

} // namespace

VEXOScreenRect VEXOScreenRect::fromRect(const QRectF& r)
{
    // Truncates towards zero: -3.7 gives -3 and 10.9 gives 10.
    return VEXOScreenRect { int(std::trunc(r.x())), int(std::trunc(r.y())), int(std::trunc(r.width())),
        int(std::trunc(r.height())) };
}

std::optional<QPointF> VEXOPageGeometry::pointsPerPixel() const
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return std::nullopt;
    if (!std::isfinite(fittedWidth) || fittedWidth <= 0 || !std::isfinite(zoom) || zoom <= 0)
        return std::nullopt;
    if (!std::isfinite(contentOffset.x()) || !std::isfinite(contentOffset.y()) || !std::isfinite(viewOrigin.x())
        || !std::isfinite(viewOrigin.y()))
        return std::nullopt;
    // The image keeps its aspect: fitted to the width, its height follows.
    const double shownWidth = fittedWidth * zoom;
    // ky is equal to kx apart from rounding. Example: image 1000 x 1500, fitted width 500, zoom 2
    // gives shown 1000 x 1500, so kx = ky = 1.
    const double shownHeight = fittedWidth * imageSize.height() / imageSize.width() * zoom;
    const double kx = shownWidth / imageSize.width();
    const double ky = shownHeight / imageSize.height();
    // Catches a scale that underflowed to zero or overflowed to infinity even after valid inputs.
    if (!(kx > 0) || !(ky > 0) || !std::isfinite(kx) || !std::isfinite(ky))
        return std::nullopt;
    return QPointF(kx, ky);
}

namespace VEXOTucaoGeometry {

std::optional<QRectF> bubbleFrame(const VEXOImageRect& rect, const QSize& imageSize, const QSizeF& shownSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || !(shownSize.width() > 0)
        || !(shownSize.height() > 0) || !std::isfinite(shownSize.width()) || !std::isfinite(shownSize.height()))
        return std::nullopt;
    // Image pixels per shown point. Example: 2000 pixels shown across 1000 points gives sx = 2, so
    // x 300 becomes 150.
    const qreal sx = imageSize.width() / shownSize.width();
    const qreal sy = imageSize.height() / shownSize.height();
    return QRectF(rect.x / sx, rect.y / sy, rect.width / sx, rect.height / sy);
}

std::optional<VEXOScreenRect> toScreen(const VEXOImageRect& rect, const VEXOPageGeometry& page)
{
    const std::optional<QPointF> k = page.pointsPerPixel();
    if (!k)
        return std::nullopt;
    // The screen position of the image's origin. Example: view origin y 64 and offset y 200 give
    // -136, so image y 1000 at k 0.5 maps to 364.
    const QPointF origin = page.viewOrigin - page.contentOffset;
    const auto x = truncated(origin.x() + rect.x * k->x());
    const auto y = truncated(origin.y() + rect.y * k->y());
    // Size is scaled on its own, not derived from truncated corners, so width does not depend on
    // x.
    const auto w = truncated(rect.width * k->x());
    const auto h = truncated(rect.height * k->y());
    if (!x || !y || !w || !h)
        return std::nullopt;
    return VEXOScreenRect { *x, *y, *w, *h };
}

std::optional<VEXOImageRect> toImage(const VEXOScreenRect& rect, const VEXOPageGeometry& page)
{
    const std::optional<QPointF> k = page.pointsPerPixel();
    if (!k)
        return std::nullopt;
    const QPointF origin = page.viewOrigin - page.contentOffset;
    // This is the inverse of toScreen. Example: 364 becomes (364 + 136) / 0.5 = 1000.
    const auto x = truncated((rect.x - origin.x()) / k->x());
    const auto y = truncated((rect.y - origin.y()) / k->y());
    const auto w = truncated(rect.width / k->x());
    const auto h = truncated(rect.height / k->y());
    if (!x || !y || !w || !h)
        return std::nullopt;
    return VEXOImageRect { *x, *y, *w, *h };
}

std::optional<VEXOImageRect> toImage(const VEXOScreenRect& rect, const VEXOPageGeometry& page,
    const VEXOImageRect& stored, const VEXOScreenRect& start)
{
    std::optional<VEXOImageRect> converted = toImage(rect, page);
    if (!converted)
        return std::nullopt;
    // Each field is compared on its own. A pure move changes x and y but keeps the stored width
    // and height.
    if (rect.x == start.x)
        converted->x = stored.x;
    if (rect.y == start.y)
        converted->y = stored.y;
    if (rect.width == start.width)
        converted->width = stored.width;
    if (rect.height == start.height)
        converted->height = stored.height;
    return converted;
}

int bubblesPerPage(const QSize& imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return 1;
    // The area is computed in 64 bits because a large image's width times height can exceed int.
    const qint64 area = qint64(imageSize.width()) * imageSize.height();
    // Example: 1000 x 1500 gives 33 bubbles per page, and 100 x 100 gives 0, which is raised to 1.
    return int(std::clamp<qint64>(area / kPixelsPerBubble, 1, std::numeric_limits<int>::max()));
}

int bubblePageCount(int count, int perPage)
{
    if (count <= 0 || perPage <= 0)
        return 1;
    // Rounds the division up. Example: 70 bubbles at 33 per page gives 3 pages.
    return std::max(1, (count + perPage - 1) / perPage);
}

} // namespace VEXOTucaoGeometry
