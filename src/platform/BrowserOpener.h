#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

// Hands an address to the desktop's browser and finds out whether it took
// it. The desktop's opener (xdg-open) may start well and still find no
// browser to run ("no method available"); the toolkit starts it detached
// and calls that a success, so the failure would only reach the log. Here
// it is run and its end watched.
namespace BrowserOpener {

// Opens `url`. `failed` is called on the main thread when no browser took
// it: the opener is missing, does not start, or ends with an error. It is
// not called once `context` has gone. An opener that is still running (the
// browser it started stands in its place) counts as a success, which says
// nothing. Never waits. Main thread.
void open(const QUrl& url, QObject* context, std::function<void()> failed);

} // namespace BrowserOpener

} // namespace platform
