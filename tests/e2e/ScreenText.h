#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Finds a short text on a screenshot without reading the app's internals:
// the text is drawn here in the app's face at each likely size and looked
// for in a region by normalised cross-correlation of grey levels, which
// neither the colours nor the background of the label can fool.
namespace ScreenText {

struct Match {
    double score = 0; // 1 is a perfect match, 0 no likeness
    QRect at;         // where on the screenshot
    int pixelSize = 0;
};

// The best place of text in region of shot over the pixel sizes from
// minSize to maxSize, regular and bold.
Match find(const QImage& shot, const QRect& region, const QString& text, int minSize = 12, int maxSize = 20);

// True when find() scores at least threshold.
bool contains(const QImage& shot, const QRect& region, const QString& text, double threshold = 0.85,
    int minSize = 12, int maxSize = 20);

} // namespace ScreenText
