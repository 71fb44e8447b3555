// The download of a whole comic as a reader starts it, end to end, beside
// curl on the same URLs. The stand-in site runs as its own process; a free
// comic grown to 24 chapters (about 500 pages and as many comment lists,
// page images of about 300 KB) is downloaded with 0 ms and with 20 ms added
// to every reply.
//
// Each engine run is this program started again as the app: the app's
// delegate starts as main() starts it, on a fresh data folder, the comic
// page of the comic is opened and stays open, its "全部下载" button is
// tapped and the size question answered; the run ends when the download
// queue is empty. It reports the time from the answer to the end, its CPU
// time over the same span (every thread of the app) and the peak memory the
// download added. curl fetches the same URLs (page lists, images, comment
// lists) over 2 parallel connections, the most that 2 transfers at once can
// reach; the app's request client (QNetworkAccessManager) alone on two
// worker threads and the engine's libcurl transport alone with two
// transfers at once (the same transfers, nothing stored) show what the
// transfers cost the app, and what either way of doing them costs. Within
// each round the engine, curl and the two transports take turns, so a slow
// spell of the machine falls on all of them.
//
// A third set of rounds runs at 0 ms while another program writes 2 GB to
// the same disk over and over (dd into the scratch folder), and times each
// chapter's end in the app: from the store of its last item (the rename of
// its file into the chapter folder) to the write of its finishing row (goal:
// median at most 25 ms, longest at most 50 ms). The renames are seen by
// this program's own rename, which takes the C library's place and hands
// each call on; the rows by the store's announcement of each save.
//
// The app, curl and the two transports run pinned to the same cores
// (BENCH_APP_CPUS, default "0-2"), the site to others (BENCH_SITE_CPUS,
// default "3-4"). Before the
// timed rounds every URL is fetched once, so the site has drawn every page
// before the first round and serves all rounds alike.
//
// Printed from one run: pages a second against curl at 0 ms (goal at least
// 0.6), CPU per page at 0 ms against curl's plus a libdeflate inflate of
// the page's image data, which the app's page check cannot do without
// (goal at most 2; the inflate is timed in this program on every page of
// the comic, once a round), pages a second against curl at 20 ms (goal at
// least 1.0) and the chapter ends beside the writer (goal at most 50 ms).
//
//   build/bench/bench_download [rounds [0|20|w]]     (default 5 rounds, all)
//
// BENCH_DOWNLOAD_WRAP names a command to run the app under (a profiler).

#include "app/VEXOAppDelegate.h"
#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOScreenMakers.h"
#include "platform/AlertView.h"
#include "platform/CurlTransfers.h"
#include "platform/HttpClient.h"
#include "platform/ImageButton.h"
#include "platform/NotificationCenter.h"
#include "platform/StoreChangeAnnouncer.h"
#include "platform/TabletWindow.h"
#include "store/VEXOPersistenceManager.h"

#include "devsite/DevSite.h"

#include "SiteArrivals.h"
#include "SiteProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <libdeflate.h>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Chapter ends timed in the app ---------------------------------------------

// A chapter's end: from the store of its last item (the rename of its file
// into the chapter folder) to the write of its finishing row.
struct ChapterEnds {
    std::mutex mutex;
    bool on = false;
    QByteArray folderRoot; // the comic-book folder, as the app names it
    std::map<QByteArray, std::chrono::steady_clock::time_point> lastStored; // chapter folder -> last store
    std::map<QString, QByteArray> folderOfPage; // page id -> chapter folder
    std::vector<double> ms;
};

ChapterEnds& chapterEnds()
{
    static ChapterEnds ends;
    return ends;
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    ChapterEnds& ends = chapterEnds();
    const QByteArray target(to);
    std::lock_guard lock(ends.mutex);
    if (result != 0 || !ends.on || !target.startsWith(ends.folderRoot + '/') || target.endsWith(".part"))
        return result;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    ends.lastStored[folder] = std::chrono::steady_clock::now();
    ends.folderOfPage[QString::fromUtf8(name.left(name.lastIndexOf('.')))] = folder;
    return result;
}

