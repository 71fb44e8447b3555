#include "platform/ImageLibrary.h"

#include "platform/OwnModule.h"
#include "platform/PaintFormat.h"
#include "platform/ThreadHandOff.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QResource>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtEndian>

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

// The pictures are packed into the core library, a static library: their
// resource must be registered by hand (outside any namespace).
static void registerImageResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    Q_UNUSED(done);
}

namespace platform::ImageLibrary {

namespace {

Q_LOGGING_CATEGORY(lcImages, "inkfox.images")

const QString kPrefix = QStringLiteral(":/images/");

QImage placeholder(const QString& name)
{
    // A striped magenta tile with the missing name: impossible to mistake
    // for a real picture.
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(255, 0, 160));
    QPainter p(&img);
    p.setPen(QPen(QColor(255, 255, 255, 120), 6));
    for (int x = -64; x < 128; x += 16)
        p.drawLine(x, 64, x + 64, 0);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(9);
    p.setFont(font);
    p.drawText(QRect(2, 2, 60, 60), Qt::AlignCenter | Qt::TextWrapAnywhere, name);
    return img;
}

void reportMissing(const QString& name)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(name))
        return;
    reported.insert(name);
    qCWarning(lcImages) << "missing image" << name;
}

struct Library {
    QMutex mutex;
    // A decode has ended (see `decoding`).
    QWaitCondition decoded;
    QCache<QString, QImage> images { kImageCacheLimitKb };
    // The pictures some thread is decoding now.
    QSet<QString> decoding;
    // The key of each name asked for: its resource path, or the name itself
    // when there is none.
    QHash<QString, QString> keys;
    std::function<void(const QString&)> decodeHook;
};

Library& library()
{
    static Library lib;
    return lib;
}

// A JPEG straight into the 32-bit pixels the screen paints: libjpeg-turbo
// writes them in place, where Qt's reader decodes each row to 24 bits and
// converts it. A null image when it cannot.
QImage decodeJpeg(const QByteArray& data)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    QImage img;
    if (tjDecompressHeader3(decoder, bytes, size, &width, &height, &subsampling, &colourSpace) == 0 && width > 0
        && height > 0 && colourSpace != TJCS_CMYK && colourSpace != TJCS_YCCK) {
        // Format_RGB32 is 0xffRRGGBB: in memory B, G, R and an X that
        // libjpeg-turbo sets to 0xff.
        img = QImage(width, height, QImage::Format_RGB32);
        if (!img.isNull()
            && tjDecompress2(decoder, bytes, size, img.bits(), width, int(img.bytesPerLine()), height, TJPF_BGRX, 0)
                != 0
            && tjGetErrorCode(decoder) != TJERR_WARNING)
            img = QImage();
    }
    tjDestroy(decoder);
    return img;
#else
    Q_UNUSED(data);
    return {};
#endif
}

// The first frame's pictures, made at build time in the format and at the
// size they are painted (assets/paintformat), come in a resource file
// beside the core library. Qt maps it: their pixels are used where they
// lie, with nothing to decode, convert or scale, and no fresh memory to
// fill while the start competes for the cores. Without the file they are
// decoded as any other picture.
const QString kMadeAheadPrefix = QStringLiteral(":/paint/");

// Registered for the rest of the run and taken back as the process ends:
// Qt's list of registered files goes then without freeing what it holds.
// No picture is painted by then; one still kept only lets go of its pixels.
class MadeAheadFile {
public:
    MadeAheadFile()
    {
        const QString folder = ownModuleFolder();
        if (folder.isEmpty())
            return;
        m_path = folder + QStringLiteral("/inkfox_paint.rcc");
        m_registered = QResource::registerResource(m_path);
    }
    ~MadeAheadFile()
    {
        if (m_registered)
            QResource::unregisterResource(m_path);
    }
    MadeAheadFile(const MadeAheadFile&) = delete;
    MadeAheadFile& operator=(const MadeAheadFile&) = delete;

private:
    QString m_path;
    bool m_registered = false;
};

void registerMadeAhead()
{
    static const MadeAheadFile file;
    Q_UNUSED(file);
}

// The made-ahead picture of that file name ("bigone.jpg.px",
// "commonbackground.png@530x717.px"), or null.
QImage madeAhead(const QString& file)
{
    registerMadeAhead();
    const QResource resource(kMadeAheadPrefix + file);
    constexpr qint64 kHeader = 16;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() < kHeader)
        return {};
    const uchar* data = resource.data();
    quint32 header[4];
    std::memcpy(header, data, sizeof header);
    const int width = int(qFromLittleEndian(header[1]));
    const int height = int(qFromLittleEndian(header[2]));
    const auto format = QImage::Format(qFromLittleEndian(header[3]));
    if (std::memcmp(data, "IFPX", 4) != 0 || width <= 0 || height <= 0
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        || resource.size() != kHeader + qint64(width) * height * 4)
        return {};
    const uchar* pixels = data + kHeader;
    // The rows must lie on 4-byte boundaries to be used in place.
    if (reinterpret_cast<quintptr>(pixels) % 4 != 0)
        return QImage(pixels, width, height, width * 4, format).copy();
    return QImage(pixels, width, height, width * 4, format);
}

