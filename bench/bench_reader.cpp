// The reader against the stand-in site running as its own process, with 20 ms
// of latency added to every request and an empty page cache:
//
// 1. Memory: reads 200 pages of consecutive chapters (turning as soon as each
//    page is on screen) and prints the resident size above the idle process
//    at the end of each chapter (goal: under 150 MB above idle, flat after
//    the first chapter).
// 2. Turns: reads a 40-page chapter at one page a second and prints how many
//    pages were already in memory when turned to (goal: every page after
//    the first) and the time from the turn to the page painted (goal: 99th
//    percentile under 16 ms).
// 3. Decode: unscramble plus decode of the chapter's pages against a plain
//    QImage decode of the same bytes (goal: ratio at most 1.1).
//
//   build/bench/bench_reader

#include "platform/Animation.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOPageCache.h"
#include "reader/VEXOPageLoadPool.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "model/VEXOPageScrambler.h"
#include "store/VEXOPersistenceManager.h"

#include "devsite/DevSite.h"

#include "SiteProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using bench::httpGet;
using bench::Site;

constexpr int kTurnPages = 40;
constexpr int kMemoryPages = 200;
constexpr int kLatencyMs = 20;

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}


struct Workload {
    devsite::ComicRef memoryComic; // consecutive chapters of at least 200 pages
    devsite::ChapterRef turnChapter; // the chapter nearest 40 pages
    QList<QByteArray> turnImages;
    QStringList memoryPageUrls;
};

Workload chooseWorkload(const QString& dataDir)
{
    Workload w;
    devsite::DevSite content;
    if (!content.start(0, dataDir, 1, false))
        return w;
    int bestDistance = 1000;
    for (const QString& comicId : content.comicIdsOfKind(0)) {
        const devsite::ComicRef comic = *content.comic(comicId);
        int pages = 0;
        for (const devsite::ChapterRef& c : comic.chapters)
            pages += c.pageCount;
        if (w.memoryComic.comicId.isEmpty() && pages >= kMemoryPages + 40)
            w.memoryComic = comic;
        for (const devsite::ChapterRef& c : comic.chapters) {
            if (comic.comicId == w.memoryComic.comicId)
                continue;
            if (qAbs(c.pageCount - kTurnPages) < bestDistance) {
                bestDistance = qAbs(c.pageCount - kTurnPages);
                w.turnChapter = *content.chapter(c.chapterId);
            }
        }
    }
    for (const devsite::PageRef& p : w.turnChapter.pages)
        w.turnImages << content.pageImage(p.pageId);
    for (const devsite::ChapterRef& c : w.memoryComic.chapters) {
        // Held by value: a range over a member of the returned temporary
        // would outlive it.
        const std::optional<devsite::ChapterRef> chapter = content.chapter(c.chapterId);
        if (!chapter)
            continue;
        for (const devsite::PageRef& p : chapter->pages)
            w.memoryPageUrls << QUrl(p.url).path().mid(1);
    }
    content.stop();
    return w;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool currentPageShown(VEXOReadHomePageViewController* screen)
{
    if (!screen->readComicManager())
        return false;
    VEXOPictureImageView* view = screen->comicViewManager()->pageView(screen->currentPageIndex());
    return view && view->hasImage();
}

void pressRight(VEXOReadHomePageViewController* screen)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(screen, &press);
}

