#pragma once

#include <QObject>

#include <functional>

// Removes the comic-record cache folder and the page-image cache folder on a
// worker thread of its own, so a large cache never freezes the screen. Only
// those two folders are touched (and the removal itself refuses anything
// outside the app's folders). `done` runs on the main thread, and only while
// `receiver` still lives.
namespace VEXOCacheClearing {

void clearCaches(QObject* receiver, std::function<void()> done);

// The two cache folders' size in mebibytes, files in sub-folders included;
// 0 for missing folders.
float cacheSize();

} // namespace VEXOCacheClearing
