#pragma once

#include <QByteArray>
#include <QImage>

// Whether fetched bytes are a whole page image. Shared by the download engine
// (before a page is stored for offline reading) and the reader's page cache
// (before an online page is cached), so that an error page, a cut-off
// transfer or a damaged image is never kept as a page.
namespace VEXOPageImageCheck {

// True when `bytes` are a whole image of a format the image reader knows.
// PNG pages are checked by their structure, which costs a small part of a
// decode: the signature, a first IHDR, every chunk's length and CRC, at
// least one IDAT, and IEND as the last chunk with nothing after it. The
// CRCs cover every byte of the compressed data, so damage a decoder may
// pass over (it stops reading once it has its rows) still fails. JPEG
// pages are decoded by libjpeg-turbo (platform::JpegCheck, any decoder
// warning counts), WebP pages by the image reader. Any thread.
bool isWholeImage(const QByteArray& bytes);

// The PNG structure check alone; false for bytes that are not PNG.
bool isWholePng(const QByteArray& bytes);
// True for bytes that start with the PNG signature.
bool looksLikePng(const QByteArray& bytes);

// The page decoded when it is whole, else a null image: one decode that
// serves as the check and as the picture shown. PNG pages pass the
// structure check before they are decoded; JPEG pages are decoded at full
// size by libjpeg-turbo with any warning counting as damage; other formats
// by the image reader, which fails on missing data. Any thread.
QImage decodeWholeImage(const QByteArray& bytes);

} // namespace VEXOPageImageCheck
