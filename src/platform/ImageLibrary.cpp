#include "platform/ImageLibrary.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QSet>

#include <algorithm>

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

bool contains(const QString& name)
{
    return !resourcePath(name).isEmpty();
}

QImage image(const QString& name)
{
    // Screens ask for the same pictures again and again (every cell, every
    // turn of the device); each decode of a background costs milliseconds.
    static QMutex mutex;
    static QCache<QString, QImage> decoded(kImageCacheLimitKb);
    {
        QMutexLocker lock(&mutex);
        if (const QImage* hit = decoded.object(name))
            return *hit;
    }
    QImage img;
    const QString path = resourcePath(name);
    if (!path.isEmpty())
        img = QImage(path);
    if (img.isNull()) {
        reportMissing(name);
        img = placeholder(name);
    }
    QMutexLocker lock(&mutex);
    // Two threads may have decoded it at once: the first kept one wins.
    if (const QImage* hit = decoded.object(name))
        return *hit;
    decoded.insert(name, new QImage(img), std::max<qsizetype>(1, img.sizeInBytes() / 1024));
    return img;
}

QPixmap pixmap(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QPixmap pm = QPixmap::fromImage(image(name));
    cache.insert(name, pm);
    return pm;
}

} // namespace platform::ImageLibrary
