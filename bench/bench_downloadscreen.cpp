// The download screen and its detail panel while chapters download: five
// chapters of (nearly) 40 pages with page images of about 300 KB from the
// stand-in site running as its own process, once with the download screen
// on its "正在下载" tab and the detail panel of the first comic shown, once
// with no screen. It prints the engine's pages per second of both runs
// (median of the rounds) and their ratio (goal: at least 0.95), and the
// busiest one-second window of the main thread during the shown runs, as
// the share of that second the main thread spent on the processor (goal:
// under 30 %); the main thread's processor time a page with the screens
// shown and without, and the widgets drawn (paint events) a page.
//
//   build/bench/bench_downloadscreen [rounds]

#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "library/VEXOComicDownloadCell.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadManager.h"
#include "library/VEXODownloadView.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include "devsite/DevSite.h"

#include "SiteProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>

namespace {

using bench::httpGet;
using bench::Site;

constexpr int kChapters = 5;
constexpr int kPages = 40;


// The root screen the download screens lay their panel on.
class BenchRoot : public VEXORootScreen {
public:
    BenchRoot() { m_view.resize(1024, 768); }
    QWidget* view() override { return &m_view; }
    int interfaceOrientation() const override { return 3; }
    void btnSwitchView(int) override { }
    void setIsRefurbish(bool) override { }
    bool isRefurbish() const override { return false; }
    void presentViewController(QWidget* screen, bool) override { delete screen; }
    void dismissViewController(QWidget* screen, bool) override { delete screen; }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { }
    void fatherToucuOutView() override { }

private:
    QWidget m_view;
};

// The main thread's processor time, sampled every 50 ms by a timer on the
// main thread itself: its growth over a second of wall time is the share of
// that second the main thread was busy.
class BusyMeter : public QObject {
public:
    BusyMeter()
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { sample(); });
        m_timer.start(50);
        sample();
    }

    // The largest share of processor time in any window of one second.
    double busiestSecond()
    {
        sample();
        double best = 0;
        qsizetype from = 0;
        for (qsizetype to = 0; to < m_samples.size(); ++to) {
            while (m_samples.at(to).wallNs - m_samples.at(from).wallNs > 1000000000LL)
                ++from;
            best = std::max(best, double(m_samples.at(to).cpuNs - m_samples.at(from).cpuNs) / 1e9);
        }
        return best;
    }

private:
    struct Sample {
        qint64 wallNs;
        qint64 cpuNs;
    };
    void sample()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        m_samples.append({ m_clock.nsecsElapsed(), qint64(t.tv_sec) * 1000000000LL + t.tv_nsec });
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    QList<Sample> m_samples;
};

// Counts the paint events of every widget while it lives.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

QList<devsite::ChapterRef> chooseChapters(const QString& dataDir)
{
    devsite::DevSite content;
    if (!content.start(0, dataDir, 1, false))
        return {};
    QList<devsite::ChapterRef> all;
    for (const QString& comicId : content.comicIdsOfKind(0)) {
        const devsite::ComicRef comic = *content.comic(comicId);
        for (const devsite::ChapterRef& c : comic.chapters)
            all << *content.chapter(c.chapterId);
    }
    std::stable_sort(all.begin(), all.end(),
        [](const auto& a, const auto& b) { return qAbs(a.pageCount - kPages) < qAbs(b.pageCount - kPages); });
    content.stop();
    return all.mid(0, kChapters);
}

