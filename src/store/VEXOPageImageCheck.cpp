#include "store/VEXOPageImageCheck.h"

#include "platform/JpegCheck.h"
#include "store/VEXOPngScaledDecode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QStringList>
#include <QtEndian>

#include <libdeflate.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sched.h>
#include <sys/mman.h>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

bool isChunkTypeByte(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct TurboCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

const QString kSourceSizeKey = QStringLiteral("inkfox.sourceSize");

// Pages above this many pixels are checked and decoded one at a time across
// the process: a progressive JPEG keeps the coefficients of the whole
// picture while it decodes, whatever size it is decoded to, and the reader's
// page loaders and the download tasks must not hold several of those at once.
constexpr qint64 kLargeSourcePixels = 16'000'000;
std::mutex g_largeDecodeMutex;

std::unique_lock<std::mutex> largeDecodeTurn(const QSize& source)
{
    if (qint64(source.width()) * source.height() > kLargeSourcePixels)
        return std::unique_lock<std::mutex>(g_largeDecodeMutex);
    return {};
}

QImage withSourceSize(QImage image, const QSize& source)
{
    if (!image.isNull() && image.size() != source)
        image.setText(kSourceSizeKey, QStringLiteral("%1x%2").arg(source.width()).arg(source.height()));
    return image;
}

// An image reader over bytes in memory, which it shares, deciding the
// format from the bytes themselves.
class BytesImageReader {
public:
    explicit BytesImageReader(const QByteArray& bytes)
        : m_data(bytes)
        , m_buffer(&m_data)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setDecideFormatFromContent(true);
    }
    QImageReader& reader() { return m_reader; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QImageReader m_reader;
};

// The image reader's decode at the shown size of `source`. Qt's handlers
// may build the full-size picture before they scale it (as its PNG reader
// does for the PNG pages VEXOPngScaledDecode does not take: interlaced, or
// under 8 bits a channel), so a page above the reader's default allocation
// limit is read whole once, under the pixel limit and one large page at a
// time (the caller holds the turn), and the page keeps only its shown size.
QImage decodeWithReader(const QByteArray& bytes, const QSize& source)
{
    BytesImageReader bytesReader(bytes);
    QImageReader& reader = bytesReader.reader();
    if (!reader.canRead() || reader.size() != source)
        return {};
    const QSize shown = VEXOPageImageCheck::shownSize(source);
    const bool png = VEXOPageImageCheck::looksLikePng(bytes);
    if (shown != source) {
        if (!png && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(shown);
        // Eight bytes a pixel at most (16-bit channels), in megabytes. The
        // limit is one for the whole app: it is only ever raised here, never
        // lowered under what another reader (a picked wallpaper) needs.
        const int pageLimit = int((qint64(source.width()) * source.height() * 8 >> 20) + 1);
        if (pageLimit > QImageReader::allocationLimit())
            QImageReader::setAllocationLimit(pageLimit);
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    if (image.size() != shown) {
        // A smooth scale works in 32-bit pixels: a first plain step to twice
        // the shown size keeps it from converting the whole page.
        if (image.width() > 2 * shown.width())
            image = image.scaled(shown * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return withSourceSize(image, source);
}

// The DCT scaling for a JPEG of `source`: the smallest factor (never above
// one) that still gives the shown width, then smaller while the picture
// would exceed the pixel bound.
tjscalingfactor jpegScale(const QSize& source)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    QList<tjscalingfactor> down;
    for (int i = 0; factors && i < count; ++i) {
        if (factors[i].num <= factors[i].denom)
            down << factors[i];
    }
    if (down.isEmpty())
        return { 1, 1 };
    std::sort(down.begin(), down.end(), [](const tjscalingfactor& a, const tjscalingfactor& b) {
        return qint64(a.num) * b.denom > qint64(b.num) * a.denom;
    });
    const int wanted = VEXOPageImageCheck::shownSize(source).width();
    qsizetype at = 0;
    while (at + 1 < down.size() && TJSCALED(source.width(), down[at + 1]) >= wanted)
        ++at;
    while (at + 1 < down.size()
        && qint64(TJSCALED(source.width(), down[at])) * TJSCALED(source.height(), down[at])
            > VEXOPageImageCheck::kMaxShownPixels)
        ++at;
    return down[at];
}

// A JPEG decoded at its shown scale, any warning of the decoder counting as
// damage; null when it is not whole. CMYK streams are left to the image
// reader after the check (Qt converts them).
QImage decodeWholeJpeg(const QByteArray& bytes, const QSize& source)
{
    const std::optional<platform::JpegCheck::Header> header = platform::JpegCheck::readHeader(bytes);
    if (!header)
        return {};
    if (header->cmyk) {
        if (!platform::JpegCheck::isWholeJpeg(bytes, VEXOPageImageCheck::kMaxPagePixels))
            return {};
        return decodeWithReader(bytes, source);
    }
    const std::unique_ptr<void, TurboCloser> handle(tjInitDecompress());
    if (!handle)
        return {};
    const tjscalingfactor scale = jpegScale(source);
    const int outWidth = TJSCALED(source.width(), scale);
    const int outHeight = TJSCALED(source.height(), scale);
    // Straight into the layout the screen paints from (0xffRRGGBB words),
    // so the page needs no conversion when it is drawn.
    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull())
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr int kPixelFormat = TJPF_BGRA;
#else
    constexpr int kPixelFormat = TJPF_ARGB;
#endif
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<unsigned long>(bytes.size()), image.bits(), outWidth, int(image.bytesPerLine()), outHeight,
            kPixelFormat, flags)
        != 0)
        return {};
    return withSourceSize(image, source);
}

// Bits a pixel for a PNG colour type and bit depth; 0 for a pair PNG does
// not allow.
int pngBitsPerPixel(int colorType, int depth)
{
    const bool eightOrSixteen = depth == 8 || depth == 16;
    switch (colorType) {
    case 0:
        return (depth == 1 || depth == 2 || depth == 4 || eightOrSixteen) ? depth : 0;
    case 2:
        return eightOrSixteen ? 3 * depth : 0;
    case 3:
        return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? depth : 0;
    case 4:
        return eightOrSixteen ? 2 * depth : 0;
    case 6:
        return eightOrSixteen ? 4 * depth : 0;
    default:
        return 0;
    }
}

// The rows of a PNG's image data, pass by pass: how many, and how many bytes
// each (its filter byte included).
struct PngPass {
    qint64 rows = 0;
    qint64 rowBytes = 0;
};

QList<PngPass> pngPasses(quint32 width, quint32 height, int bitsPerPixel, bool interlaced)
{
    const auto rowBytes = [bitsPerPixel](qint64 pixels) { return 1 + (pixels * bitsPerPixel + 7) / 8; };
    if (!interlaced)
        return { { qint64(height), rowBytes(width) } };
    // Adam7: where each pass starts and how far it steps, across and down.
    static constexpr int kX0[] = { 0, 4, 0, 2, 0, 1, 0 };
    static constexpr int kY0[] = { 0, 0, 4, 0, 2, 0, 1 };
    static constexpr int kDx[] = { 8, 8, 4, 4, 2, 2, 1 };
    static constexpr int kDy[] = { 8, 8, 8, 4, 4, 2, 2 };
    QList<PngPass> passes;
    for (int i = 0; i < 7; ++i) {
        const qint64 columns = width > quint32(kX0[i]) ? (qint64(width) - kX0[i] + kDx[i] - 1) / kDx[i] : 0;
        const qint64 rows = height > quint32(kY0[i]) ? (qint64(height) - kY0[i] + kDy[i] - 1) / kDy[i] : 0;
        if (columns > 0 && rows > 0) // an empty pass has no rows at all
            passes.append({ rows, rowBytes(columns) });
    }
    return passes;
}

// Inflated image data of at most this size is checked in one go; larger
// data, and a stream that does not simply end where it should, are walked
// through zlib piece by piece.
constexpr qint64 kAtOnceInflatedBytes = 16 * 1024 * 1024;
// The gathered image data a thread keeps between checks (a page of a
// chapter is followed by more pages of about its size). The inflated data's
// buffers are always kept (ProcessorBuffers): never larger than
// kAtOnceInflatedBytes, and made again for every large page they would cost
// their fresh memory each time (see inflateBuffer).
constexpr size_t kKeptInflateBuffer = 8 * 1024 * 1024;

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct BufferFree {
    void operator()(uchar* p) const { std::free(p); }
};

constexpr size_t kHugePageBytes = 2 * 1024 * 1024;

// A buffer for inflated image data, at least `bytes` long (its length in
// `allocated`), in huge pages where the system gives them. The first
// touch of each page of fresh memory is a fault, and on the virtual
// machines the app runs on a fault costs some 15 microseconds: a page of
// 1800x2570 inflates to 14 MB, whose 3500 small pages cost a worker
// 60-150 ms of CPU in its first checks (more than its next fifty pages),
// against a few ms in huge pages.
std::unique_ptr<uchar[], BufferFree> inflateBuffer(size_t bytes, size_t* allocated)
{
    const size_t size = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    auto* p = static_cast<uchar*>(std::aligned_alloc(kHugePageBytes, size));
    if (!p)
        return {};
#if defined(MADV_HUGEPAGE)
    // Advice only: without huge pages the buffer is the same, in small ones.
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    *allocated = size;
    return std::unique_ptr<uchar[], BufferFree>(p);
}

// The buffers inflated image data goes to, one for each processor a check
// runs on (at most kCount, processors past it share one): a page's 14 MB
// are written and then read again for the check value, and a buffer last
// written on another processor has its lines moved over from that
// processor's caches one by one: on the virtual machines the app runs on,
// that made a page's inflate some 60% slower (one buffer shared by every
// checking thread) or some 10% slower (one kept by each download worker,
// the four of them moving between the two processors of the download
// bench). On the processor that last wrote it, the buffer is still largely
// in its caches; and two buffers on two processors cost half the fresh
// memory of four workers' own. A check waits for its processor's buffer while another
// thread, moved off the processor in the middle of its inflate, holds it.
class ProcessorBuffers {
public:
    static constexpr int kCount = 4;

    struct Slot {
        std::mutex mutex;
        std::unique_ptr<uchar[], BufferFree> buffer;
        size_t size = 0;
    };

    // The slot of the processor the calling thread runs on, locked.
    static std::unique_lock<std::mutex> take(Slot** slot)
    {
        static Slot kept[kCount];
        const int processor = ::sched_getcpu();
        *slot = &kept[processor > 0 ? processor % kCount : 0];
        return std::unique_lock<std::mutex>((*slot)->mutex);
    }
};

// The image data inflated in one call, which is about twice as fast as
// zlib's inflate on a downloaded page: whether every row came with a known
// filter and the stream ended after them with its check value right, or
// nothing when the stream holds more data than rows and is walked as it
// comes instead.
std::optional<bool> pngRowsWholeAtOnce(const uchar* data, qsizetype size, const QList<PngPass>& passes)
{
    qint64 expected = 0;
    for (const PngPass& pass : passes)
        expected += pass.rows * pass.rowBytes;
    if (expected <= 0 || expected > kAtOnceInflatedBytes)
        return std::nullopt;
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    thread_local std::vector<uchar> in;
    if (!decompressor)
        return std::nullopt;
    // The stream is the IDAT chunks' data, one after the other.
    in.clear();
    const uchar* stream = nullptr;
    size_t streamSize = 0;
    int chunks = 0;
    for (qsizetype at = 8; size - at >= 12;) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (qint64(length) > size - at - 12)
            break;
        if (memcmp(data + at + 4, "IDAT", 4) == 0) {
            if (++chunks == 1) {
                stream = data + at + 8;
                streamSize = length;
            } else {
                if (chunks == 2)
                    in.assign(stream, stream + streamSize);
                in.insert(in.end(), data + at + 8, data + at + 8 + length);
            }
        }
        at += 12 + qsizetype(length);
    }
    if (chunks > 1) {
        stream = in.data();
        streamSize = in.size();
    }
    if (chunks == 0)
        return false;
    ProcessorBuffers::Slot* slot = nullptr;
    const std::unique_lock<std::mutex> held = ProcessorBuffers::take(&slot);
    if (slot->size < size_t(expected)) {
        slot->buffer.reset();
        slot->size = 0;
        slot->buffer = inflateBuffer(size_t(expected), &slot->size);
        if (!slot->buffer)
            return std::nullopt;
    }
    uchar* const out = slot->buffer.get();
    size_t inflated = 0;
    const libdeflate_result result
        = libdeflate_zlib_decompress(decompressor.get(), stream, streamSize, out, size_t(expected), &inflated);
    std::optional<bool> answer;
    if (result == LIBDEFLATE_SUCCESS && inflated < size_t(expected)) {
        answer = false; // the stream ended before the last row
    } else if (result == LIBDEFLATE_BAD_DATA || result == LIBDEFLATE_SHORT_OUTPUT) {
        answer = false; // damaged, cut short or its check value wrong
    } else if (result == LIBDEFLATE_SUCCESS) {
        answer = true;
        const uchar* row = out;
        for (const PngPass& pass : passes) {
            for (qint64 i = 0; i < pass.rows && *answer; ++i, row += pass.rowBytes)
                answer = *row <= 4;
        }
    }
    if (in.capacity() > kKeptInflateBuffer)
        std::vector<uchar>().swap(in);
    return answer;
}

} // namespace

