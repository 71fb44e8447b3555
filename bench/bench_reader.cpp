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
//
// With --window [rounds] (default 5) it runs in real windows instead, with
// the 0.3 s slide of a turn as the reader shows it:
//
// 4. Key to first changed frame: a Right key sent through XTEST to the
//    reader showing a loaded page, until the first frame on the screen
//    differs (rows of the root window read through a second X connection),
//    against the same for the bare Qt widget window (bench_bare_window),
//    which repaints on every key, and against qimgv turning to the next of
//    the same page images when qimgv is installed. 20 turns of each per
//    round, the three taking turns round after round (goal: at most 1.2
//    times qimgv).
//    Every program is measured the same way: each on a private Xvfb of its
//    own (1024x768), alone on it, waiting for its key in its own event loop
//    (the reader's loop sleeps like the others'), focused the same way
//    before each key, and the key sent only once its screen has been still
//    for 100 ms. On one shared server the raise, focus and pointer entry
//    before each key made windows draw again, and those frames were taken
//    for the answer to the key.
// 5. Memory: the resident size before the reader opens, at page 100 and
//    300 of consecutive chapters (and what it is made of at every 50th
//    page), and after leaving it (goals: at most +5 MB
//    from page 100 to 300, at most +10 MB kept after leaving), read under
//    load: [load] threads (default: one more than the machine has
//    processors) spin meanwhile, so the page workers are preempted and
//    overlap as on a busy tablet.
//
//   build/bench/bench_reader --window [rounds] [load]

#include "platform/Animation.h"
#include "platform/ScrollView.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <thread>

#ifdef INKFOX_HAVE_XBENCH
#include "XBench.h"
#endif