namespace {

// A chapter's finishing row is written (on the thread that wrote it).
void noteFinishingRows(const platform::StoreChanges& changes)
{
    const auto now = std::chrono::steady_clock::now();
    ChapterEnds& ends = chapterEnds();
    for (const platform::StoreObjectChange& change : changes.updated) {
        if (!change.values.value(QStringLiteral("isFinishDownload")).toBool())
            continue;
        const QString pageId
            = change.values.value(QStringLiteral("pageCompleteIds")).toString().section(QLatin1Char(','), 0, 0);
        std::lock_guard lock(ends.mutex);
        const auto folder = ends.folderOfPage.find(pageId);
        if (!ends.on || folder == ends.folderOfPage.end())
            continue;
        const auto stored = ends.lastStored.find(folder->second);
        if (stored != ends.lastStored.end())
            ends.ms.push_back(std::chrono::duration<double, std::milli>(now - stored->second).count());
    }
}

} // namespace

namespace {

using bench::httpGet;
using bench::Site;
using bench::appendArrivals;
using bench::arrivalGaps;
using bench::ArrivalGaps;
using bench::idleSlotShare;
using bench::siteArrivals;

constexpr int kChapters = 24;
constexpr int kPagesWanted = 500;
constexpr int kRunDeadlineMs = 600000;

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

// CPU seconds (user and system) of this process, of its waited-for
// children, or of the calling thread.
double cpuSeconds(int who)
{
    rusage u {};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts a new peak: the kernel sets VmHWM back to the current resident
// size. False when the kernel refuses (the peak is then the process's).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The app side ---------------------------------------------------------------

int appFail(const char* what)
{
    std::fprintf(stderr, "bench_download app: %s\n", what);
    return 2;
}

// Runs the app, downloads the whole comic through its comic page and prints
// "run <seconds> <cpu seconds> <finished chapters> <peak added kB>", then
// "ends <ms> <ms> ..." for the chapter ends (the comic folder's path is
// taken as the kernel gives it back: INKFOX_HOME holds no links).
int runApp(int argc, char** argv, const QString& comicId)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkfox"));
    QApplication::setOrganizationName(QStringLiteral("Inkfox"));
    VEXOAppDelegate delegate;
    delegate.didFinishLaunching();
    platform::TabletWindow* window = delegate.window();
    if (!window || !QTest::qWaitForWindowExposed(window))
        return appFail("no window");
    auto* page = qobject_cast<VEXOComicHomePageView*>(VEXOScreenMakers::openComicHomePage(comicId, nullptr));
    if (!page)
        return appFail("no comic page");
    QSignalSpy shown(page, &VEXOComicHomePageView::chapterRowsShown);
    if (!shown.wait(30000))
        return appFail("the comic page showed no chapters");
    QTest::qWait(500); // the page has slid in
    VEXOChapterView* list = page->chapterView();
    QTest::mouseClick(list->allDownOrAllCancelButton(), Qt::LeftButton);
    const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
    if (alerts.isEmpty())
        return appFail("no size question");

    QEventLoop loop;
    QObject observer;
    int finished = 0;
    bool started = false;
    platform::NotificationCenter::defaultCenter().addObserver(&observer,
        QStringLiteral("DownloadCountChangeNotification"), [&](const platform::Notification& n) {
            const QString count = n.userInfo.value(QStringLiteral("DownloadCount")).toString();
            if (count != QLatin1String("0"))
                started = true;
            else if (started)
                loop.quit();
        });
    platform::NotificationCenter::defaultCenter().addObserver(&observer,
        QStringLiteral("DownloadFinishNotification"), [&](const platform::Notification&) { ++finished; });
    QTimer::singleShot(kRunDeadlineMs, &loop, &QEventLoop::quit);

    {
        const QByteArray root = QFile::encodeName(QDir::cleanPath(VEXOPersistenceManager::comicDirWithComicId(comicId)));
        std::lock_guard lock(chapterEnds().mutex);
        chapterEnds().folderRoot = root;
        chapterEnds().on = !root.isEmpty();
    }
    QObject::connect(platform::StoreChangeAnnouncer::instance(), &platform::StoreChangeAnnouncer::contextDidSave,
        &observer, &noteFinishingRows, Qt::DirectConnection);
    const qint64 idle = statusKb("VmRSS");
    const bool peakReset = resetPeak();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const double mainCpuBefore = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer t;
    const qint64 tapMs = QDateTime::currentMSecsSinceEpoch();
    t.start();
    alerts.last()->clickButton(0);
    if (started || finished == 0)
        loop.exec();
    const double seconds = t.elapsed() / 1000.0;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    const double mainCpu = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
    const qint64 peak = peakReset ? statusKb("VmHWM") - idle : -1;
    std::printf("run %.3f %.3f %d %lld\n", seconds, cpu, finished, static_cast<long long>(peak));
    std::printf("main %.3f\n", mainCpu);
    std::printf("tap %lld\n", static_cast<long long>(tapMs));
    {
        std::lock_guard lock(chapterEnds().mutex);
        chapterEnds().on = false;
        std::printf("ends");
        for (double ms : chapterEnds().ms)
            std::printf(" %.2f", ms);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

// The benchmark side -----------------------------------------------------------

// The image data stream of a PNG page: its IDAT chunks' data joined.
QByteArray pngImageStream(const QByteArray& png)
{
    QByteArray stream;
    const auto* data = reinterpret_cast<const uchar*>(png.constData());
    for (qsizetype at = 8; png.size() - at >= 12;) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        if (qint64(length) > png.size() - at - 12)
            break;
        if (memcmp(data + at + 4, "IDAT", 4) == 0)
            stream.append(png.constData() + at + 8, qsizetype(length));
        at += 12 + qsizetype(length);
    }
    return stream;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds this thread takes to inflate every page's image data once
// with libdeflate, into a buffer made and touched beforehand: the part of
// the app's page check no download can do without.
double inflateCpuSeconds(const QList<QByteArray>& streams)
{
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<uchar> out(48 * 1024 * 1024, 0);
    const double before = threadCpuSeconds();
    size_t inflated = 0;
    for (const QByteArray& stream : streams) {
        size_t n = 0;
        if (libdeflate_zlib_decompress(decompressor, stream.constData(), size_t(stream.size()), out.data(),
                out.size(), &n)
            == LIBDEFLATE_SUCCESS)
            inflated += n;
    }
    const double cpu = threadCpuSeconds() - before;
    libdeflate_free_decompressor(decompressor);
    if (inflated == 0)
        std::fprintf(stderr, "bench_download: no page inflated\n");
    return cpu;
}

struct Workload {
    QString comicId;
    QList<devsite::ChapterRef> chapters;
    QStringList urls; // what a full download fetches, for curl
    int pages = 0;
};

// A free comic grown to 24 chapters, the one whose pages come nearest to
// 500, made in an in-process copy of the site on the data folder before the
// site process starts.
Workload chooseWorkload(const QString& dataDir)
{
    Workload w;
    devsite::DevSite content;
    if (!content.start(0, dataDir, 1, false))
        return w;
    int best = -1;
    for (const QString& comicId : content.comicIdsOfKind(0)) {
        const std::optional<devsite::ComicRef> comic = content.comic(comicId);
        if (!comic || comic->chapters.isEmpty() || comic->chapters.size() > kChapters)
            continue;
        int pages = 0;
        for (const devsite::ChapterRef& c : comic->chapters)
            pages += c.pageCount;
        pages += int(kChapters - comic->chapters.size()) * comic->chapters.first().pageCount;
        if (best < 0 || qAbs(pages - kPagesWanted) < qAbs(best - kPagesWanted)) {
            best = pages;
            w.comicId = comicId;
        }
    }
    if (w.comicId.isEmpty() || content.extendComic(w.comicId, kChapters) != kChapters)
        return w;
    const std::optional<devsite::ComicRef> grown = content.comic(w.comicId);
    for (const devsite::ChapterRef& c : grown->chapters)
        w.chapters << *content.chapter(c.chapterId);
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

struct Run {
    double seconds = 0;
    double cpu = 0;
    double mainCpu = 0; // the app's main thread alone
    bool complete = true;
    qint64 peakAddedKb = -1;
    std::vector<double> chapterEndsMs;
    // Arrivals at the site (its request log): the first after the tap, and
    // the pauses of 5 ms or more between one arrival and the next, those
    // before a chapter's page list apart.
    double firstRequestMs = -1;
    int gaps = 0;
    double gapMs = 0;
    int listGaps = 0;
    double listGapMs = 0;
    // With a delay a reply: the share of the two transfer slots' time from
    // the first arrival to the last reply that no request held at the site
    // (each counted as held for the delay from its arrival).
    double idleSlotShare = -1;
};

// The command that runs `program` on the cores `variable` names (or
// `fallback`), when taskset is there.
QStringList pinned(const char* variable, const char* fallback, const QStringList& command)
{
    const QString cpus = qEnvironmentVariableIsEmpty(variable) ? QString::fromLatin1(fallback)
                                                               : qEnvironmentVariable(variable);
    static const bool haveTaskset = QProcess::execute(QStringLiteral("taskset"), { "-c", "0", "true" }) == 0;
    if (!haveTaskset || cpus.isEmpty())
        return command;
    return QStringList { QStringLiteral("taskset"), QStringLiteral("-c"), cpus } + command;
}

// Another program writing 2 GB to the disk of `folder` over and over, from
// construction to destruction (or until this program ends).
class DiskWriter {
public:
    explicit DiskWriter(const QString& folder)
        : m_file(folder + QStringLiteral("/writer.bin"))
    {
        m_process.start(QStringLiteral("sh"),
            { "-c", QStringLiteral("while kill -0 %2 2>/dev/null; do dd if=/dev/zero of='%1' bs=1M count=2048 "
                                   "conv=notrunc status=none || exit 1; done")
                        .arg(m_file)
                        .arg(QCoreApplication::applicationPid()) });
        m_process.waitForStarted();
        // The first gigabyte is dirty before the app starts.
        QElapsedTimer t;
        t.start();
        while (QFileInfo(m_file).size() < 1024LL * 1024 * 1024 && t.elapsed() < 60000
            && m_process.state() == QProcess::Running)
            QThread::msleep(50);
    }
    ~DiskWriter()
    {
        m_process.kill();
        m_process.waitForFinished();
        QFile::remove(m_file);
    }

private:
    QString m_file;
    QProcess m_process;
};

Run runCurl(const Workload& w, const QString& scratch, const QUrl& base = {}, int latencyMs = 0)
{
    const QString config = scratch + QStringLiteral("/curl.cfg");
    QFile f(config);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& url : w.urls)
        f.write("url = \"" + url.toUtf8() + "\"\noutput = \"/dev/null\"\n");
    f.close();
    QProcess curl;
    Run run;
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    if (latencyMs > 0)
        httpGet(QUrl(base.toString() + QStringLiteral("__control/log/clear")));
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    QStringList command = pinned("BENCH_APP_CPUS", "0-2",
        { QStringLiteral("curl"), "-s", "--parallel", "--parallel-max", "2", "-K", config });
    curl.start(command.takeFirst(), command);
    // The site runs in its own process, so waiting here blocks nothing.
    curl.waitForFinished(kRunDeadlineMs);
    run.seconds = t.elapsed() / 1000.0;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    run.complete = curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    if (latencyMs > 0)
        run.idleSlotShare = idleSlotShare(siteArrivals(base, startMs), latencyMs);
    return run;
}

// Pins the calling thread (and the threads it starts from now on) to the
// app's cores, as taskset pins the app and curl.
void pinToAppCores()
{
    const QString cpus
        = qEnvironmentVariableIsEmpty("BENCH_APP_CPUS") ? QStringLiteral("0-2") : qEnvironmentVariable("BENCH_APP_CPUS");
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString& part : cpus.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        for (int c = ends.first().toInt(); c <= ends.last().toInt(); ++c)
            CPU_SET(c, &set);
    }
    sched_setaffinity(0, sizeof(set), &set);
}

struct TransportRun {
    double seconds = 0;
    double cpu = 0; // of this program over the run: the transport's threads
};

// The app's request client alone: two worker threads taking the same URLs as
// curl in turn with blocking transfers, storing nothing.
TransportRun runClient(const Workload& w)
{
    std::atomic<int> next { 0 };
    std::atomic<bool> allOk { true };
    auto work = [&] {
        pinToAppCores();
        for (int i = next++; i < w.urls.size(); i = next++) {
            const platform::HttpResult r = platform::HttpClient::runBlocking(platform::HttpRequest::get(QUrl(w.urls.at(i))));
            if (!r.hasReply() || r.status != 200)
                allOk = false;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(work));
    std::unique_ptr<QThread> b(QThread::create(work));
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    a->start();
    b->start();
    a->wait();
    b->wait();
    TransportRun run { t.elapsed() / 1000.0, cpuSeconds(RUSAGE_SELF) - cpuBefore };
    if (!allOk)
        std::fprintf(stderr, "bench_download: the client run had failed transfers\n");
    return run;
}

// The engine's libcurl transport alone: one thread with its event loop, two
// transfers at once over the same URLs, storing nothing.
TransportRun runCurlTransport(const Workload& w)
{
    std::atomic<bool> allOk { true };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        pinToAppCores();
        QEventLoop loop;
        platform::CurlTransfers transfers(2);
        platform::CurlTransfers::Limits limits;
        limits.timeoutMs = platform::HttpClient::transferTimeout();
        limits.maxBodyBytes = platform::HttpRequest::kDefaultMaxBodyBytes;
        int next = 0;
        int running = 0;
        std::function<void()> startMore = [&] {
            while (running < 2 && next < w.urls.size()) {
                ++running;
                transfers.start(platform::HttpRequest::get(QUrl(w.urls.at(next++))), limits, {},
                    [&](platform::HttpResult r) {
                        --running;
                        if (!r.hasReply() || r.status != 200)
                            allOk = false;
                        if (running == 0 && next >= w.urls.size())
                            loop.quit();
                        else
                            startMore();
                    });
            }
        };
        startMore();
        loop.exec();
    }));
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    thread->start();
    thread->wait();
    TransportRun run { t.elapsed() / 1000.0, cpuSeconds(RUSAGE_SELF) - cpuBefore };
    if (!allOk)
        std::fprintf(stderr, "bench_download: the libcurl transport run had failed transfers\n");
    return run;
}

