#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;
class VEXOComicHomePageViewDelegate;
class VEXOFatherViewDelegate;

// What the catalogue's screens and cells share: frames given in fractional
// points, the update-age text, the badge picture of a comic's mark, the
// network answer they ask before loading and the opener of link slides.
class VEXOCatalogueUtility {
public:
    VEXOCatalogueUtility() = delete;

    // A frame in fractional points on whole pixels: each edge rounded on its
    // own, so frames that touch keep touching.
    static QRect frame(qreal x, qreal y, qreal width, qreal height);

    // How long ago a comic was updated, by whole seconds d = now - update:
    // "今天更新" for -86400 < d < 86400, "昨天更新" below 172800, "前日更新"
    // below 259200, "三天前更新" below 604800, "一周前更新" below 2592000
    // (30 days), else (older, or a day or more ahead) the empty text.
    static QString updateAgeText(const QDateTime& lastUpdate, const QDateTime& now);
    static QString updateAgeText(const QDateTime& lastUpdate);

    // The mark of a comic's accredit value: "dujia.png" (1 exclusive),
    // "qianyue.png" (2 signed), else no picture (the empty text).
    static QString accreditImageName(int accredit);

    // Whether the site can be reached, from the monitor's last answer (never
    // waiting on the main thread). Tests may answer for it; an empty probe
    // restores the monitor.
    static bool isExistenceNetwork();
    using NetworkProbe = std::function<bool()>;
    static void setNetworkProbe(NetworkProbe probe);
    // The same asked afresh, for a load a person asks for: answers through
    // `answer` on the main thread unless `owner` has gone first (at once
    // when a test answers for the probe).
    static void probeNetworkAfresh(QObject* owner, std::function<void(bool reachable)> answer);
    // The app's ask before a request a person starts
    // (VEXOUtility::askNetworkForRequest), or the test's answer at once.
    static void askNetworkForRequest(QObject* owner, std::function<void(bool reachable)> answer);

    // Opens a link slide's address in the system browser, only when it is
    // an absolute http or https address; false (and nothing opened) for
    // any other. Tests may record instead of opening; an empty opener
    // restores the browser.
    static bool openWebAddress(const QString& address);
    using UrlOpener = std::function<void(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    // Opens a comic's page over the root screen for a list screen `owner`
    // once the network has answered (askNetworkForRequest): without a
    // network the alert "网络死掉了，请揉捏客户端或刷新重试" titled "温馨提醒"
    // and nothing else; an open page is given the new comic; otherwise a
    // new page slides in. An empty id opens nothing. The page tells
    // `delegate` when it has slid out. `opened` hears which of these
    // happened, unless `owner` has gone first.
    enum OpenResult { ComicPageNotOpened, ComicPageReused, ComicPageOpened };
    static void openComic(QObject* owner, const QString& comicId, VEXOComicHomePageViewDelegate* delegate,
        std::function<void(OpenResult)> opened = {});
    // Lays an open comic page out for the orientation, keeping its y.
    static void relayComicPage(int orientation);
    // What an opener does when its page has slid out: the page goes (once)
    // and the root screen slides back through `father` (when given).
    static void removeComicPage(QWidget* page, VEXOFatherViewDelegate* father);
};
