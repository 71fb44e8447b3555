#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The tablet toolkit's fonts on this machine. "Helvetica" and
// "Helvetica-Bold" of a size become a sans font of that many pixels (one
// point is one pixel on our screen) with the colour emoji font and the CJK
// font as fallbacks, so Chinese texts render everywhere and emoji in colour.
namespace Fonts {

QFont helvetica(qreal size);
QFont helveticaBold(qreal size);
QFont systemFont(qreal size);
QFont boldSystemFont(qreal size);
// The default font of labels (17 points).
QFont labelFont();
// By the toolkit's font name: "Helvetica", "Helvetica-Bold" (others fall
// back to the regular face).
QFont named(const QString& name, qreal size);

} // namespace Fonts

} // namespace platform
