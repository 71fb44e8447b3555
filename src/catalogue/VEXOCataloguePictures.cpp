/*
 * Makes catalogue pictures at the exact size they are drawn and keeps them in QPixmapCache.
 * Library pictures use keys "catalogue-picture:" + name + size, and covers use keys
 * "catalogue-cover:" + address + size, so each size is cached separately. showCover tries these
 * sources in order: a stretched cover already cached, a fetched image the loader still holds, and
 * then a remote load that shows a placeholder until it arrives.
 */
#include "catalogue/VEXOCataloguePictures.h"

#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/RemoteImageLoader.h"
#include "platform/RemoteImageView.h"

#include <QPixmapCache>
#include <QPointer>
#include <QUrl>

namespace VEXOCataloguePictures {

namespace {

QString sizeKey(const QSize& size)
{
    // For example, a 100 x 50 size gives "@100x50".
    return QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
}

QPixmap stretched(const QPixmap& source, const QSize& size)
{
    // A null source, an empty size or an exact match is returned as it is, so nothing is scaled
    // for no reason.
    if (source.isNull() || size.isEmpty() || source.size() == size)
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QPixmap picture(const QString& name, const QSize& size)
{
    const QString key = QStringLiteral("catalogue-picture:") + name + sizeKey(size);
    QPixmap found;
    // The cache can drop entries, so a miss here rebuilds the picture and stores it again.
    if (QPixmapCache::find(key, &found))
        return found;
    found = stretched(platform::ImageLibrary::pixmap(name), size);
    QPixmapCache::insert(key, found);
    return found;
}

void showPicture(platform::ImageView* view, const QString& name)
{
    view->setImage(picture(name, view->size()));
}

QPixmap cachedCover(const QString& url, const QSize& size)
{
    QPixmap found;
    // An empty address always gives a null pixmap, without looking in the cache.
    if (url.isEmpty() || !QPixmapCache::find(QStringLiteral("catalogue-cover:") + url + sizeKey(size), &found))
        return {};
    return found;
}

QPixmap keepCover(const QString& url, const QSize& size, const QImage& image)
{
    // An opaque cover stays opaque, so that drawing it is a plain copy.
    const QImage source = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB32);
    // The picture is stretched to the size regardless of aspect ratio. An alpha image keeps
    // premultiplied alpha, and any other image stays RGB32.
    const QPixmap cover = QPixmap::fromImage(
        source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(
            source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
    // Without an address or a picture, the cover is still returned but not kept.
    if (!url.isEmpty() && !cover.isNull())
        QPixmapCache::insert(QStringLiteral("catalogue-cover:") + url + sizeKey(size), cover);
    return cover;
}

void showCover(platform::RemoteImageView* view, const QString& url, const QString& placeholderName)
{
    const QSize size = view->size();
    QPixmap cover = cachedCover(url, size);
    if (cover.isNull()) {
        // Fetched but not yet shown at this size: stretched now, so that the
        // row's first frame does not draw the whole picture scaled down.
        const QUrl address(url);
        const QImage fetched = platform::RemoteImageLoader::isFetchable(address)
            ? platform::RemoteImageLoader::shared()->cachedImage(address)
            : QImage();
        if (!fetched.isNull())
            cover = keepCover(url, size, fetched);
    }
    if (!cover.isNull()) {
        // Any earlier load on this view is cancelled, so it cannot replace the cover shown now.
        view->cancelImageLoad();
        view->setImage(cover);
        return;
    }
    QPointer<platform::RemoteImageView> guarded(view);
    view->setImageUrl(url, picture(placeholderName, size), [guarded, url, size](bool ok) {
        // A reused view that has since been given another address, or a view that is gone, ignores
        // this answer.
        if (!ok || !guarded || guarded->imageUrl() != url)
            return;
        guarded->setImage(keepCover(url, size, guarded->image().toImage()));
    });
}

} // namespace VEXOCataloguePictures
