#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace platform {

// Whether a JPEG stream is whole, asked of libjpeg-turbo itself. The stream
// is decoded at the smallest size the library offers (an eighth), which
// still decodes every coded block of every scan, and any warning of the
// decoder counts as damage: a bad code, a segment cut short, bytes lost or
// left over, a stream that ends before its end marker. (Qt's image reader
// gets these as warnings only, logs them and hands back a padded image.)
// Nothing is logged. Safe on any thread.
namespace JpegCheck {

// True for bytes that start like a JPEG stream (SOI marker).
bool looksLikeJpeg(const QByteArray& bytes);

// What the stream's header gives. CMYK and YCCK streams decode only to
// CMYK, not to RGB.
struct Header {
    QSize size;
    bool cmyk = false;
};
// The stream's header; nothing when it cannot be read or gives no size.
// Reads the header only.
std::optional<Header> readHeader(const QByteArray& bytes);

// True when `bytes` decode to the end without an error or a warning. Kept
// to at most 500 scans, so a stream built to cost endless decoding fails.
// The header is read first: a stream that claims more than `maxPixels`
// fails before anything is allocated for it, so a few hundred bytes that
// claim a huge picture cost nothing.
bool isWholeJpeg(const QByteArray& bytes, qint64 maxPixels);

} // namespace JpegCheck

} // namespace platform
