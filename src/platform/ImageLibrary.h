#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

namespace platform {

// The app's pictures, looked up by the file names the screens use
// ("tabbarbookshelf.png", "bigone.jpg"). A name without an extension finds
// the ".png" (or else the ".jpg") picture of that name. A name the library
// does not hold gives a visible placeholder and one log line per name.
namespace ImageLibrary {

// Decoded once per name and kept (any thread): later calls share the same
// pixels. The least recently asked pictures are dropped once the kept ones
// pass kImageCacheLimitKb.
QImage image(const QString& name);
constexpr qsizetype kImageCacheLimitKb = 32 * 1024;
// Main thread only (pixmaps are kept in a cache).
QPixmap pixmap(const QString& name);
bool contains(const QString& name);
// The resource path of a name, or an empty text when there is none.
QString resourcePath(const QString& name);

} // namespace ImageLibrary

} // namespace platform
