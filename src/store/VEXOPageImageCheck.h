#pragma once

#include <QByteArray>

// Whether fetched bytes are a whole page image. Shared by the download engine
// (before a page is stored for offline reading) and the reader's page cache
// (before an online page is cached), so that an error page, a cut-off
// transfer or a damaged image is never kept as a page.
namespace VEXOPageImageCheck {

// True when `bytes` decode as a whole image of a format the image reader
// knows: every byte of the compressed data is decoded, and damage, a cut-off
// end or an error page fails. JPEG pages are checked by libjpeg-turbo
// (platform::JpegCheck, any decoder warning counts), PNG and WebP pages by
// the image reader. Any thread.
bool isWholeImage(const QByteArray& bytes);

} // namespace VEXOPageImageCheck
