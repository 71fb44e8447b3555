#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace platform {
class ImageView;
class RemoteImageView;
}

// The pictures of the catalogue's rows and tiles, made once at the size
// they are shown and kept in the process's pixmap cache, so that scrolling
// a list draws them without scaling them on every frame.
namespace VEXOCataloguePictures {

// A picture of the app's image library stretched to the size.
QPixmap picture(const QString& name, const QSize& size);
// Shows the picture on the view, at the view's size.
void showPicture(platform::ImageView* view, const QString& name);

// The cover at the address, already fetched and stretched to the size;
// a null pixmap when it is not in the cache yet.
QPixmap cachedCover(const QString& url, const QSize& size);
// Keeps the fetched cover stretched to the size and returns that.
QPixmap keepCover(const QString& url, const QSize& size, const QImage& image);

// Shows the cover at the address on the view: at once when it was shown at
// this size before, else the placeholder until it arrives.
void showCover(platform::RemoteImageView* view, const QString& url, const QString& placeholderName);

} // namespace VEXOCataloguePictures
