#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

// Comparisons of screenshots with each other and with pictures the test
// knows (the app's own artwork, the site's page images).
namespace ScreenPictures {

// Mean absolute difference of grey levels (0-255) of the same region of
// two shots.
double difference(const QImage& a, const QImage& b, const QRect& region);

// Normalised cross-correlation (-1..1) of region of shot with picture
// scaled to the region, both reduced to a small grey thumbnail so that
// scaling filters do not matter.
double likeness(const QImage& shot, const QRect& region, const QImage& picture);

// Mean absolute difference of colour (0-255 per channel) of region of shot
// from picture scaled to the region and laid over background: how near the
// region's colours are to the picture's where their shapes alike say little
// (a coloured badge and its grey twin).
double colourDistance(const QImage& shot, const QRect& region, const QImage& picture, QColor background);

// A region reduced to the small grey thumbnail that likeness() compares, for
// comparing one screenshot with many pictures without reducing it again.
struct Thumb {
    QSize size;
    std::vector<double> grey;
};
Thumb thumb(const QImage& image, const QRect& region);
// Two thumbnails of the same size; -1 when they differ in size.
double likeness(const Thumb& a, const Thumb& b);

// How far `picture` (laid at the screen's top left) must move sideways,
// within `range` points, to match `shot` best.
int bestShift(const QImage& shot, const QImage& picture, int range);

// A page as the reader shows it in landscape: fitted to the screen's
// width, its top at the top of the screen, cropped to the screen.
QImage pageAsShown(const QImage& page, const QSize& screen);

} // namespace ScreenPictures
