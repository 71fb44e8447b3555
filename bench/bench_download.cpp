// The download engine against the stand-in site running as its own process:
// 20 chapters of (nearly) 40 pages with page images of about 300 KB, with 0 ms
// and 20 ms of latency added to every request. For each case it prints the
// engine's pages per second, the peak memory it added to the idle process
// (VmHWM, reset before each run, minus VmRSS at rest),
// and the pages per second of curl fetching the same URLs (page lists,
// images, comment lists) over 2 parallel connections, the most that 2
// transfers at once can reach, and of the app's HTTP client alone on two
// worker threads (the same transfers, nothing stored). Next to the rates it
// prints the CPU time per page of the engine (this process, during the
// download) and of curl (the child's user and system time). The engine,
// curl and the client take turns within each round.
//
// Goals: at 0 ms at least 0.5 times curl's pages per second and at most 8
// times its CPU per page; at 20 ms at least 0.85 times curl's rate.
//
//   build/bench/bench_download [rounds]     (default 5)

#include "state/VEXOAppGlobalData.h"
#include "library/VEXODownloadManager.h"
#include "model/VEXOPageInfoDTO.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include "devsite/DevSite.h"

#include "SiteProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QSize>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <sys/resource.h>

namespace {

using bench::httpGet;
using bench::Site;

constexpr int kChapters = 20;
constexpr int kPages = 40;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const QByteArray& key)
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

// Starts a new peak: the kernel sets VmHWM back to the current resident
// size. False when the kernel refuses (the peak is then the process's).
// CPU seconds (user and system) of this process, or of its waited-for
// children.
double cpuSeconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}


struct Workload {
    QList<devsite::ChapterRef> chapters;
    QStringList urls; // what a full download fetches, for curl
    int pages = 0;
};

// The chapters nearest to 40 pages, read from an in-process copy of the
// site on the same data folder before the site process starts.
Workload chooseWorkload(const QString& dataDir)
{
    Workload w;
    devsite::DevSite content;
    if (!content.start(0, dataDir, 1, false))
        return w;
    QList<devsite::ChapterRef> all;
    for (const QString& comicId : content.comicIdsOfKind(0)) {
        const std::optional<devsite::ComicRef> comic = content.comic(comicId);
        for (const devsite::ChapterRef& c : comic->chapters)
            all << *content.chapter(c.chapterId);
    }
    std::stable_sort(all.begin(), all.end(),
        [](const auto& a, const auto& b) { return qAbs(a.pageCount - kPages) < qAbs(b.pageCount - kPages); });
    w.chapters = all.mid(0, kChapters);
    content.stop();
    return w;
}

void fillUrls(Workload& w, const QUrl& base)
{
    const QString common = QStringLiteral("version=1&android_id=bench&time=%1&").arg(QDateTime::currentSecsSinceEpoch());
    for (const devsite::ChapterRef& c : w.chapters) {
        w.urls << base.toString() + QStringLiteral("ios/pad/chapter_127.php?") + common
                + QStringLiteral("chapter_id=%1&webp=0&").arg(c.chapterId);
        for (const devsite::PageRef& p : c.pages)
            w.urls << base.toString() + QUrl(p.url).path().mid(1);
        for (const devsite::PageRef& p : c.pages)
            w.urls << base.toString() + QStringLiteral("ios/pad/get_tucao.php?") + common
                    + QStringLiteral("image_id=%1&last_id=100000000&page_size=100&type=next_page&").arg(p.pageId);
        w.pages += c.pageCount;
    }
}

struct CurlRun {
    double seconds = 0;
    double cpu = 0;
};

CurlRun runCurl(const Workload& w, const QString& scratch)
{
    const QString config = scratch + QStringLiteral("/curl.cfg");
    QFile f(config);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& url : w.urls)
        f.write("url = \"" + url.toUtf8() + "\"\noutput = \"/dev/null\"\n");
    f.close();
    QProcess curl;
    CurlRun run;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"), { "-s", "--parallel", "--parallel-max", "2", "-K", config });
    // The site runs in its own process, so waiting here blocks nothing.
    curl.waitForFinished(600000);
    run.seconds = t.elapsed() / 1000.0;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return run;
}

