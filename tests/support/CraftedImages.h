#pragma once

#include <QByteArray>

// Page images made to order for the page-image tests and benchmarks: valid
// streams of any size, cheap to make whatever size they claim, so a
// decompression bomb or an honest but very large page can be served without
// drawing it first.
namespace testsupport::crafted {

// A valid baseline JPEG, one grey component, every 8x8 block flat mid-grey:
// its Huffman tables give the only symbol used a one-bit code, so the coded
// data is two bits a block (20000x20000 is about 1.6 MB). With `cut` only
// the headers and the first bytes of the scan are given (a few hundred
// bytes that claim the whole size), without the end marker.
QByteArray greyJpeg(int width, int height, bool cut = false);

// A valid 8-bit grey PNG, all black, its chunks whole (lengths and CRCs
// right). `rows` < 0 codes every row; otherwise only that many rows are in
// the compressed data, the header still claiming `height` (a PNG that lies
// about its size with its chunks intact). Compressed as it is made, so a
// huge claim costs no more memory than one row.
QByteArray greyPng(int width, int height, int rows = -1);

} // namespace testsupport::crafted