// One engine run: the app started as a child on a fresh data folder.
Run runEngine(const Workload& w, const QUrl& base, int latencyMs)
{
    Run run;
    run.complete = false;
    qint64 tapMs = 0;
    httpGet(QUrl(base.toString() + QStringLiteral("__control/log/clear")));
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("INKFOX_HOME"), home.path());
    env.insert(QStringLiteral("INKFOX_APP_SERVER"), base.toString());
    env.insert(QStringLiteral("INKFOX_SECRET_BACKEND"), QStringLiteral("file"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // BENCH_DOWNLOAD_WRAP: a command the app runs under, e.g. a profiler's
    // ("perf record -g -o app.data --"); each run replaces the last one's
    // output.
    QStringList command = QString::fromLocal8Bit(qgetenv("BENCH_DOWNLOAD_WRAP")).split(' ', Qt::SkipEmptyParts);
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--app") << w.comicId;
    command = pinned("BENCH_APP_CPUS", "0-2", command);
    app.start(command.takeFirst(), command);
    if (!app.waitForFinished(kRunDeadlineMs + 60000)) {
        app.kill();
        app.waitForFinished();
    }
    const QList<QByteArray> lines = app.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 5 && f[0] == "run") {
            run.seconds = f[1].toDouble();
            run.cpu = f[2].toDouble();
            run.complete = f[3].toInt() == w.chapters.size();
            run.peakAddedKb = f[4].toLongLong();
        }
        if (f.size() == 2 && f[0] == "main")
            run.mainCpu = f[1].toDouble();
        if (f.size() == 2 && f[0] == "tap")
            tapMs = f[1].toLongLong();
        if (!f.isEmpty() && f[0] == "ends") {
            for (qsizetype i = 1; i < f.size(); ++i)
                run.chapterEndsMs.push_back(f[i].toDouble());
        }
    }
    if (run.seconds <= 0)
        std::fprintf(stderr, "bench_download: the app run gave no figures\n");
    const std::vector<std::pair<qint64, QString>> arrivals = siteArrivals(base, tapMs);
    // BENCH_DOWNLOAD_ARRIVALS: a file that gets each arrival (ms after the
    // tap, path), run after run.
    appendArrivals(qEnvironmentVariable("BENCH_DOWNLOAD_ARRIVALS"), arrivals, tapMs);
    if (!arrivals.empty() && tapMs > 0)
        run.firstRequestMs = double(arrivals.front().first - tapMs);
    if (latencyMs > 0)
        run.idleSlotShare = idleSlotShare(arrivals, latencyMs);
    const ArrivalGaps gaps = arrivalGaps(arrivals);
    run.gaps = gaps.count;
    run.gapMs = gaps.ms;
    run.listGaps = gaps.beforeLists;
    run.listGapMs = gaps.beforeListsMs;
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv, QString::fromUtf8(argv[2]));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // "0", "20" or "w": one set of rounds only.
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const int onlyMode = only == "0" ? 0 : only == "20" ? 1 : only == "w" ? 2 : -1;
    qputenv("INKFOX_SECRET_BACKEND", "file");
    QTemporaryDir scratch;
    qputenv("INKFOX_HOME", scratch.filePath(QStringLiteral("home")).toUtf8());
    const QString dataDir = scratch.filePath(QStringLiteral("site"));

    Workload w = chooseWorkload(dataDir);
    Site site;
    if (w.chapters.size() != kChapters || !site.start(dataDir, pinned("BENCH_SITE_CPUS", "3-4", {}))) {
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
    std::printf("bench_download: comic %s, %d chapters, %d pages and %d comment lists, page image %.0f KB, "
                "%d rounds\n",
        qPrintable(w.comicId), int(w.chapters.size()), w.pages, w.pages, sample.size() / 1024.0, rounds);
    std::fflush(stdout);
    // Every page drawn and cached by the site before the first timed round,
    // so that no round (the app's first above all) pays for the drawing.
    runCurl(w, scratch.path());
    runCurl(w, scratch.path());
    // The pages' image data, for the inflate floor of the CPU a page.
    QList<QByteArray> streams;
    for (const QString& url : std::as_const(w.urls)) {
        if (url.contains(QLatin1String("/img/page/"))) {
            const QByteArray page = httpGet(QUrl(url));
            if (page.startsWith("\x89PNG"))
                streams << pngImageStream(page);
        }
    }

    struct Figures {
        double rateRatio = 0;
        double cpuRatio = 0;
        double cpuFloorRatio = 0; // against curl plus the inflate of every page
        double endMedianMs = 0;
        double endMaxMs = 0;
        double endRoundMaxMs = 0; // the most one round spent in chapter ends
    };
    // 0 ms, 20 ms, and 0 ms beside the writer.
    const char* const modeNames[3] = { " 0 ms", "20 ms", "0 ms + 2 GB writer" };
    Figures at[3];
    for (int l = 0; l < 3; ++l) {
        const int latency = l == 1 ? 20 : 0;
        const bool writer = l == 2;
        if (onlyMode >= 0 && l != onlyMode)
            continue;
        site.control(QStringLiteral("faults/clear"), {});
        if (latency > 0) {
            for (const char* path : { "img/page/*", "ios/pad/*" })
                site.control(QStringLiteral("fault"),
                    QStringLiteral("path=%1&mode=delay&ms=%2").arg(QLatin1String(path)).arg(latency));
        }
        std::vector<double> engineTimes, curlTimes, clientTimes, engineCpu, curlCpu, inflateCpu, ends;
        std::vector<double> clientCpu, transportTimes, transportCpu;
        double endRoundMax = 0;
        qint64 peak = 0;
        bool complete = true;
        for (int r = 0; r < rounds; ++r) {
            Run e;
            {
                std::unique_ptr<DiskWriter> dd;
                if (writer)
                    dd = std::make_unique<DiskWriter>(scratch.path());
                e = runEngine(w, site.base, latency);
            }
            const Run c = runCurl(w, scratch.path(), site.base, latency);
            const TransportRun client = runClient(w);
            const TransportRun transport = runCurlTransport(w);
            inflateCpu.push_back(streams.isEmpty() ? 0 : inflateCpuSeconds(streams) * w.pages / streams.size());
            engineTimes.push_back(e.seconds);
            engineCpu.push_back(e.cpu);
            peak = std::max(peak, e.peakAddedKb);
            curlTimes.push_back(c.seconds);
            curlCpu.push_back(c.cpu);
            clientTimes.push_back(client.seconds);
            clientCpu.push_back(client.cpu);
            transportTimes.push_back(transport.seconds);
            transportCpu.push_back(transport.cpu);
            complete = complete && e.complete && c.complete;
            double endSum = 0;
            double endMax = 0;
            for (double ms : e.chapterEndsMs) {
                ends.push_back(ms);
                endSum += ms;
                endMax = std::max(endMax, ms);
            }
            endRoundMax = std::max(endRoundMax, endSum);
            std::printf("  %s round %d: first request %.0f ms after the tap, %d gaps of 5 ms or more between "
                        "arrivals (%.0f ms, %.0f%% of the run), %d of them before a page list (%.0f ms)\n",
                modeNames[l], r + 1, e.firstRequestMs, e.gaps, e.gapMs, e.seconds > 0 ? e.gapMs / 10 / e.seconds : 0,
                e.listGaps, e.listGapMs);
            if (e.idleSlotShare >= 0)
                std::printf("  %s round %d: the two transfer slots idle at the site %.0f%% of the engine's run, "
                            "%.0f%% of curl's\n",
                    modeNames[l], r + 1, e.idleSlotShare * 100, c.idleSlotShare * 100);
            std::printf("  %s round %d: engine %.2f s, %.2f ms CPU a page (main thread %.2f)%s; curl %.2f s, "
                        "%.2f ms CPU a page; client %.2f s, libcurl transport %.2f s; %d chapter ends, %.0f ms in all, "
                        "longest %.1f ms\n",
                modeNames[l], r + 1, e.seconds, e.cpu * 1000 / w.pages, e.mainCpu * 1000 / w.pages,
                e.complete ? "" : " (INCOMPLETE)",
                c.seconds, c.cpu * 1000 / w.pages, client.seconds, transport.seconds, int(e.chapterEndsMs.size()),
                endSum, endMax);
            std::fflush(stdout);
        }
        const double engineRate = w.pages / median(engineTimes);
        const double curlRate = w.pages / median(curlTimes);
        const double engineCpuPage = median(engineCpu) * 1000 / w.pages;
        const double curlCpuPage = median(curlCpu) * 1000 / w.pages;
        const double inflateCpuPage = median(inflateCpu) * 1000 / w.pages;
        at[l] = { engineRate / curlRate, engineCpuPage / std::max(1e-9, curlCpuPage),
            engineCpuPage / std::max(1e-9, curlCpuPage + inflateCpuPage), median(ends),
            ends.empty() ? 0 : *std::max_element(ends.begin(), ends.end()), endRoundMax };
        std::printf("%s: engine %.1f pages/s, curl x2 %.1f pages/s, HTTP client alone x2 %.1f pages/s "
                    "(medians of %d)%s; CPU a page: engine %.2f ms, curl %.2f ms, libdeflate inflate %.2f ms; "
                    "peak memory added %.1f MB; chapter end: median %.1f ms, longest %.1f ms\n",
            modeNames[l], engineRate, curlRate, w.pages / median(clientTimes), rounds, complete ? "" : " INCOMPLETE",
            engineCpuPage, curlCpuPage, inflateCpuPage, peak / 1024.0, at[l].endMedianMs, at[l].endMaxMs);
        // Per transfer: every URL of the download (page lists, pages and
        // comment lists).
        const double transfers = w.urls.size();
        std::printf("%s: the two transports alone x2: request client (QNetworkAccessManager) %.0f transfers/s, "
                    "%.3f ms CPU a transfer; libcurl transport %.0f transfers/s, %.3f ms CPU a transfer; curl "
                    "%.0f transfers/s, %.3f ms CPU a transfer\n",
            modeNames[l], transfers / median(clientTimes), median(clientCpu) * 1000 / transfers,
            transfers / median(transportTimes), median(transportCpu) * 1000 / transfers, transfers / median(curlTimes),
            median(curlCpu) * 1000 / transfers);
        std::fflush(stdout);
    }
    std::printf("ratio pages/s vs curl at  0 ms: %.2fx (goal >= 0.6)\n", at[0].rateRatio);
    std::printf("ratio CPU a page vs curl + libdeflate inflate of the page at 0 ms: %.2fx (goal <= 2); "
                "vs curl alone %.1fx\n",
        at[0].cpuFloorRatio, at[0].cpuRatio);
    std::printf("ratio pages/s vs curl at 20 ms: %.2fx (goal >= 1.0)\n", at[1].rateRatio);
    std::printf("chapter end beside a 2 GB writer: median %.1f ms (goal <= 25), longest %.1f ms (goal <= 50); "
                "at most %.0f ms of chapter ends in one round; pages/s vs curl %.2fx\n",
        at[2].endMedianMs, at[2].endMaxMs, at[2].endRoundMaxMs, at[2].rateRatio);
    return 0;
}
