#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// Opens the web payment page of an order in the system browser. The page
// address comes from the site's reply, so only an http or https address on
// the payment server's host is ever handed on.
namespace VEXOPaymentBrowser {

// Whether `address` is such a page: absolute, http or https, and on the
// host of the configured payment server.
bool isPaymentPage(const QString& address);

// Opens the page; false when it is no such page (nothing is opened).
// `failed` hears, on the main thread and while `context` is there, that no
// browser took the page: at once or once the desktop's opener has ended.
bool open(const QString& address, QObject* context, std::function<void()> failed);

// What opens a page and says at once whether a browser took it
// (platform::BrowserOpener, which answers later, when none is set); tests
// record the pages instead.
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);

} // namespace VEXOPaymentBrowser
