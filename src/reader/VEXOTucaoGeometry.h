#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

// Where a page comment sits, without any widget. On a page a comment's
// rectangle is kept in pixels of the page image; while the reader moves or
// resizes it in the editor it is in screen points. The two are different
// types so that one is never taken for the other, and they are converted
// only through the functions below, from the page's image size, zoom and
// offset. Every conversion refuses (gives none) when the page has no usable
// image: no image, a zero-size image or a failed page, a zero zoom or width,
// or a result that does not fit an integer.

// A comment's rectangle in page-image pixels (what the server keeps).
struct VEXOImageRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const VEXOImageRect&) const = default;
};

// A comment's rectangle in screen points (what the editor moves).
struct VEXOScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QRect toRect() const { return QRect(x, y, width, height); }
    static VEXOScreenRect fromRect(const QRectF& r);
    bool operator==(const VEXOScreenRect&) const = default;
};

// How a page image is shown: its pixel size, the width it is fitted to at
// zoom 1, the zoom, the scroll offset of the page (the content point shown
// at the page view's top left) and the page view's top left on the screen.
struct VEXOPageGeometry {
    QSize imageSize;
    qreal fittedWidth = 0;
    qreal zoom = 1;
    QPointF contentOffset;
    QPointF viewOrigin;

    // Screen points per image pixel on each axis; none for an unusable page.
    std::optional<QPointF> pointsPerPixel() const;
};

namespace VEXOTucaoGeometry {

constexpr int kPixelsPerBubble = 45000;
constexpr int kRingSize = 20;

// The bubble's frame inside the shown (zoomed) image, in points, without
// rounding: the image rectangle scaled to the image's shown size.
std::optional<QRectF> bubbleFrame(const VEXOImageRect& rect, const QSize& imageSize, const QSizeF& shownSize);

// Page to editor: the bubble's rectangle on the screen, truncated.
std::optional<VEXOScreenRect> toScreen(const VEXOImageRect& rect, const VEXOPageGeometry& page);
// Editor to page: the rectangle to send, truncated towards zero.
std::optional<VEXOImageRect> toImage(const VEXOScreenRect& rect, const VEXOPageGeometry& page);
// Editor to page for a comment the page already has at `stored`, whose
// editor started at `start` on the screen: each value the reader left as it
// started keeps its stored value, the others are converted. The way to the
// screen and back is truncated twice and would move an untouched bubble by
// a pixel on every edit.
std::optional<VEXOImageRect> toImage(const VEXOScreenRect& rect, const VEXOPageGeometry& page,
    const VEXOImageRect& stored, const VEXOScreenRect& start);

// Bubbles shown together by the previous and next bubble-page buttons: one
// per 45000 image pixels, at least one (a small, empty or failed image).
int bubblesPerPage(const QSize& imageSize);
// Bubble pages for `count` bubbles: at least one.
int bubblePageCount(int count, int perPage);

} // namespace VEXOTucaoGeometry