QString fileNameOf(const QString& key)
{
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
}

// The picture at a resource path, in the format the screen paints. Qt's
// reader is told the format: left to find it, it would first load every
// image plugin to ask each whether it knows the file.
QImage decode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1();
    if (suffix == "jpg") {
        const QByteArray data = file.readAll();
        const QImage img = decodeJpeg(data);
        if (!img.isNull())
            return img;
        file.seek(0);
    }
    QImageReader reader(&file, suffix);
    reader.setAutoDetectImageFormat(false);
    return inPaintFormat(reader.read());
}

} // namespace

QString resourcePath(const QString& name)
{
    registerImageResource();
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('.'))) {
        const QString path = kPrefix + name;
        return QFile::exists(path) ? path : QString();
    }
    for (const char* ext : { ".png", ".jpg" }) {
        const QString path = kPrefix + name + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

namespace {

QString keyOf(Library& lib, const QString& name)
{
    {
        QMutexLocker lock(&lib.mutex);
        const auto it = lib.keys.constFind(name);
        if (it != lib.keys.constEnd())
            return *it;
    }
    const QString path = resourcePath(name);
    const QString key = path.isEmpty() ? name : path;
    QMutexLocker lock(&lib.mutex);
    lib.keys.insert(name, key);
    return key;
}

} // namespace

bool contains(const QString& name)
{
    return !resourcePath(name).isEmpty();
}

namespace {

// The picture kept under `key`; while another thread makes it, the one it
// makes. When it is neither kept nor under way, `make` makes it on this
// thread and it is kept; with no `make` the picture is null then.
QImage keptOrMade(const QString& key, const std::function<QImage()>& make)
{
    Library& lib = library();
    {
        QMutexLocker lock(&lib.mutex);
        for (;;) {
            if (const QImage* hit = lib.images.object(key))
                return *hit;
            if (!lib.decoding.contains(key))
                break;
            // Another thread is decoding it already (the start-up decodes
            // the background ahead of the screen that shows it): its result
            // comes sooner than a second decode, which would only compete
            // with it.
            waitReleasing(lib.decoded, lib.mutex);
        }
        if (!make)
            return {};
        lib.decoding.insert(key);
    }
    const QImage img = make();
    QMutexLocker lock(&lib.mutex);
    lib.decoding.remove(key);
    lib.images.insert(key, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    lib.decoded.wakeAll();
    return img;
}

QString scaledKey(Library& lib, const QString& name, const QSize& size)
{
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + keyOf(lib, name);
}

} // namespace

QImage image(const QString& name)
{
    // Screens ask for the same pictures again and again (every cell, every
    // turn of the device); each decode of a background costs milliseconds.
    // A picture named with and without its extension is one picture.
    Library& lib = library();
    const QString key = keyOf(lib, name);
    return keptOrMade(key, [&] {
        std::function<void(const QString&)> hook;
        {
            QMutexLocker lock(&lib.mutex);
            hook = lib.decodeHook;
        }
        const QString path = key.startsWith(kPrefix) ? key : QString();
        QImage img = path.isEmpty() ? QImage() : madeAhead(fileNameOf(path) + QStringLiteral(".px"));
        if (img.isNull()) {
            if (hook)
                hook(name);
            if (!path.isEmpty())
                img = decode(path);
        }
        if (img.isNull()) {
            reportMissing(name);
            img = placeholder(name);
        }
        return img;
    });
}

namespace {

QImage madeAheadScaled(const QString& name, const QSize& size)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return {};
    return madeAhead(QStringLiteral("%1@%2x%3.px").arg(fileNameOf(path)).arg(size.width()).arg(size.height()));
}

} // namespace

void prefetchScaled(const QString& name, const QSize& size)
{
    if (size.isEmpty() || !contains(name) || !madeAheadScaled(name, size).isNull())
        return;
    QThreadPool::globalInstance()->start([name, size] {
        keptOrMade(scaledKey(library(), name, size),
            [&] { return image(name).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
    });
}

QImage preparedScaled(const QString& name, const QSize& size)
{
    const QImage kept = keptOrMade(scaledKey(library(), name, size), {});
    return kept.isNull() ? madeAheadScaled(name, size) : kept;
}

bool isBeingDecoded(const QString& name)
{
    Library& lib = library();
    const QString key = keyOf(lib, name);
    QMutexLocker lock(&lib.mutex);
    return lib.decoding.contains(key) && !lib.images.contains(key);
}

void setDecodeHookForTests(std::function<void(const QString&)> hook)
{
    Library& lib = library();
    QMutexLocker lock(&lib.mutex);
    lib.decodeHook = std::move(hook);
}

void prefetch(const QStringList& names)
{
    if (names.isEmpty())
        return;
    QThreadPool::globalInstance()->start([names] {
        for (const QString& name : names) {
            if (contains(name))
                image(name);
        }
    });
}

QPixmap pixmap(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // One pixmap for a picture, whatever name it was asked by.
    const QString key = keyOf(library(), name);
    QPixmap pm = cache.value(key);
    if (pm.isNull())
        pm = QPixmap::fromImage(image(name));
    cache.insert(key, pm);
    cache.insert(name, pm);
    return pm;
}

} // namespace platform::ImageLibrary
