#include "store/VEXOPageImageCheck.h"

#include "platform/JpegCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

bool VEXOPageImageCheck::isWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // Qt's JPEG reader takes damage inside the coded data for a warning and
    // hands back a padded image, so JPEG pages are asked of libjpeg-turbo.
    if (platform::JpegCheck::looksLikeJpeg(bytes))
        return platform::JpegCheck::isWholeJpeg(bytes);
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg")
        return platform::JpegCheck::isWholeJpeg(bytes);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    // The other formats' readers fail on damaged or missing data (PNG
    // checks every chunk's CRC and the compressed stream).
    QImage image;
    return reader.read(&image) && !image.isNull();
}
