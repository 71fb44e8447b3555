#include "store/VEXOPageImageCheck.h"

#include "platform/JpegCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <turbojpeg.h>
#include <zlib.h>

#include <memory>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

quint32 bigEndian32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool isChunkTypeByte(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct TurboCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// A JPEG decoded at full size, any warning of the decoder counting as
// damage; null when it is not whole. CMYK streams are left to the image
// reader after the check (Qt converts them).
QImage decodeWholeJpeg(const QByteArray& bytes)
{
    const std::unique_ptr<void, TurboCloser> handle(tjInitDecompress());
    if (!handle)
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0
        || width <= 0 || height <= 0)
        return {};
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        if (!platform::JpegCheck::isWholeJpeg(bytes))
            return {};
        return QImage::fromData(bytes);
    }
    // Straight into the layout the screen paints from (0xffRRGGBB words),
    // so the page needs no conversion when it is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr int kPixelFormat = TJPF_BGRA;
#else
    constexpr int kPixelFormat = TJPF_ARGB;
#endif
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), data, size, image.bits(), width, int(image.bytesPerLine()), height, kPixelFormat,
            flags)
        != 0)
        return {};
    return image;
}

QImage decodeWithReader(const QByteArray& bytes)
{
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace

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
        const quint32 length = bigEndian32(data + at);
        if (length > 0x7fffffffu || qsizetype(length) > size - at - 12)
            return false;
        const uchar* type = data + at + 4;
        for (int i = 0; i < 4; ++i) {
            if (!isChunkTypeByte(type[i]))
                return false;
        }
        const quint32 stored = bigEndian32(type + 4 + length);
        if (quint32(crc32(crc32(0L, Z_NULL, 0), type, uInt(4 + length))) != stored)
            return false;
        const bool isHeader = memcmp(type, "IHDR", 4) == 0;
        if (first != isHeader)
            return false; // IHDR first, and only first
        if (isHeader && (length != 13 || bigEndian32(type + 4) == 0 || bigEndian32(type + 8) == 0))
            return false;
        if (memcmp(type, "IDAT", 4) == 0)
            sawData = true;
        at += 12 + qsizetype(length);
        first = false;
        if (memcmp(type, "IEND", 4) == 0)
            return length == 0 && sawData && at == size; // nothing after the end
    }
}

bool VEXOPageImageCheck::isWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // Qt's JPEG reader takes damage inside the coded data for a warning and
    // hands back a padded image, so JPEG pages are asked of libjpeg-turbo.
    if (platform::JpegCheck::looksLikeJpeg(bytes))
        return platform::JpegCheck::isWholeJpeg(bytes);
    if (looksLikePng(bytes))
        return isWholePng(bytes);
    // The other formats' readers fail on damaged or missing data.
    return !decodeWithReader(bytes).isNull();
}

QImage VEXOPageImageCheck::decodeWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    if (platform::JpegCheck::looksLikeJpeg(bytes))
        return decodeWholeJpeg(bytes);
    if (looksLikePng(bytes)) {
        if (!isWholePng(bytes))
            return {};
        return QImage::fromData(bytes, "PNG");
    }
    return decodeWithReader(bytes);
}