namespace {

using bench::httpGet;
using bench::Site;

constexpr int kTurnPages = 40;
constexpr int kMemoryPages = 200;
constexpr int kLatencyMs = 20;
constexpr int kWindowMemoryPages = 300;

// A field of /proc/self/status ("Threads", "RssAnon", "RssFile").
qint64 statusField(const QByteArray& key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// What the resident size is made of at one point of the memory read: the
// anonymous and file-backed parts, the threads, and the allocator's heaps
// (in use, free inside them) and its own mappings.
void printMemoryParts(const char* when)
{
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    std::printf("  %s: resident %.1f MB (anonymous %.1f, files %.1f), %lld threads; allocator heaps %.1f MB "
                "(in use %.1f, free %.1f), allocator mappings %.1f MB\n",
        when, statusField("VmRSS") / 1024.0, statusField("RssAnon") / 1024.0, statusField("RssFile") / 1024.0,
        statusField("Threads"), m.arena / 1048576.0, m.uordblks / 1048576.0, m.fordblks / 1048576.0,
        m.hblkhd / 1048576.0);
#else
    std::printf("  %s: resident %.1f MB, %lld threads\n", when, statusField("VmRSS") / 1024.0, statusField("Threads"));
#endif
    std::fflush(stdout);
}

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
        if (w.memoryComic.comicId.isEmpty() && pages >= kWindowMemoryPages + 40)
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

// Waits, then deletes what was put up for deletion meanwhile, as the app's
// own event loop does on its next pass: a nested loop does not delete what
// was put up from the level above it, and a reading taken inside one would
// count the page loaders that just left the reader's window.
void settleMs(int ms)
{
    waitMs(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

#ifdef INKFOX_HAVE_XBENCH

constexpr int kTurnsPerRound = 20;

// Threads that keep the processors busy while they live.
class Spinners {
public:
    explicit Spinners(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long n = 0;
                while (m_running.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~Spinners()
    {
        m_running = false;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_running { true };
    std::vector<std::thread> m_threads;
};

// The slide has ended and the page on screen is whole.
bool restingOnShownPage(VEXOReadHomePageViewController* screen)
{
    if (!currentPageShown(screen))
        return false;
    platform::ScrollView* scroll = screen->comicViewManager()->scrollView();
    return scroll->restingContentOffset() == scroll->contentOffset();
}

// One key through XTEST to `window`, timed to the first changed frame on
// another thread while this one keeps the event loop running. -1 when no
// frame changed within two seconds.
double timeKeyToFrame(xbench::ScreenWatch& watch, unsigned long window, std::vector<double>& settled)
{
    QEventLoop loop;
    double ms = -1;
    double last = -1;
    std::thread timer([&] {
        watch.focus(window);
        usleep(150000);
        const QByteArray before = watch.waitForStill(100, 3000);
        if (!before.isEmpty()) {
            QElapsedTimer t;
            t.start();
            watch.key(XK_Right);
            ms = watch.waitForChange(before, t, 2000);
            // The last frame that changed before the screen rested for
            // 150 ms: a first frame that is not yet the answer shows here.
            QByteArray shown = watch.rows();
            last = ms;
            QElapsedTimer still;
            still.start();
            while (ms >= 0 && still.elapsed() < 150 && t.elapsed() < 3000) {
                usleep(250);
                const QByteArray now = watch.rows();
                if (now != shown) {
                    shown = now;
                    last = t.nsecsElapsed() / 1e6;
                    still.start();
                }
            }
            if (shown == before)
                last = -1; // nothing lasting changed
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    timer.join();
    if (ms >= 0 && last >= 0)
        settled.push_back(last);
    return ms;
}

int runWindowMode(int argc, char** argv, int rounds, int load)
{
    // A server for each program.
    xbench::Xvfb x, xBare, xQimgv;
    if (!x.start() || !xBare.start() || !xQimgv.start()) {
        std::fprintf(stderr, "bench_reader: Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", x.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("INKFOX_SECRET_BACKEND", "file");
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    QTemporaryDir data;
    Workload w = chooseWorkload(data.path());
    Site site;
    if (w.memoryComic.comicId.isEmpty() || w.turnChapter.chapterId.isEmpty() || !site.start(data.path())) {
        std::fprintf(stderr, "bench_reader: no workload or no site\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", site.base.toEncoded());
    for (const QString& path : std::as_const(w.memoryPageUrls))
        httpGet(QUrl(site.base.toString() + path));
    for (const devsite::PageRef& p : w.turnChapter.pages)
        httpGet(QUrl(site.base.toString() + QUrl(p.url).path().mid(1)));
    for (const QString& path : { QStringLiteral("img/page/*"), QStringLiteral("ios/pad/*") })
        site.control(QStringLiteral("fault"),
            QStringLiteral("path=%1&mode=delay&ms=%2").arg(path).arg(kLatencyMs));

    xbench::ScreenWatch watch, bareWatch, qimgvWatch;
    if (!watch.open(x.name()) || !bareWatch.open(xBare.name()) || !qimgvWatch.open(xQimgv.name())) {
        std::fprintf(stderr, "bench_reader: no X connection with XTEST\n");
        return 1;
    }
    VEXOPersistenceManager::getPersistenceManager();
    VEXOAppGlobalData::shareAppGlobalData();

    // The bare window and qimgv, each on its own screen.
    xbench::Child bare;
    bare.start(QStringLiteral(INKFOX_BARE_WINDOW), {},
        { QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + xBare.name() });
    QTemporaryDir pictures;
    // Enough files that qimgv never meets its last one: there a key turns
    // nothing, or wraps to a picture it holds, which is no page turn.
    for (int i = 0; i < rounds * kTurnsPerRound + 2; ++i) {
        QFile f(pictures.filePath(QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly))
            f.write(w.turnImages.at(i % w.turnImages.size()));
    }
    const QString qimgvPath = QStandardPaths::findExecutable(QStringLiteral("qimgv"));
    xbench::Child qimgv;
    QTemporaryDir qimgvHome;
    if (!qimgvPath.isEmpty())
        qimgv.start(qimgvPath, { pictures.filePath(QStringLiteral("000.png")) },
            { QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + xQimgv.name(),
                QStringLiteral("HOME=") + qimgvHome.path(),
                QStringLiteral("XDG_CONFIG_HOME=") + qimgvHome.path() });
    unsigned long bareWindow = 0, qimgvWindow = 0;
    waitFor([&] {
        bareWindow = bareWatch.findWindow(QStringLiteral("inkfox-bench-bare"));
        // qimgv names its viewer window after the file it shows; a hidden
        // 1x1 window of its toolkit is named "qimgv" and must not be the
        // one raised, focused and sized.
        if (!qimgvPath.isEmpty() && !qimgvWindow)
            qimgvWindow = qimgvWatch.findWindowContaining(QStringLiteral("000.png"));
        return bareWindow && (qimgvPath.isEmpty() || qimgvWindow);
    }, 20000);
    if (!bareWindow) {
        std::fprintf(stderr, "bench_reader: the bare window did not show\n");
        return 1;
    }
    if (!qimgvPath.isEmpty() && !qimgvWindow)
        std::fprintf(stderr, "bench_reader: qimgv's window did not show; compared with the bare window only\n");
    if (qimgvWindow) {
        // qimgv fills the screen like the reader.
        XMoveResizeWindow(qimgvWatch.display(), qimgvWindow, 0, 0, 1024, 768);
        XSync(qimgvWatch.display(), False);
    }

    // 4. Key to first changed frame.
    platform::setAnimationTimeScale(1);
    auto* screen = new VEXOReadHomePageViewController(w.turnChapter.comicId, w.turnChapter.chapterId,
        QStringLiteral("kFirstPage"));
    screen->setWindowTitle(QStringLiteral("inkfox-bench-reader"));
    screen->resize(1024, 768);
    screen->move(0, 0);
    screen->show();
    const unsigned long readerWindow = screen->winId();
    const int pages = int(w.turnChapter.pages.size());
    std::vector<double> readerMs, bareMs, qimgvMs, ratios, qimgvRatios, readerSettled, bareSettled, qimgvSettled;
    int turned = 0;
    int lost = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> roundReader, roundBare, roundQimgv;
        for (int i = 0; i < kTurnsPerRound; ++i) {
            // The next page is loaded and the last slide has ended.
            if (screen->currentPageIndex() >= pages - 1) {
                screen->comicViewManager()->turnToEnd(false);
            }
            if (!waitFor([&] {
                    return restingOnShownPage(screen)
                        && screen->comicViewManager()->pageView(screen->currentPageIndex() + 1)
                        && screen->comicViewManager()->pageView(screen->currentPageIndex() + 1)->hasImage();
                }, 20000)) {
                std::fprintf(stderr, "bench_reader: the next page did not come\n");
                return 1;
            }
            const int from = screen->currentPageIndex();
            const double reader = timeKeyToFrame(watch, readerWindow, readerSettled);
            waitFor([&] { return screen->currentPageIndex() != from && restingOnShownPage(screen); }, 3000);
            if (screen->currentPageIndex() == from || reader < 0) {
                ++lost;
                continue;
            }
            ++turned;
            const double bareTurn = timeKeyToFrame(bareWatch, bareWindow, bareSettled);
            const double qimgvTurn = qimgvWindow ? timeKeyToFrame(qimgvWatch, qimgvWindow, qimgvSettled) : -1;
            roundReader.push_back(reader);
            if (bareTurn >= 0)
                roundBare.push_back(bareTurn);
            if (qimgvTurn >= 0)
                roundQimgv.push_back(qimgvTurn);
        }
        using xbench::median;
        std::printf("round %d: key to first changed frame, medians: reader %.2f ms, bare window %.2f ms%s\n", r + 1,
            median(roundReader), median(roundBare),
            qimgvWindow ? qPrintable(QStringLiteral(", qimgv %1 ms").arg(median(roundQimgv), 0, 'f', 2)) : "");
        std::fflush(stdout);
        if (!roundBare.empty())
            ratios.push_back(median(roundReader) / median(roundBare));
        if (!roundQimgv.empty())
            qimgvRatios.push_back(median(roundReader) / median(roundQimgv));
        readerMs.insert(readerMs.end(), roundReader.begin(), roundReader.end());
        bareMs.insert(bareMs.end(), roundBare.begin(), roundBare.end());
        qimgvMs.insert(qimgvMs.end(), roundQimgv.begin(), roundQimgv.end());
    }
    delete screen;
    waitFor([] { return VEXOPageLoadPool::shared().jobCount() == 0; }, 20000);
    using xbench::median;
    using xbench::percentile;
    std::printf("key to first changed frame over %d turns (%d keys that turned nothing left out): reader median %.2f "
                "ms (p90 %.2f), bare window %.2f ms (p90 %.2f); ratio to the bare window %.2f (median of the "
                "rounds)\n",
        turned, lost, median(readerMs), percentile(readerMs, 0.9), median(bareMs), percentile(bareMs, 0.9),
        median(ratios));
    if (!qimgvMs.empty())
        std::printf("  qimgv %.2f ms (p90 %.2f); ratio to qimgv %.2f (median of the rounds; goal: at most 1.2)\n",
            median(qimgvMs), percentile(qimgvMs, 0.9), median(qimgvRatios));
    else
        std::printf("  qimgv not installed: the goal (1.2 times qimgv) is read against the bare window\n");
    std::printf("  key to the last changed frame before the screen rests (the reader's 0.3 s slide included): "
                "reader %.2f ms, bare window %.2f ms, qimgv %.2f ms (medians)\n",
        median(readerSettled), median(bareSettled), median(qimgvSettled));
    bare.stop();
    qimgv.stop();

    // 5. Memory over 300 pages and after leaving, under load.
    platform::setAnimationTimeScale(0);
    clearPageCache();
    auto spinners = std::make_unique<Spinners>(load);
    waitMs(500);
    const qint64 beforeKb = rssKb();
    {
        auto* reader = new VEXOReadHomePageViewController(w.memoryComic.comicId,
            w.memoryComic.chapters.first().chapterId, QStringLiteral("kFirstPage"));
        reader->resize(1024, 768);
        reader->move(0, 0);
        reader->show();
        int read = 0;
        QString lastPage;
        qint64 at100 = 0;
        while (read < kWindowMemoryPages) {
            const auto nextPageShown = [reader, &lastPage] {
                return currentPageShown(reader)
                    && reader->chapterId() + QLatin1Char('/') + QString::number(reader->currentPageIndex()) != lastPage;
            };
            if (!waitFor(nextPageShown, 20000)) {
                std::fprintf(stderr, "bench_reader: a page did not come (%d read)\n", read);
                return 1;
            }
            lastPage = reader->chapterId() + QLatin1Char('/') + QString::number(reader->currentPageIndex());
            ++read;
            if (read == 100) {
                settleMs(300);
                at100 = rssKb();
            }
            if (read % 50 == 0) {
                if (read != 100)
                    settleMs(300);
                printMemoryParts(qPrintable(QStringLiteral("page %1").arg(read)));
            }
            pressRight(reader);
        }
        waitFor([reader] { return currentPageShown(reader); }, 20000);
        settleMs(300);
        const qint64 at300 = rssKb();
        delete reader;
        waitFor([] { return VEXOPageLoadPool::shared().jobCount() == 0; }, 20000);
        waitMs(1000);
        const qint64 afterKb = rssKb();
        spinners.reset();
        std::printf("memory, %d spinning threads of load: before the reader %lld MB; page 100 %+.1f MB, page 300 "
                    "%+.1f MB over it; from page 100 to 300 %+.1f MB (goal: at most +5); kept after leaving %+.1f MB "
                    "(goal: at most +10)\n",
            load, beforeKb / 1024, (at100 - beforeKb) / 1024.0, (at300 - beforeKb) / 1024.0,
            (at300 - at100) / 1024.0, (afterKb - beforeKb) / 1024.0);
    }
    VEXOPageLoadPool::shared().shutdown();
    return 0;
}

#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--window") {
#ifdef INKFOX_HAVE_XBENCH
        return runWindowMode(argc, argv, argc > 2 ? std::max(1, atoi(argv[2])) : 5,
            argc > 3 ? std::max(0, atoi(argv[3])) : int(std::thread::hardware_concurrency()) + 1);
#else
        std::fprintf(stderr, "bench_reader: built without X11 and XTEST, no window mode\n");
        return 1;
#endif
    }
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
