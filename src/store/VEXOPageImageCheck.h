#pragma once

#include <QByteArray>

// Whether fetched bytes are a whole page image. Shared by the download engine
// (before a page is stored for offline reading) and the reader's page cache
// (before an online page is cached), so that an error page, a cut-off
// transfer or a damaged image is never kept as a page.
namespace VEXOPageImageCheck {

// True when `bytes` decode as a whole image of a format the image reader
// knows: every byte of the compressed data is decoded (a JPEG at a reduced
// size, which still reads all of it), and damage the decoder reports, a
// cut-off end or an error page fails. Any thread.
bool isWholeImage(const QByteArray& bytes);

} // namespace VEXOPageImageCheck
