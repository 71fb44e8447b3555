#pragma once

#include <QImage>

namespace platform {

// A picture in the 32-bit format the screen paints (Format_RGB32, or
// Format_ARGB32_Premultiplied with transparency): the pixmap made of it on
// the main thread then shares its pixels, with no copy or conversion there.
// Header only: the build tool that makes the first frame's pictures ahead
// (assets/paintformat) follows the same rule without the core library.
inline QImage inPaintFormat(const QImage& img)
{
    if (img.isNull())
        return img;
    if (!img.hasAlphaChannel())
        return img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
    QImage converted = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture whose every pixel is opaque is painted as an opaque one
    // (Qt makes such a pixmap opaque too): its alpha bytes are all 0xff,
    // which is what Format_RGB32 holds.
    for (int y = 0; y < converted.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(converted.constScanLine(y));
        for (int x = 0; x < converted.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return converted;
        }
    }
    converted.reinterpretAsFormat(QImage::Format_RGB32);
    return converted;
}

} // namespace platform