void clearPageCache()
{
    QDir(QFileInfo(VEXOPersistenceManager::pageCacheFileWithPageId(QStringLiteral("1"))).absolutePath())
        .removeRecursively();
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int at = std::clamp(int(std::ceil(p * values.size())) - 1, 0, int(values.size()) - 1);
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("INKFOX_SECRET_BACKEND", "file");
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // Turns land at once (no slide), so the time measured is the reader's
    // own: the turn, the page handed to its view and the paint.
    platform::setAnimationTimeScale(0);

    QTemporaryDir data;
    Workload w = chooseWorkload(data.path());
    Site site;
    if (w.memoryComic.comicId.isEmpty() || w.turnChapter.chapterId.isEmpty() || !site.start(data.path())) {
        std::fprintf(stderr, "bench_reader: no workload or no site\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", site.base.toEncoded());
    // Draw every page once so the site answers from its cache.
    for (const QString& path : std::as_const(w.memoryPageUrls))
        httpGet(QUrl(site.base.toString() + path));
    for (const devsite::PageRef& p : w.turnChapter.pages)
        httpGet(QUrl(site.base.toString() + QUrl(p.url).path().mid(1)));
    for (const QString& path : { QStringLiteral("img/page/*"), QStringLiteral("ios/pad/*") })
        site.control(QStringLiteral("fault"),
            QStringLiteral("path=%1&mode=delay&ms=%2").arg(path).arg(kLatencyMs));

    VEXOPersistenceManager::getPersistenceManager();
    VEXOAppGlobalData::shareAppGlobalData();
    waitMs(200);
    const qint64 idleKb = rssKb();

    // 1. Memory over 200 pages.
    {
        auto* screen = new VEXOReadHomePageViewController(w.memoryComic.comicId,
            w.memoryComic.chapters.first().chapterId, QStringLiteral("kFirstPage"));
        screen->show();
        int read = 0;
        QString chapter;
        QString lastPage;
        std::printf("memory: idle %lld MB\n", idleKb / 1024);
        while (read < kMemoryPages) {
            // A page counts once it is on screen; past a chapter's last page
            // the old page stays until the next chapter has loaded.
            const auto nextPageShown = [screen, &lastPage] {
                return currentPageShown(screen)
                    && screen->chapterId() + QLatin1Char('/') + QString::number(screen->currentPageIndex()) != lastPage;
            };
            if (!waitFor(nextPageShown, 20000)) {
                std::fprintf(stderr, "bench_reader: a page did not come\n");
                return 1;
            }
            if (screen->chapterId() != chapter) {
                if (!chapter.isEmpty())
                    std::printf("  after chapter %s (%d pages read): %+lld MB\n", qPrintable(chapter), read,
                        (rssKb() - idleKb) / 1024);
                chapter = screen->chapterId();
            }
            lastPage = screen->chapterId() + QLatin1Char('/') + QString::number(screen->currentPageIndex());
            ++read;
            pressRight(screen);
        }
        waitFor([screen] { return currentPageShown(screen); }, 20000);
        std::printf("  after %d pages: %+lld MB above idle (goal: under 150)\n", read, (rssKb() - idleKb) / 1024);
        delete screen;
        waitFor([] { return VEXOPageLoadPool::shared().jobCount() == 0; }, 20000);
    }

    // 2. One page a second through the 40-page chapter, cache empty.
    clearPageCache();
    {
        auto* screen = new VEXOReadHomePageViewController(w.turnChapter.comicId, w.turnChapter.chapterId,
            QStringLiteral("kFirstPage"));
        screen->show();
        waitFor([screen] { return currentPageShown(screen); }, 20000);
        const int pages = int(w.turnChapter.pages.size());
        int fromMemory = 0;
        QList<double> turnMs;
        for (int i = 1; i < pages; ++i) {
            waitMs(1000);
            QElapsedTimer t;
            t.start();
            pressRight(screen);
            if (currentPageShown(screen))
                ++fromMemory;
            else
                waitFor([screen] { return currentPageShown(screen); }, 20000);
            screen->repaint();
            turnMs << t.nsecsElapsed() / 1e6;
        }
        std::printf("turns: %d pages, %d of %d shown from memory at the turn (goal: all)\n", pages, fromMemory,
            pages - 1);
        std::printf("  turn to page painted: median %.2f ms, p99 %.2f ms, max %.2f ms (goal: p99 under 16)\n",
            percentile(turnMs, 0.5), percentile(turnMs, 0.99), percentile(turnMs, 1.0));
        delete screen;
    }

    // 3. Unscramble plus decode against a plain decode.
    {
        const int high = 4711, low = 31337;
        QList<QByteArray> scrambled;
        qint64 bytes = 0;
        for (const QByteArray& image : w.turnImages) {
            scrambled << VEXOPageScrambler::encryptData(image, high, low);
            bytes += image.size();
        }
        const int rounds = 3;
        QElapsedTimer t;
        qint64 plainNs = 0, readerNs = 0;
        for (int r = 0; r < rounds; ++r) {
            t.start();
            for (const QByteArray& image : w.turnImages)
                QImage::fromData(image);
            plainNs += t.nsecsElapsed();
            t.start();
            for (const QByteArray& s : scrambled)
                VEXOPageCache::decode(VEXOPageScrambler::decryptData(s, high, low));
            readerNs += t.nsecsElapsed();
        }
        const double n = double(rounds * w.turnImages.size());
        std::printf("decode: %lld pages of %lld KB on average: plain %.2f ms a page, unscramble + decode %.2f ms "
                    "a page, ratio %.3f (goal: at most 1.1)\n",
            qint64(w.turnImages.size()), bytes / 1024 / std::max<qint64>(1, w.turnImages.size()),
            plainNs / n / 1e6, readerNs / n / 1e6, double(readerNs) / double(std::max<qint64>(1, plainNs)));
    }
    VEXOPageLoadPool::shared().shutdown();
    return 0;
}
