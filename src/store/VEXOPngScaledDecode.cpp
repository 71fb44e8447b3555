/*
 * Decodes a PNG page to a smaller picture without holding the full-size image. headerOf() reads
 * and limits the IHDR fields; decode() takes the palette and its alpha from the chunks before the
 * first IDAT, then feeds each IDAT chunk through zlib. Each complete row is unfiltered against the
 * row above it. Its pixels are added into per-output-column sums, and once the next source row
 * belongs to a new output row, the sums are averaged into that output line. Only the output, one
 * raw row, the prior row and the sums are held.
 */
#include "store/VEXOPngScaledDecode.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A row longer than this is not a page's (and would cost its length twice).
constexpr qint64 kMaxRowBytes = 64LL * 1024 * 1024;

// Fields taken from IHDR; rowBytes is one row's length without its filter byte.
struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colorType = -1;
    int channels = 0;
    int bytesPerPixel = 0;
    qint64 rowBytes = 0;
};

// Calls `chunk(type, data, length)` for every chunk after the signature,
// until it answers false or the bytes end.
template <typename Fn>
void forEachChunk(const QByteArray& png, Fn chunk)
{
    const auto* data = reinterpret_cast<const uchar*>(png.constData());
    // Skips the 8-byte signature; each chunk is length (4), type (4), data, then a 4-byte CRC, so
    // 12 bytes besides the data.
    qsizetype at = 8;
    while (png.size() - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        // A length running past the end stops the walk. For example, at 8 in 100 bytes, 80 is the
        // most data that fits, so 81 stops it.
        if (qint64(length) > png.size() - at - 12)
            return;
        if (!chunk(data + at + 4, data + at + 8, length))
            return;
        at += 12 + qsizetype(length);
    }
}

