#include "platform/JpegCheck.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace platform::JpegCheck {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The scaling factor with the fewest output pixels.
tjscalingfactor smallestScale()
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor smallest { 1, 1 };
    for (int i = 0; factors && i < count; ++i) {
        if (qint64(factors[i].num) * smallest.denom < qint64(smallest.num) * factors[i].denom)
            smallest = factors[i];
    }
    return smallest;
}

// The header read with `handle`.
std::optional<Header> readHeaderWith(void* handle, const QByteArray& bytes)
{
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colorspace)
            != 0
        || width <= 0 || height <= 0)
        return std::nullopt;
    return Header { QSize(width, height), colorspace == TJCS_CMYK || colorspace == TJCS_YCCK };
}

} // namespace

bool looksLikeJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xd8 && uchar(bytes[2]) == 0xff;
}

std::optional<Header> readHeader(const QByteArray& bytes)
{
    if (!looksLikeJpeg(bytes))
        return std::nullopt;
    const std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    return readHeaderWith(handle.get(), bytes);
}

bool isWholeJpeg(const QByteArray& bytes, qint64 maxPixels)
{
    if (!looksLikeJpeg(bytes))
        return false;
    const std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        return false;
    const std::optional<Header> header = readHeaderWith(handle.get(), bytes);
    if (!header || qint64(header->size.width()) * header->size.height() > maxPixels)
        return false;

    // A reduced size skips most of the inverse transform, not the decoding
    // of the coded data: the entropy decoder reads every coefficient of
    // every block (those it does not need it reads and drops), and a
    // progressive stream is read whole into its coefficient buffer first.
    const tjscalingfactor scale = smallestScale();
    const int outWidth = TJSCALED(header->size.width(), scale);
    const int outHeight = TJSCALED(header->size.height(), scale);
    // CMYK and YCCK streams decode only to CMYK; the others to RGB, so every
    // component is carried through to the output.
    const int format = header->cmyk ? TJPF_CMYK : TJPF_RGB;
    std::vector<unsigned char> pixels(size_t(outWidth) * size_t(outHeight) * size_t(tjPixelSize[format]));
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;
    return tjDecompress2(handle.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()), pixels.data(), outWidth, 0, outHeight, format, flags)
        == 0;
}

} // namespace platform::JpegCheck
