/*
 * Gathers helpers shared by the catalogue screens. The network probe and URL opener are
 * function-local statics that start empty. While one is empty, the real monitor or browser is
 * used. When a test sets one, it answers instead, and callbacks run at once. openComic asks about
 * the network before opening a comic page over the root screen and reports whether it reused a
 * page, opened one, or opened none.
 */
#include "catalogue/VEXOCatalogueUtility.h"

#include "common/VEXOFatherView.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "platform/ViewTag.h"

#include <QDesktopServices>

namespace {

VEXOCatalogueUtility::NetworkProbe& probe()
{
    static VEXOCatalogueUtility::NetworkProbe p;
    return p;
}

VEXOCatalogueUtility::UrlOpener& opener()
{
    static VEXOCatalogueUtility::UrlOpener o;
    return o;
}

} // namespace

QRect VEXOCatalogueUtility::frame(qreal x, qreal y, qreal width, qreal height)
{
    const int left = qRound(x);
    const int top = qRound(y);
    // Each edge is rounded separately. For example, x 0.4 and width 10.3 give left 0, right 11 and
    // width 11, and a neighbour at x 10.7 then starts at 11.
    return QRect(left, top, qRound(x + width) - left, qRound(y + height) - top);
}

QString VEXOCatalogueUtility::updateAgeText(const QDateTime& lastUpdate, const QDateTime& now)
{
    // An invalid update time counts as the epoch, so d becomes very large and the text is empty.
    // For example, d = 90000 gives "昨天更新", and d = -90000 falls through to the empty text.
    const qint64 d = now.toSecsSinceEpoch() - (lastUpdate.isValid() ? lastUpdate.toSecsSinceEpoch() : 0);
    if (d > -86400 && d < 86400)
        return QStringLiteral("今天更新");
    if (d >= 86400 && d < 172800)
        return QStringLiteral("昨天更新");
    if (d >= 172800 && d < 259200)
        return QStringLiteral("前日更新");
    if (d >= 259200 && d < 604800)
        return QStringLiteral("三天前更新");
    if (d >= 604800 && d < 2592000)
        return QStringLiteral("一周前更新");
    return QString(QLatin1String(""));
}

QString VEXOCatalogueUtility::updateAgeText(const QDateTime& lastUpdate)
{
    return updateAgeText(lastUpdate, QDateTime::currentDateTimeUtc());
}

QString VEXOCatalogueUtility::accreditImageName(int accredit)
{
    // Any value other than 1 or 2 gives the empty name.
    switch (accredit) {
    case 1: return QStringLiteral("dujia.png");
    case 2: return QStringLiteral("qianyue.png");
    default: return {};
    }
}

bool VEXOCatalogueUtility::isExistenceNetwork()
{
    // A set probe wins over the monitor in this function and in the two asking functions below.
    return probe() ? probe()() : VEXOUtility::isExistenceNetwork();
}

void VEXOCatalogueUtility::probeNetworkAfresh(QObject* owner, std::function<void(bool reachable)> answer)
{
    if (probe()) {
        answer(probe()());
        return;
    }
    VEXOUtility::probeNetworkAfresh(owner, std::move(answer));
}

void VEXOCatalogueUtility::askNetworkForRequest(QObject* owner, std::function<void(bool reachable)> answer)
{
    if (probe()) {
        answer(probe()());
        return;
    }
    VEXOUtility::askNetworkForRequest(owner, std::move(answer));
}

void VEXOCatalogueUtility::setNetworkProbe(NetworkProbe p)
{
    probe() = std::move(p);
}

bool VEXOCatalogueUtility::openWebAddress(const QString& address)
{
    // Slide addresses come from the site's reply: a file or an app's own
    // scheme must never be handed on from there.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address must parse strictly, be absolute and have a host, and its scheme must be http or
    // https, compared in lower case. A file address fails the scheme check.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void VEXOCatalogueUtility::setUrlOpener(UrlOpener o)
{
    opener() = std::move(o);
}

void VEXOCatalogueUtility::openComic(QObject* owner, const QString& comicId,
    VEXOComicHomePageViewDelegate* delegate, std::function<void(OpenResult)> opened)
{
    // Nothing happens for an empty id or a missing owner, and `opened` is not called either.
    if (comicId.isEmpty() || !owner)
        return;
    askNetworkForRequest(owner, [comicId, delegate, opened = std::move(opened)](bool reachable) {
        OpenResult result = ComicPageNotOpened;
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(
                QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), QStringLiteral("温馨提醒"), nullptr);
        } else {
            VEXORootScreen* root = VEXORootScreen::rootViewController();
            QWidget* rootView = root ? root->view() : nullptr;
            // Whether a page was already open is read before opening, because after
            // openComicHomePage a page is there in either case. This is what separates reused from
            // opened.
            const bool wasOpen = rootView && platform::viewWithTag(rootView, VEXOViewTag::kComicPage);
            // A failed open leaves the result as ComicPageNotOpened, which is also the result when
            // there is no network.
            if (VEXOScreenMakers::openComicHomePage(comicId, delegate))
                result = wasOpen ? ComicPageReused : ComicPageOpened;
        }
        if (opened)
            opened(result);
    });
}

void VEXOCatalogueUtility::relayComicPage(int orientation)
{
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    QWidget* rootView = root ? root->view() : nullptr;
    QWidget* open = rootView ? platform::viewWithTag(rootView, VEXOViewTag::kComicPage) : nullptr;
    auto* page = dynamic_cast<VEXOComicHomePageControl*>(open);
    if (!page)
        return;
    QRect frame = VEXOScreenMakers::comicHomePageFrame(orientation);
    // Only the top is kept from the current frame. The left, width and height come from the
    // orientation's frame.
    frame.moveTop(open->y());
    open->setGeometry(frame);
    page->comicHomePageToOrientation(orientation);
}

void VEXOCatalogueUtility::removeComicPage(QWidget* page, VEXOFatherViewDelegate* father)
{
    // Whatever closed it first (the root screen's switch, a second report)
    // has already taken it off the root view.
    if (page && page->parentWidget()) {
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
    }
    // The father is told even when the page was already removed.
    if (father)
        father->fatherToucuOutView();
}
