#pragma once

#include <QByteArray>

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

// True when `bytes` decode to the end without an error or a warning. Kept
// to at most 500 scans, so a stream built to cost endless decoding fails.
bool isWholeJpeg(const QByteArray& bytes);

} // namespace JpegCheck

} // namespace platform
