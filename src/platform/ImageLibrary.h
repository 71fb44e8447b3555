#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The app's pictures, looked up by the file names the screens use
// ("tabbarbookshelf.png", "bigone.jpg"). A name without an extension finds
// the ".png" (or else the ".jpg") picture of that name. A name the library
// does not hold gives a visible placeholder and one log line per name.
namespace ImageLibrary {

// Decoded once per picture and kept (any thread), or, for the first
// frame's, taken as made when the app was built: later calls, by the same
// name or by the name with or without its extension, share the same pixels;
// a call while another thread decodes the picture waits for that decode.
// Pictures come in the 32-bit format the screen paints (Format_RGB32, or
// Format_ARGB32_Premultiplied with transparency), so that their pixmaps
// share their pixels. The
// least recently asked pictures are dropped once the kept ones pass
// kImageCacheLimitKb.
QImage image(const QString& name);
constexpr qsizetype kImageCacheLimitKb = 32 * 1024;
// Main thread only (pixmaps are kept in a cache).
QPixmap pixmap(const QString& name);
// Decodes `names`, one after the other in the order given, on a thread of
// the global pool, and returns at once (any thread, also before the
// application object exists): whoever asks for one of them later finds it
// decoded, or waits for its decode under way.
void prefetch(const QStringList& names);
// Starts making, on a thread of the global pool, the picture smoothly
// scaled to `size` pixels (as a view that stretches it over that size
// paints it) and returns at once; it is kept like the pictures.
void prefetchScaled(const QString& name, const QSize& size);
// The picture prefetchScaled made at that size, waiting for it while it is
// being made, or the one made at that size when the app was built (the
// first frame's, which prefetchScaled then leaves alone); null when none
// was asked for (or it has been dropped).
QImage preparedScaled(const QString& name, const QSize& size);
bool contains(const QString& name);
// Whether another thread is decoding the picture now: it is not held yet,
// and asking for it would wait for that decode.
bool isBeingDecoded(const QString& name);
// For tests: called on the decoding thread before each decode with the name
// asked for, so that a test can hold a decode under way; empty for none.
void setDecodeHookForTests(std::function<void(const QString&)> hook);
// The resource path of a name, or an empty text when there is none.
QString resourcePath(const QString& name);

} // namespace ImageLibrary

} // namespace platform
