/*
 * Hands an order's payment page to the system browser, but only after isPaymentPage has matched
 * its scheme and host against the configured payment server. An Opener set by setOpener answers at
 * once; without one, platform::BrowserOpener reports a failure later through `failed`.
 */
#include "account/VEXOPaymentBrowser.h"

#include "platform/BrowserOpener.h"
#include "state/VEXOSystemConfig.h"


namespace {

// A function-local static, so the opener exists on first use; setOpener replaces it, and an empty
// one selects the platform opener.
VEXOPaymentBrowser::Opener& opener()
{
    static VEXOPaymentBrowser::Opener o;
    return o;
}

} // namespace

namespace VEXOPaymentBrowser {

bool isPaymentPage(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QUrl payServer(VEXOSystemConfig::getPayWebServiceUrlBase());
    return !payServer.host().isEmpty() && url.host().compare(payServer.host(), Qt::CaseInsensitive) == 0;
}

bool open(const QString& address, QObject* context, std::function<void()> failed)
{
    if (!isPaymentPage(address))
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // The desktop may have no browser to hand the page to: the caller tells
    // the buyer.
    if (!opener()) {
        platform::BrowserOpener::open(url, context, std::move(failed));
        return true;
    }
    // A set opener answers at once, so `failed` runs here when no browser took the page; the
    // result stays true because the address itself was acceptable.
    if (!opener()(url) && failed)
        failed();
    return true;
}

void setOpener(Opener o)
{
    opener() = std::move(o);
}

} // namespace VEXOPaymentBrowser