std::optional<Header> headerOf(const QByteArray& png)
{
    // IHDR must come first: its type sits at 12 and its 13 data bytes at 16, and with its CRC it
    // ends at 33.
    if (png.size() < 33 || memcmp(png.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(png.constData()) + 16;
    Header h;
    h.width = qFromBigEndian<quint32>(p);
    h.height = qFromBigEndian<quint32>(p + 4);
    h.depth = p[8];
    h.colorType = p[9];
    const int compression = p[10], filter = p[11], interlace = p[12];
    if (compression != 0 || filter != 0 || interlace != 0 || h.width == 0 || h.height == 0)
        return std::nullopt;
    // Channels per color type: grey 1, RGB 3, palette index 1, grey with alpha 2, RGBA 4.
    switch (h.colorType) {
    case 0: h.channels = 1; break;
    case 2: h.channels = 3; break;
    case 3: h.channels = 1; break;
    case 4: h.channels = 2; break;
    case 6: h.channels = 4; break;
    default: return std::nullopt;
    }
    // Depths below 8 pack several samples to a byte and are refused, as are 16-bit palettes.
    if (!(h.depth == 8 || (h.depth == 16 && h.colorType != 3)))
        return std::nullopt;
    // For example, 16-bit RGBA is 4 × 16 / 8 = 8 bytes a pixel, so a width of 1000 gives 8000 row
    // bytes.
    h.bytesPerPixel = h.channels * h.depth / 8;
    h.rowBytes = qint64(h.width) * h.bytesPerPixel;
    if (h.rowBytes > kMaxRowBytes)
        return std::nullopt;
    return h;
}

// Picks whichever of left, above and above-left lies nearest to a + b − c, with ties going to a,
// then b.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes the row's filter in place; false for an unknown filter.
bool unfilter(uchar type, uchar* row, const uchar* prior, qint64 length, int bpp)
{
    switch (type) {
    case 0:
        return true;
    case 1:
        // The first bpp bytes have no left neighbour and stay as they are.
        for (qint64 i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (qint64 i = 0; i < length; ++i)
            row[i] = uchar(row[i] + prior[i]);
        return true;
    case 3:
        for (qint64 i = 0; i < length; ++i)
            row[i] = uchar(row[i] + ((i >= bpp ? row[i - bpp] : 0) + prior[i]) / 2);
        return true;
    case 4:
        for (qint64 i = 0; i < length; ++i)
            row[i] = uchar(row[i] + paeth(i >= bpp ? row[i - bpp] : 0, prior[i], i >= bpp ? prior[i - bpp] : 0));
        return true;
    default:
        return false;
    }
}

} // namespace

bool VEXOPngScaledDecode::handles(const QByteArray& png)
{
    return headerOf(png).has_value();
}

QImage VEXOPngScaledDecode::decode(const QByteArray& png, const QSize& source, const QSize& shown)
{
    const std::optional<Header> header = headerOf(png);
    // Averaging only shrinks, so `shown` may not exceed the header's size on either side.
    if (!header || QSize(int(header->width), int(header->height)) != source || shown.isEmpty()
        || shown.width() > source.width() || shown.height() > source.height())
        return {};
    const Header& h = *header;

    std::array<QRgb, 256> palette {};
    bool alpha = h.colorType == 4 || h.colorType == 6;
    forEachChunk(png, [&](const uchar* type, const uchar* data, quint32 length) {
        if (memcmp(type, "PLTE", 4) == 0) {
            for (quint32 i = 0; i < length / 3 && i < 256; ++i)
                palette[i] = qRgb(data[3 * i], data[3 * i + 1], data[3 * i + 2]);
        } else if (memcmp(type, "tRNS", 4) == 0 && h.colorType == 3) {
            alpha = true;
            for (quint32 i = 0; i < length && i < 256; ++i)
                palette[i] = (palette[i] & 0x00ffffffu) | (QRgb(data[i]) << 24);
        } else if (memcmp(type, "IDAT", 4) == 0) {
            // Stops at the first IDAT; PLTE and tRNS come before it.
            return false;
        }
        return true;
    });

    QImage out(shown, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int outWidth = shown.width();
    std::vector<int> column(h.width);
    std::vector<quint32> columnCount(size_t(outWidth), 0);
    for (quint32 x = 0; x < h.width; ++x) {
        // For example, a width of 1000 shown at 300: x 0–3 go to column 0, and x 4 gives 1200 /
        // 1000 = 1. columnCount keeps how many source columns feed each output column.
        column[x] = int(qint64(x) * outWidth / h.width);
        ++columnCount[size_t(column[x])];
    }
    std::vector<quint32> sums(size_t(outWidth) * 4, 0);
    int outRow = 0;
    quint32 rowsInBox = 0;
    // For 16-bit, channels are two bytes apart and only each high byte is read, so every sum term
    // stays within 0–255.
    const int step = h.depth / 8; // the high byte of a 16-bit channel comes first

    const auto addRow = [&](const uchar* row, quint32 y) {
        for (quint32 x = 0; x < h.width; ++x) {
            const uchar* px = row + qint64(x) * h.bytesPerPixel;
            int r, g, b, a = 255;
            switch (h.colorType) {
            case 0: r = g = b = px[0]; break;
            case 2: r = px[0]; g = px[step]; b = px[2 * step]; break;
            case 3: {
                const QRgb c = palette[px[0]];
                r = qRed(c); g = qGreen(c); b = qBlue(c);
                a = alpha ? qAlpha(c) : 255;
                break;
            }
            case 4: r = g = b = px[0]; a = px[step]; break;
            default: r = px[0]; g = px[step]; b = px[2 * step]; a = px[3 * step]; break;
            }
            quint32* s = &sums[size_t(column[x]) * 4];
            s[0] += quint32(r);
            s[1] += quint32(g);
            s[2] += quint32(b);
            s[3] += quint32(a);
        }
        ++rowsInBox;
        // The output row of the following source row, with the last row closing the final box. For
        // example, a height of 1000 shown at 250: y 0–2 stay in row 0, and y 3 gives 4 × 250 /
        // 1000 = 1, so four rows are averaged into row 0.
        const int nextRow = y + 1 < h.height ? int(qint64(y + 1) * shown.height() / h.height) : shown.height();
        if (nextRow == outRow)
            return;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(outRow));
        for (int ox = 0; ox < outWidth; ++ox) {
            // The box holds source columns × rows pixels; the max keeps a zero count from
            // dividing.
            const quint32 n = std::max<quint32>(1, columnCount[size_t(ox)] * rowsInBox);
            const quint32* s = &sums[size_t(ox) * 4];
            line[ox] = qRgba(int(s[0] / n), int(s[1] / n), int(s[2] / n), alpha ? int(s[3] / n) : 255);
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsInBox = 0;
        outRow = nextRow;
    };

    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return {};
    // One filter byte plus the row. The prior row starts as zeros, the row above the first one.
    std::vector<uchar> raw(size_t(h.rowBytes) + 1);
    std::vector<uchar> prior(size_t(h.rowBytes), 0);
    size_t filled = 0;
    quint32 y = 0;
    bool damaged = false;
    bool ended = false;
    // Inflates what is in zs into rows until the input runs out (or, with
    // `drain`, until no more comes), handling each full row.
    const auto pump = [&](bool drain) {
        while (y < h.height && !damaged && !ended && (zs.avail_in > 0 || drain)) {
            zs.next_out = raw.data() + filled;
            zs.avail_out = uInt(raw.size() - filled);
            const int result = inflate(&zs, Z_NO_FLUSH);
            const size_t before = filled;
            // How much of the row is filled is read back from what zlib left of avail_out.
            filled = raw.size() - zs.avail_out;
            // Z_BUF_ERROR only means no progress was made with this input, so the loop waits for
            // the next chunk or ends the drain.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                damaged = true;
                return;
            }
            // A complete row is unfiltered, averaged, and then kept as the prior row for the next
            // one.
            if (filled == raw.size()) {
                uchar* row = raw.data() + 1;
                if (!unfilter(raw[0], row, prior.data(), h.rowBytes, h.bytesPerPixel)) {
                    damaged = true;
                    return;
                }
                addRow(row, y);
                memcpy(prior.data(), row, size_t(h.rowBytes));
                filled = 0;
                ++y;
                continue;
            }
            if (result == Z_STREAM_END)
                ended = true;
            else if (drain && filled == before)
                return; // nothing more comes
        }
    };
    // The IDAT data is fed in chunk order, and the walk stops once every row is in or the stream
    // ends.
    forEachChunk(png, [&](const uchar* type, const uchar* data, quint32 length) {
        if (memcmp(type, "IDAT", 4) != 0)
            return true;
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = length;
        pump(false);
        return y < h.height && !damaged && !ended;
    });
    zs.avail_in = 0;
    // With no input left, inflate may still hand out data it already took in; this drain collects
    // the last rows.
    pump(true);
    inflateEnd(&zs);
    // Damaged or short data gives a null image rather than a partly drawn one.
    if (damaged || y < h.height)
        return {};
    return out;
}