bool VEXOPageImageCheck::isPngDataWhole(const QByteArray& bytes)
{
    if (!looksLikePng(bytes) || bytes.size() < 33 || memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    const int bitsPerPixel = pngBitsPerPixel(data[25], data[24]);
    const int compression = data[26], filter = data[27], interlace = data[28];
    if (width == 0 || height == 0 || bitsPerPixel == 0 || compression != 0 || filter != 0 || interlace > 1)
        return false;
    const QList<PngPass> passes = pngPasses(width, height, bitsPerPixel, interlace == 1);
    if (const std::optional<bool> whole = pngRowsWholeAtOnce(data, bytes.size(), passes))
        return *whole;

    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    // The stream must end, with its check value right, after the last row:
    // the reader's decoder refuses the page otherwise.
    std::vector<uchar> out(64 * 1024);
    qsizetype pass = 0;
    qint64 row = 0; // of the pass
    qint64 left = 0; // bytes of the current row still to come; 0: its filter byte is next
    bool damaged = false;
    bool ended = false; // the stream has ended
    const auto whole = [&] { return pass >= passes.size(); };
    // Walks the inflated bytes: each row's filter byte is checked, the rest
    // skipped.
    const auto walk = [&](const uchar* p, qint64 n) {
        while (n > 0 && !whole() && !damaged) {
            if (left == 0) {
                if (*p > 4) {
                    damaged = true;
                    return;
                }
                ++p;
                --n;
                left = passes[pass].rowBytes - 1;
            } else {
                const qint64 step = std::min(left, n);
                p += step;
                n -= step;
                left -= step;
            }
            if (left == 0 && ++row == passes[pass].rows) {
                ++pass;
                row = 0;
            }
        }
    };
    qsizetype at = 8;
    while (!damaged && !ended && bytes.size() - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (qint64(length) > bytes.size() - at - 12)
            break;
        if (memcmp(data + at + 4, "IDAT", 4) == 0) {
            zs.next_in = const_cast<Bytef*>(data + at + 8);
            zs.avail_in = length;
            while (zs.avail_in > 0 && !damaged && !ended) {
                zs.next_out = out.data();
                zs.avail_out = uInt(out.size());
                const int result = inflate(&zs, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                    damaged = true;
                    break;
                }
                walk(out.data(), qint64(out.size() - zs.avail_out));
                if (result == Z_STREAM_END)
                    ended = true;
                else if (result == Z_BUF_ERROR && zs.avail_out > 0)
                    break; // no progress: wants more input
            }
        }
        at += 12 + qsizetype(length);
    }
    // The last rows and the end may still sit in the inflater's window.
    while (!damaged && !ended) {
        zs.next_in = nullptr;
        zs.avail_in = 0;
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        const qint64 produced = qint64(out.size() - zs.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            damaged = true;
            break;
        }
        walk(out.data(), produced);
        if (result == Z_STREAM_END)
            ended = true;
        if (produced == 0)
            break;
    }
    inflateEnd(&zs);
    return whole() && !damaged && ended;
}

bool VEXOPageImageCheck::looksLikePng(const QByteArray& bytes)
{
    return bytes.size() >= kPngSignatureSize && memcmp(bytes.constData(), kPngSignature, kPngSignatureSize) == 0;
}

bool VEXOPageImageCheck::isWholePng(const QByteArray& bytes)
{
    if (!looksLikePng(bytes))
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = kPngSignatureSize;
    bool first = true;
    bool sawData = false;
    while (true) {
        // Length and type, then the data and the CRC.
        if (size - at < 12)
            return false;
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (length > 0x7fffffffu || qsizetype(length) > size - at - 12)
            return false;
        const uchar* type = data + at + 4;
        for (int i = 0; i < 4; ++i) {
            if (!isChunkTypeByte(type[i]))
                return false;
        }
        const quint32 stored = qFromBigEndian<quint32>(type + 4 + length);
        // libdeflate's CRC is several times zlib's speed; every byte of a
        // downloaded page passes through it.
        if (quint32(libdeflate_crc32(0, type, size_t(4) + length)) != stored)
            return false;
        const bool isHeader = memcmp(type, "IHDR", 4) == 0;
        if (first != isHeader)
            return false; // IHDR first, and only first
        if (isHeader
            && (length != 13 || qFromBigEndian<quint32>(type + 4) == 0 || qFromBigEndian<quint32>(type + 8) == 0))
            return false;
        if (memcmp(type, "IDAT", 4) == 0)
            sawData = true;
        at += 12 + qsizetype(length);
        first = false;
        if (memcmp(type, "IEND", 4) == 0)
            return length == 0 && sawData && at == size; // nothing after the end
    }
}

QSize VEXOPageImageCheck::headerSize(const QByteArray& bytes)
{
    if (platform::JpegCheck::looksLikeJpeg(bytes)) {
        const std::optional<platform::JpegCheck::Header> header = platform::JpegCheck::readHeader(bytes);
        return header ? header->size : QSize();
    }
    if (looksLikePng(bytes)) {
        // IHDR is the first chunk: its width and height follow its type.
        if (bytes.size() < 24 || memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
            return {};
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const quint32 width = qFromBigEndian<quint32>(p + 16);
        const quint32 height = qFromBigEndian<quint32>(p + 20);
        if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
            return {};
        return QSize(int(width), int(height));
    }
    BytesImageReader bytesReader(bytes);
    QImageReader& reader = bytesReader.reader();
    return reader.canRead() ? reader.size() : QSize();
}

bool VEXOPageImageCheck::isPageSize(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxPagePixels;
}

QSize VEXOPageImageCheck::shownSize(const QSize& source)
{
    if (source.width() <= 0 || source.height() <= 0)
        return {};
    double scale = std::min(1.0, double(kShownWidth) / source.width());
    const double pixels = double(source.width()) * source.height() * scale * scale;
    if (pixels > double(kMaxShownPixels))
        scale *= std::sqrt(double(kMaxShownPixels) / pixels);
    if (scale >= 1.0)
        return source;
    return QSize(std::max(1, int(source.width() * scale)), std::max(1, int(source.height() * scale)));
}

bool VEXOPageImageCheck::isWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    const QSize source = headerSize(bytes);
    if (!isPageSize(source))
        return false;
    const auto turn = largeDecodeTurn(source);
    // Qt's JPEG reader takes damage inside the coded data for a warning and
    // hands back a padded image, so JPEG pages are asked of libjpeg-turbo.
    if (platform::JpegCheck::looksLikeJpeg(bytes))
        return platform::JpegCheck::isWholeJpeg(bytes, kMaxPagePixels);
    if (looksLikePng(bytes))
        return isWholePng(bytes) && isPngDataWhole(bytes);
    // The other formats' readers fail on damaged or missing data.
    return !decodeWithReader(bytes, source).isNull();
}

QImage VEXOPageImageCheck::decodeWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const QSize source = headerSize(bytes);
    if (!isPageSize(source))
        return {};
    const auto turn = largeDecodeTurn(source);
    if (platform::JpegCheck::looksLikeJpeg(bytes))
        return decodeWholeJpeg(bytes, source);
    if (looksLikePng(bytes)) {
        if (!isWholePng(bytes))
            return {};
        const QSize shown = shownSize(source);
        if (shown != source && VEXOPngScaledDecode::handles(bytes))
            return withSourceSize(VEXOPngScaledDecode::decode(bytes, source, shown), source);
    }
    return decodeWithReader(bytes, source);
}

QSize VEXOPageImageCheck::sourceSize(const QImage& image)
{
    const QString text = image.text(kSourceSizeKey);
    if (!text.isEmpty()) {
        const QStringList parts = text.split(QLatin1Char('x'));
        const int width = parts.value(0).toInt();
        const int height = parts.value(1).toInt();
        if (parts.size() == 2 && width > 0 && height > 0)
            return QSize(width, height);
    }
    return image.size();
}
