// Opening the comic page of a comic with 1,000 chapters against the
// stand-in site with 20 ms added to every comic request: the time from the
// open call to the chapter list laid out (control back in the event loop),
// as a ratio to the bare comic request over the same connection (goal at
// most 1.3); then the chapter list's frame times while scrolling through
// it (goal: 99th percentile under 16 ms). Run with
// QT_QPA_PLATFORM=offscreen build/bench/bench_comicpage.

#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOComicPageFiles.h"
#include "common/VEXORootScreen.h"
#include "platform/Animation.h"
#include "platform/TableView.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"

#include <devsite/DevSite.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kChapters = 1000;
constexpr int kLatencyMs = 20;
constexpr int kRounds = 15;

class Root : public VEXORootScreen {
public:
    QWidget window;
    QWidget* view() override { return &window; }
    int interfaceOrientation() const override { return 1; }
    void btnSwitchView(int) override { }
    void setIsRefurbish(bool) override { }
    bool isRefurbish() const override { return false; }
    void presentViewController(QWidget*, bool) override { }
    void dismissViewController(QWidget*, bool) override { }
    QWidget* adjustLuminanceView() const override { return nullptr; }
    void fatherToucuInView() override { }
    void fatherToucuOutView() override { }
};

class Answer : public VEXOHttpBaseWebServiceDelegate {
public:
    QEventLoop loop;
    QString error;
    void requestDidFinishWithService(VEXOHttpBaseWebService*, const QString& e) override
    {
        error = e;
        loop.quit();
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(qMin(int(values.size()) - 1, int(values.size() * p)));
}

// The bare request, as the page sends it, until its answer is parsed.
double bareRequestMs(const QString& comicId)
{
    VEXOGetComicBasicInfoService service;
    service.setComicId(comicId);
    Answer answer;
    QElapsedTimer timer;
    timer.start();
    service.asynchronousRequestWithDelegate(&answer);
    answer.loop.exec();
    if (!answer.error.isEmpty() || !service.data())
        qFatal("comic request failed");
    return timer.nsecsElapsed() / 1e6;
}

// A new page opened over the root view, until its rows are laid out and
// the event loop runs again.
double pageOpenMs(Root& root, const QString& comicId, VEXOComicHomePageView** kept)
{
    QElapsedTimer timer;
    timer.start();
    auto* page = new VEXOComicHomePageView(QRect(293, 0, 475, 1024));
    page->setComicId(comicId);
    page->comicHomePageToOrientation(1);
    page->setParent(&root.window);
    QEventLoop loop;
    double ms = 0;
    QObject::connect(page, &VEXOComicHomePageView::chapterRowsShown, &loop, [&] {
        QTimer::singleShot(0, &loop, [&] {
            ms = timer.nsecsElapsed() / 1e6;
            loop.quit();
        });
    });
    page->show();
    loop.exec();
    if (page->chapterListDTOArray().size() != kChapters)
        qFatal("the page did not show the chapters");
    if (kept)
        *kept = page;
    else
        delete page;
    // The page's file writes end before the next round starts.
    VEXOComicPageFiles::waitForDone();
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    qputenv("INKFOX_SECRET_BACKEND", "file");
    platform::setAnimationTimeScale(0);

    // The site answers from a thread of its own, as a real server would not
    // share the app's main thread.
    QThread siteThread;
    siteThread.start();
    QObject siteContext;
    siteContext.moveToThread(&siteThread);
    auto onSite = [&](const std::function<void()>& work) {
        QMetaObject::invokeMethod(&siteContext, work, Qt::BlockingQueuedConnection);
    };
    std::unique_ptr<devsite::DevSite> site;
    QString comicId;
    onSite([&] {
        site = std::make_unique<devsite::DevSite>();
        if (!site->start(0, home.filePath(QStringLiteral("site")), 1, true))
            qFatal("stand-in site: %s", qPrintable(site->errorString()));
        qputenv("INKFOX_APP_SERVER", site->appBaseUrl().toEncoded());
        comicId = site->comicIdsOfKind(0).first();
        if (site->extendComic(comicId, kChapters) != kChapters)
            qFatal("could not grow the comic");
        site->setFault(QStringLiteral("ios/pad/comic_127.php"), { devsite::Fault::Delay, kLatencyMs, -1 });
    });

    VEXOPersistenceManager::getPersistenceManager();
    VEXOAppGlobalData::shareAppGlobalData();
    Root root;
    root.window.resize(768, 1024);
    root.window.show();
    VEXORootScreen::setRootViewController(&root);

    // Warm the connection and the caches, then interleave the two.
    bareRequestMs(comicId);
    pageOpenMs(root, comicId, nullptr);
    QList<double> bare;
    QList<double> open;
    for (int i = 0; i < kRounds; ++i) {
        bare << bareRequestMs(comicId);
        open << pageOpenMs(root, comicId, nullptr);
    }
    const double bareMs = median(bare);
    const double openMs = median(open);
    out << "comic request alone, " << kChapters << " chapters, +" << kLatencyMs << " ms: median " << bareMs
        << " ms\n";
    out << "page open to chapter list laid out: median " << openMs << " ms\n";
    out << "ratio: " << openMs / bareMs << " (goal <= 1.3)\n";

    // Scrolling the list from top to bottom, a frame per step.
    VEXOComicHomePageView* page = nullptr;
    pageOpenMs(root, comicId, &page);
    platform::TableView* table = page->chapterView()->chapterViewTable();
    const qreal end = table->contentSize().height() - table->height();
    const int steps = 1500;
    QList<double> frames;
    QElapsedTimer timer;
    for (int i = 1; i <= steps; ++i) {
        timer.restart();
        table->setContentOffset(QPointF(0, end * i / steps));
        table->repaint();
        frames << timer.nsecsElapsed() / 1e6;
    }
    out << "scroll frames (" << int(end / steps) << " points each): median " << median(frames) << " ms, p99 "
        << percentile(frames, 0.99) << " ms, max " << *std::max_element(frames.begin(), frames.end())
        << " ms (goal p99 < 16 ms)\n";
    delete page;
    VEXOComicPageFiles::waitForDone();
    VEXORootScreen::setRootViewController(nullptr);
    onSite([&] { site.reset(); });
    siteThread.quit();
    siteThread.wait();
    return 0;
}