// Fresh download rows for the chapters, as the comic page leaves them.
QList<VEXODownloadChapterInfoDTO> freshRows(VEXODatabaseManager& db, const QList<devsite::ChapterRef>& chapters)
{
    for (platform::ManagedObject* row : db.fetchWithTemplate(QStringLiteral("GetAllDownloadChapter")))
        db.managedObjectContext()->deleteObject(row);
    for (platform::ManagedObject* row : db.fetchWithTemplate(QStringLiteral("GetAllDownloadComic")))
        db.managedObjectContext()->deleteObject(row);
    db.save();
    QDir(VEXOUtility::comicBookDirectory()).removeRecursively();
    QList<VEXODownloadChapterInfoDTO> records;
    for (const devsite::ChapterRef& c : chapters) {
        std::optional<VEXODownloadComicInfoDTO> comic = db.getDownloadComicWithComic(c.comicId);
        if (!comic) {
            comic = VEXODownloadComicInfoDTO();
            comic->setComicId(c.comicId);
            comic->setComicName(QStringLiteral("漫画%1").arg(c.comicId));
            db.addDownlaodComicWithComic(*comic);
        }
        comic->setDownloadingChapterCount(comic->downloadingChapterCount() + 1);
        comic->setDownloadingPageCount(comic->downloadingPageCount() + c.pageCount);
        comic->setDownloadingPageSize(comic->downloadingPageSize() + c.sizeKb);
        db.updateDownlaodComicWithComic(*comic);
        VEXODownloadChapterInfoDTO r;
        r.setComicId(c.comicId);
        r.setChapterId(c.chapterId);
        r.setChapterName(c.name);
        r.setChapterIndex(c.index);
        r.setImageCount(c.pageCount);
        r.setImageSize(c.sizeKb);
        db.addDownlaodChapter(r);
        records << r;
    }
    return records;
}

qint64 cpuNs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Run {
    double seconds = 0;
    double busiest = 0;
    // Processor time of the main thread and of the whole process over the
    // run.
    double mainCpu = 0;
    double processCpu = 0;
    int paints = 0;
    int reloads = 0;
    bool complete = false;
};

