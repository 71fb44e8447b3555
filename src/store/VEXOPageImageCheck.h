#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Whether fetched bytes are a page the reader can show, and the page decoded
// as the reader shows it. One rule for the download engine (before a page is
// stored for offline reading), the reader's page cache (before an online page
// is cached) and the reader (before a page is shown), so that an error page,
// a cut-off transfer, a damaged image or a picture no page can honestly be
// is never kept as a page, and a page that is kept is always shown.
//
// The header is read first. A page that claims more than kMaxPagePixels is
// refused before anything is allocated for it, whatever its format. A large
// honest page is decoded scaled down to what the screen and the zoom need
// (JPEG by libjpeg-turbo's DCT scaling, PNG row by row; neither builds the
// full-size picture), so a decoded page takes at most kMaxShownPixels pixels.
namespace VEXOPageImageCheck {

// The most pixels a page may claim: a little more than an 8000x12000 scan.
constexpr qint64 kMaxPagePixels = 120'000'000;
// The widest a page is drawn: the landscape screen's 1024 points at the
// largest zoom, 1.64.
constexpr int kShownWidth = 1680;
// The most pixels of a decoded page (32 MB at four bytes a pixel).
constexpr qint64 kMaxShownPixels = 8'000'000;

// The size the header of the bytes gives (JPEG, PNG, or what the image
// reader knows); an invalid size when there is no readable header.
QSize headerSize(const QByteArray& bytes);
// Whether a page of that size may be shown: both sides positive and at most
// kMaxPagePixels in all.
bool isPageSize(const QSize& size);
// The size a page of `source` is shown from: at most kShownWidth wide and
// kMaxShownPixels in all, keeping its proportions, never larger than itself.
QSize shownSize(const QSize& source);

// True when `bytes` are a whole image of a known format whose header gives a
// page size. PNG pages are checked by their structure (the signature, a
// first IHDR, every chunk's length and CRC, at least one IDAT, and IEND as
// the last chunk with nothing after it) and by their image data, inflated
// but not decoded: it must hold every row its header claims, each with a
// known filter (isPngDataWhole). The CRCs cover every byte of the compressed
// data, so damage a decoder may pass over (it stops reading once it has its
// rows) still fails; the data check fails what every decoder refuses, so a
// page that passes is a page the reader shows. JPEG pages
// are decoded by libjpeg-turbo at an eighth (platform::JpegCheck, any
// decoder warning counts), WebP pages by the image reader at their shown
// size. Any thread.
bool isWholeImage(const QByteArray& bytes);

// The PNG structure check alone; false for bytes that are not PNG.
bool isWholePng(const QByteArray& bytes);
// Whether the image data of a PNG whose structure is whole inflates without
// error to every row its header claims (of every pass, when interlaced),
// each row starting with a known filter type. Costs the inflate alone: no
// row is unfiltered or kept.
bool isPngDataWhole(const QByteArray& bytes);
// True for bytes that start with the PNG signature.
bool looksLikePng(const QByteArray& bytes);

// The page decoded when it passes isWholeImage's rule, else a null image:
// one decode that serves as the check and as the picture shown. The image
// is at most shownSize(headerSize(bytes)) (a JPEG's DCT scaling may leave
// it up to twice as wide as kShownWidth, never above kMaxShownPixels);
// sourceSize() gives the size the page has in the site's pixels. Any thread.
QImage decodeWholeImage(const QByteArray& bytes);

// The page's size in its own pixels (the unit of the page comments'
// rectangles): what the header gave when the page was decoded scaled,
// else the image's own size.
QSize sourceSize(const QImage& image);

} // namespace VEXOPageImageCheck
