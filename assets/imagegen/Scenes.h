#pragma once

#include "Paint.h"

// The larger pictures: theme backgrounds, welcome pages, help hints,
// placeholders.
namespace scenes {

// Theme 0..3: green hills, night sky, sunset town, ink mountains.
void theme(QPainter& p, const QRectF& r, int variant);
void themeThumbnail(QPainter& p, const QRectF& r, int variant);
// Welcome page 0..4 (4 is the closing page with its start button).
void welcome(QPainter& p, const QRectF& r, int page);
// A help hint: an icon, a text, on a rounded dark card.
void hint(QPainter& p, const QRectF& r, paint::Icon icon, const QString& text);
void coverPlaceholder(QPainter& p, const QRectF& r);
void bannerPlaceholder(QPainter& p, const QRectF& r);
void facePlaceholder(QPainter& p, const QRectF& r, const QColor& tint);
void paperTexture(QPainter& p, const QRectF& r, const QColor& base, int seed);
// A shelf plank (style 0 green, 1 grey, 2 wood).
void shelf(QPainter& p, const QRectF& r, int style);

} // namespace scenes
