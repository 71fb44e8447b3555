#include "store/VEXOPageImageCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// libjpeg reports damage inside the compressed data (a bad code, a segment
// cut short, bytes left over) only as a warning, which the image reader
// logs in this category and then hands back the image as read. So while a
// thread decodes a JPEG page, those warnings are caught for that thread
// instead of being logged, and the page counts as damaged.
constexpr char kJpegCategory[] = "qt.gui.imageio.jpeg";
thread_local bool* t_jpegDamage = nullptr;
std::atomic<QtMessageHandler> g_nextHandler { nullptr };

void catchJpegWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_jpegDamage && context.category && qstrcmp(context.category, kJpegCategory) == 0) {
        *t_jpegDamage = true;
        return;
    }
    if (const QtMessageHandler next = g_nextHandler.load(std::memory_order_acquire)) {
        next(type, context, message);
        return;
    }
    // Only in the moment between installing this handler and learning the
    // one it replaced.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class JpegDamageWatch {
public:
    JpegDamageWatch()
    {
        static std::once_flag installed;
        std::call_once(installed, [] { g_nextHandler.store(qInstallMessageHandler(catchJpegWarnings)); });
        t_jpegDamage = &m_damaged;
    }
    ~JpegDamageWatch() { t_jpegDamage = nullptr; }
    JpegDamageWatch(const JpegDamageWatch&) = delete;
    JpegDamageWatch& operator=(const JpegDamageWatch&) = delete;
    bool damaged() const { return m_damaged; }

private:
    bool m_damaged = false;
};

} // namespace

bool VEXOPageImageCheck::isWholeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // The reader may report the damage as late as its end (bytes left over
    // after the last block), so the watch outlives it.
    const JpegDamageWatch watch;
    bool jpeg = false;
    bool read = false;
    {
        QByteArray data = bytes; // shared, not copied
        QBuffer buffer(&data);
        if (!buffer.open(QIODevice::ReadOnly))
            return false;
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead())
            return false;
        const QByteArray format = reader.format();
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return false;
        jpeg = format == "jpeg" || format == "jpg";
        if (jpeg) {
            // A stream cut short is padded by libjpeg with a warning; the
            // end marker (perhaps followed by a few padding bytes) shows
            // it whole even where that warning is not seen.
            const qsizetype eoi = bytes.lastIndexOf(QByteArray::fromHex("ffd9"));
            if (eoi < 2 || bytes.size() - eoi > 16)
                return false;
            // At an eighth of the size libjpeg still decodes every block of
            // the compressed data but skips most of the inverse transform.
            reader.setScaledSize(QSize(std::max(1, size.width() / 8), std::max(1, size.height() / 8)));
        }
        // The other formats' readers fail on damaged or missing data (PNG
        // checks every chunk's CRC and the compressed stream).
        QImage image;
        read = reader.read(&image) && !image.isNull();
    }
    return read && !(jpeg && watch.damaged());
}