Run runOnce(const QList<devsite::ChapterRef>& chapters, BenchRoot& root, bool shown)
{
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    VEXODownloadManager* engine = VEXODownloadManager::shareDownloadManagerObj();
    const QList<VEXODownloadChapterInfoDTO> records = freshRows(db, chapters);

    std::unique_ptr<VEXODownloadView> screen;
    if (shown) {
        screen = std::make_unique<VEXODownloadView>(QRect(194, 41, 511, 694), root.view());
        screen->downloadToOrientation(3);
        screen->show();
        screen->downloadBtnTouch(screen->tabLabel(VEXODownloadView::kDownloadingTabTag),
            VEXODownloadView::kDownloadingTabTag);
        screen->didSelectRowAtIndexPath(screen->downloadTableView(), { 0, 0 });
    }
    QCoreApplication::processEvents();

    Run run;
    int finished = 0;
    QEventLoop loop;
    QObject observer;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(&observer, QStringLiteral("DownloadCountChangeNotification"), [&](const platform::Notification& n) {
        if (n.userInfo.value(QStringLiteral("DownloadCount")).toString() == QLatin1String("0"))
            loop.quit();
    });
    center.addObserver(&observer, QStringLiteral("DownloadFinishNotification"),
        [&](const platform::Notification&) { ++finished; });
    BusyMeter meter;
    PaintCount paints;
    const int reloadsBefore = screen ? screen->reloadCount() : 0;
    QElapsedTimer t;
    t.start();
    const qint64 mainBefore = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    const qint64 processBefore = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    engine->beginDownloadChapterList(records);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    run.seconds = t.elapsed() / 1000.0;
    run.mainCpu = (cpuNs(CLOCK_THREAD_CPUTIME_ID) - mainBefore) / 1e9;
    run.processCpu = (cpuNs(CLOCK_PROCESS_CPUTIME_ID) - processBefore) / 1e9;
    run.paints = paints.count;
    run.busiest = meter.busiestSecond();
    run.complete = finished == kChapters;
    run.reloads = screen ? screen->reloadCount() - reloadsBefore : 0;
    // Let the last tasks end before the next run.
    QElapsedTimer settle;
    settle.start();
    while (engine->operationCount() > 0 && settle.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    qputenv("INKFOX_SECRET_BACKEND", "file");
    QTemporaryDir scratch;
    qputenv("INKFOX_HOME", scratch.filePath(QStringLiteral("home")).toUtf8());
    const QString dataDir = scratch.filePath(QStringLiteral("site"));

    const QList<devsite::ChapterRef> chapters = chooseChapters(dataDir);
    Site site;
    if (chapters.size() < kChapters || !site.start(dataDir)) {
        std::fprintf(stderr, "bench_downloadscreen: the stand-in site did not start\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", site.base.toString().toUtf8());
    // Pages of about 300 KB, as in bench_download.
    const QString firstImage = site.base.toString() + QUrl(chapters.first().pages.first().url).path().mid(1);
    QByteArray sample;
    for (const QSize size : { QSize(560, 800), QSize(800, 1140), QSize(1000, 1430), QSize(1200, 1710),
             QSize(1400, 2000), QSize(1600, 2290), QSize(1800, 2570) }) {
        site.control(QStringLiteral("settings"),
            QStringLiteral("page_width=%1&page_height=%2").arg(size.width()).arg(size.height()));
        sample = httpGet(QUrl(firstImage));
        if (sample.size() >= 250 * 1024)
            break;
    }
    int pages = 0;
    for (const devsite::ChapterRef& c : chapters)
        pages += c.pageCount;

    VEXOAppGlobalData::shareAppGlobalData();
    VEXODatabaseManager::initializeDB();
    VEXOPersistenceManager::getPersistenceManager();
    BenchRoot root;
    VEXORootScreen::setRootViewController(&root);
    root.view()->show();
    VEXODownloadManager::shareDownloadManagerObj()->setRootView(root.view());

    std::printf("bench_downloadscreen: %d chapters, %d pages, page image %.0f KB, %d rounds\n", int(chapters.size()),
        pages, sample.size() / 1024.0, rounds);
    runOnce(chapters, root, false); // warms the site's image cache

    std::vector<double> bare, shown, busyBare, busyShown, mainBare, mainShown, shareBare, shareShown,
        paintsShown;
    int reloads = 0;
    bool complete = true;
    for (int r = 0; r < rounds; ++r) {
        const Run a = runOnce(chapters, root, false);
        const Run b = runOnce(chapters, root, true);
        bare.push_back(pages / a.seconds);
        shown.push_back(pages / b.seconds);
        busyBare.push_back(a.busiest);
        busyShown.push_back(b.busiest);
        mainBare.push_back(a.mainCpu * 1000 / pages);
        mainShown.push_back(b.mainCpu * 1000 / pages);
        shareBare.push_back(a.mainCpu / a.processCpu);
        shareShown.push_back(b.mainCpu / b.processCpu);
        paintsShown.push_back(double(b.paints) / pages);
        reloads = std::max(reloads, b.reloads);
        complete = complete && a.complete && b.complete;
    }
    const double ratio = median(shown) / median(bare);
    const double busiest = *std::max_element(busyShown.begin(), busyShown.end());
    std::printf("no screen: %.1f pages/s; screen and panel shown: %.1f pages/s (median of %d)%s\n", median(bare),
        median(shown), rounds, complete ? "" : " INCOMPLETE");
    std::printf("ratio %.3f (goal >= 0.95)\n", ratio);
    std::printf("main thread, busiest 1 s window with the screens shown: %.1f %% (goal < 30 %%; without: %.1f %%); "
                "screen reloads per run up to %d\n",
        busiest * 100, *std::max_element(busyBare.begin(), busyBare.end()) * 100, reloads);
    // What showing the screens costs the main thread: its processor time a
    // page with them shown against without, and its share of the process's.
    std::printf("main thread CPU a page: %.3f ms shown, %.3f ms without, ratio %.2f; its share of the process's CPU: "
                "%.1f %% shown, %.1f %% without (medians)\n",
        median(mainShown), median(mainBare), median(mainShown) / median(mainBare), median(shareShown) * 100,
        median(shareBare) * 100);
    std::printf("widgets drawn a page with the screens shown: %.1f (median)\n", median(paintsShown));
    VEXORootScreen::setRootViewController(nullptr);
    return 0;
}