// The app's HTTP client alone: two worker threads taking the same URLs as
// curl in turn with blocking transfers, storing nothing. The engine cannot
// be faster than this.
double runClient(const Workload& w)
{
    std::atomic<int> next { 0 };
    std::atomic<bool> allOk { true };
    auto work = [&] {
        for (int i = next++; i < w.urls.size(); i = next++) {
            const platform::HttpResult r = platform::HttpClient::runBlocking(platform::HttpRequest::get(QUrl(w.urls.at(i))));
            if (!r.hasReply() || r.status != 200)
                allOk = false;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(work));
    std::unique_ptr<QThread> b(QThread::create(work));
    QElapsedTimer t;
    t.start();
    a->start();
    b->start();
    a->wait();
    b->wait();
    if (!allOk)
        std::fprintf(stderr, "bench_download: the client run had failed transfers\n");
    return t.elapsed() / 1000.0;
}

struct EngineRun {
    double seconds = 0;
    double cpu = 0;
    qint64 peakAddedKb = 0;
    bool peakReset = false;
    bool complete = false;
};

EngineRun runEngine(const Workload& w, const QUrl& base)
{
    EngineRun run;
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    qputenv("INKFOX_APP_SERVER", base.toString().toUtf8());
    VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile());
    {
        VEXODatabaseManager db(VEXOPersistenceManager::dbFile());
        QList<VEXODownloadChapterInfoDTO> records;
        for (const devsite::ChapterRef& c : w.chapters) {
            if (!db.getDownloadComicWithComic(c.comicId)) {
                VEXODownloadComicInfoDTO comic;
                comic.setComicId(c.comicId);
                db.addDownlaodComicWithComic(comic);
            }
            VEXODownloadChapterInfoDTO r;
            r.setComicId(c.comicId);
            r.setChapterId(c.chapterId);
            r.setChapterName(c.name);
            r.setImageCount(c.pageCount);
            r.setImageSize(c.sizeKb);
            db.addDownlaodChapter(r);
            records << r;
        }

        const qint64 idle = statusKb("VmRSS");
        run.peakReset = resetPeak();
        VEXODownloadManager engine;
        int finished = 0;
        QEventLoop loop;
        QObject observer;
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            QStringLiteral("DownloadCountChangeNotification"), [&](const platform::Notification& n) {
                if (n.userInfo.value(QStringLiteral("DownloadCount")).toString() == QLatin1String("0"))
                    loop.quit();
            });
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            QStringLiteral("DownloadFinishNotification"), [&](const platform::Notification&) { ++finished; });
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        t.start();
        engine.beginDownloadChapterList(records);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        run.seconds = t.elapsed() / 1000.0;
        run.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        run.peakAddedKb = statusKb("VmHWM") - idle;
        run.complete = finished == kChapters;
    }
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    qputenv("INKFOX_SECRET_BACKEND", "file");
    QTemporaryDir scratch;
    qputenv("INKFOX_HOME", scratch.filePath(QStringLiteral("home")).toUtf8());
    const QString dataDir = scratch.filePath(QStringLiteral("site"));

    Workload w = chooseWorkload(dataDir);
    Site site;
    if (w.chapters.size() < kChapters || !site.start(dataDir)) {
        std::fprintf(stderr, "bench_download: the stand-in site did not start\n");
        return 1;
    }
    fillUrls(w, site.base);
    // Pages of about 300 KB: the smallest page size whose first image
    // reaches 250 KB.
    QByteArray sample;
    for (const QSize size : { QSize(560, 800), QSize(800, 1140), QSize(1000, 1430), QSize(1200, 1710),
             QSize(1400, 2000), QSize(1600, 2290), QSize(1800, 2570) }) {
        site.control(QStringLiteral("settings"),
            QStringLiteral("page_width=%1&page_height=%2").arg(size.width()).arg(size.height()));
        sample = httpGet(QUrl(w.urls.at(1)));
        if (sample.size() >= 250 * 1024)
            break;
    }
    std::printf("bench_download: %d chapters, %d pages, page image %.0f KB, %d rounds\n", int(w.chapters.size()),
        w.pages, sample.size() / 1024.0, rounds);
    std::fflush(stdout);
    VEXOAppGlobalData::shareAppGlobalData();
    runCurl(w, scratch.path()); // warms the site's image cache

    for (int latency : { 0, 20 }) {
        site.control(QStringLiteral("faults/clear"), {});
        if (latency > 0) {
            for (const char* path : { "img/page/*", "ios/pad/*" })
                site.control(QStringLiteral("fault"),
                    QStringLiteral("path=%1&mode=delay&ms=%2").arg(QLatin1String(path)).arg(latency));
        }
        std::vector<double> engineTimes, curlTimes, clientTimes, engineCpu, curlCpu;
        qint64 peak = 0;
        bool complete = true;
        bool peakReset = true;
        for (int r = 0; r < rounds; ++r) {
            const EngineRun e = runEngine(w, site.base);
            engineTimes.push_back(e.seconds);
            peak = std::max(peak, e.peakAddedKb);
            peakReset = peakReset && e.peakReset;
            complete = complete && e.complete;
            engineCpu.push_back(e.cpu);
            const CurlRun c = runCurl(w, scratch.path());
            curlTimes.push_back(c.seconds);
            curlCpu.push_back(c.cpu);
            clientTimes.push_back(runClient(w));
            std::printf("  round %d: engine %.2f s, %.2f ms CPU a page; curl %.2f s, %.2f ms CPU a page\n", r + 1,
                e.seconds, e.cpu * 1000 / w.pages, c.seconds, c.cpu * 1000 / w.pages);
            std::fflush(stdout);
        }
        std::sort(engineCpu.begin(), engineCpu.end());
        std::sort(curlCpu.begin(), curlCpu.end());
        std::sort(clientTimes.begin(), clientTimes.end());
        std::sort(engineTimes.begin(), engineTimes.end());
        std::sort(curlTimes.begin(), curlTimes.end());
        const double engineRate = w.pages / engineTimes[engineTimes.size() / 2];
        const double curlRate = w.pages / curlTimes[curlTimes.size() / 2];
        std::printf("latency %2d ms: engine %.1f pages/s (median of %d)%s, peak VmHWM +%.1f MB over idle%s; "
                    "curl x2 %.1f pages/s; ratio %.2f (HTTP client alone x2, nothing stored: %.1f pages/s)\n",
            latency, engineRate, rounds, complete ? "" : " INCOMPLETE", peak / 1024.0,
            peakReset ? "" : " (peak not reset: the process's own)", curlRate, engineRate / curlRate,
            w.pages / clientTimes[clientTimes.size() / 2]);
        const double engineCpuPage = engineCpu[engineCpu.size() / 2] * 1000 / w.pages;
        const double curlCpuPage = curlCpu[curlCpu.size() / 2] * 1000 / w.pages;
        std::printf("latency %2d ms: CPU a page: engine %.2f ms, curl %.2f ms; ratio %.1f (goal at 0 ms: at most "
                    "8); rate ratio goal: %s\n",
            latency, engineCpuPage, curlCpuPage, engineCpuPage / std::max(1e-9, curlCpuPage),
            latency == 0 ? "at least 0.5" : "at least 0.85");
        std::fflush(stdout);
    }
    return 0;
}
