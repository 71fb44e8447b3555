#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens the web payment page of an order in the system browser. The page
// address comes from the site's reply, so only an http or https address on
// the payment server's host is ever handed on.
namespace VEXOPaymentBrowser {

// Whether `address` is such a page: absolute, http or https, and on the
// host of the configured payment server.
bool isPaymentPage(const QString& address);

// Opens the page; false when it is no such page (nothing is opened) or
// when no browser could be opened for it.
bool open(const QString& address);

// What opens a page and says whether a browser took it
// (QDesktopServices::openUrl when none is set); tests record the pages
// instead.
using Opener = std::function<bool(const QUrl&)>;
void setOpener(Opener opener);

} // namespace VEXOPaymentBrowser
