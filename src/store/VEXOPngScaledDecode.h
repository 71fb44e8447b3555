#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A large PNG page decoded straight to a smaller size, row by row: the
// compressed data is inflated a row at a time, unfiltered and averaged into
// the output, so only the output and two rows are ever held. Qt's reader
// builds the whole picture first (four or eight bytes a pixel), which for a
// page of tens of millions of pixels is hundreds of megabytes.
//
// Handles what pages are made of: not interlaced, 8 or 16 bits a channel,
// grey, grey with alpha, RGB, RGBA, and 8-bit palettes (with their alpha).
// Any thread.
namespace VEXOPngScaledDecode {

// Whether decode() handles the PNG (read from its header).
bool handles(const QByteArray& png);

// The PNG of `source` pixels averaged down to `shown`; a null image when it
// is not handled or its data is damaged or short. The chunk structure is
// taken as checked (VEXOPageImageCheck::isWholePng).
QImage decode(const QByteArray& png, const QSize& source, const QSize& shown);

} // namespace VEXOPngScaledDecode
