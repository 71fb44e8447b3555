// bench_cataloguescroll [--step N]
// Scrolls the category list through 300 comics (10 pages of 30, asked for
// page by page as the screen does) with every cover already in the image
// cache, and the same scroll over a plain table of 300 text rows of the
// same height. Each frame moves the offset by N points (12 by default) and
// paints the window synchronously; the frame time is that work. Reports the
// median and the 99th percentile of both and their ratios. The comics and
// covers come from the stand-in site; a small local list server pages
// through them ten times over, since the site holds 40.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_cataloguescroll

#include "catalogue/VEXOSortView.h"
#include "platform/Animation.h"
#include "platform/Label.h"
#include "platform/RemoteImageLoader.h"
#include "platform/TableView.h"

#include "devsite/DevSite.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kComics = 300;
constexpr int kPage = 30;

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats statsOf(QList<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.isEmpty())
        return {};
    return { times.at(times.size() / 2), times.at(qMin(times.size() - 1, qsizetype(times.size() * 0.99))) };
}

// Frame times (ms) of scrolling the table from top to bottom.
QList<double> scroll(QWidget* window, platform::TableView* table, int step)
{
    QList<double> times;
    table->setContentOffset(QPointF(0, 0));
    window->repaint();
    const qreal end = table->maximumContentOffset().y();
    QElapsedTimer clock;
    for (qreal y = 0; y <= end; y += step) {
        clock.start();
        table->setContentOffset(QPointF(0, y));
        window->repaint();
        times << clock.nsecsElapsed() / 1e6;
    }
    return times;
}

class PlainRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    int numberOfRowsInSection(platform::TableView*, int) override { return kComics; }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* table, const platform::IndexPath& ip) override
    {
        platform::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell)
            cell = new platform::TableViewCell(QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("第 %1 部漫画").arg(ip.row + 1));
        return cell;
    }
    qreal heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&) override { return 156; }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("points per frame"), QStringLiteral("N"),
        QStringLiteral("12"));
    parser.addOption(stepOption);
    parser.addHelpOption();
    parser.process(app);
    const int step = qMax(1, parser.value(stepOption).toInt());

    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    platform::setAnimationTimeScale(0);

    // The stand-in site for the comics and their covers.
    QTemporaryDir siteData;
    devsite::DevSite site;
    if (!site.start(0, siteData.path())) {
        std::fprintf(stderr, "stand-in site: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    const QStringList ids = site.comicIds();
    QList<QJsonObject> comics;
    for (int i = 0; i < kComics; ++i) {
        const devsite::ComicRef c = *site.comic(ids.at(i % ids.size()));
        comics << QJsonObject {
            { "comic_id", QString::number(100000 + i) },
            { "name", c.name },
            { "cover", site.appBaseUrl().toString() + QStringLiteral("img/cover/%1.jpg").arg(c.comicId) },
            { "author_name", c.author },
            { "description", QStringLiteral("第%1部：%2的故事，%3笔下的世界。").arg(i + 1).arg(c.name, c.author) },
            { "click_total", 1000 + i * 37 },
            { "accredit", QString::number(c.accredit) },
            { "last_update_time", QString::number(QDateTime::currentSecsSinceEpoch() - i * 3600) },
        };
    }

    // The list server: ten pages of the 300.
    QHttpServer lists;
    lists.route(QStringLiteral("/ios/pad/list.php"), [&comics](const QHttpServerRequest& request) {
        const int page = QUrlQuery(request.url()).queryItemValue(QStringLiteral("page")).toInt();
        QJsonArray data;
        for (int i = page * kPage; i < qMin(kComics, (page + 1) * kPage); ++i)
            data.append(comics.at(i));
        return QHttpServerResponse(QJsonObject { { "total", kComics }, { "data", data } });
    });
    const quint16 port = lists.listen(QHostAddress::LocalHost, 0);
    if (!port) {
        std::fprintf(stderr, "list server did not start\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());

    // Every cover into the cache first.
    int waiting = 0;
    QObject context;
    for (const QString& id : ids) {
        ++waiting;
        platform::RemoteImageLoader::shared()->load(
            QUrl(site.appBaseUrl().toString() + QStringLiteral("img/cover/%1.jpg").arg(id)), &context,
            [&waiting](const QImage&) { --waiting; });
    }
    if (!QTest::qWaitFor([&] { return waiting == 0; }, 30000)) {
        std::fprintf(stderr, "covers did not arrive\n");
        return 1;
    }

    QWidget window;
    window.resize(511, 694);
    auto* list = new VEXOSortView(QRect(0, 0, 511, 694), nullptr, &window);
    window.show();
    list->setComicCategory(3);
    list->setComicSort(0);
    list->begainRequestData();
    for (int page = 1; page <= 10; ++page) {
        if (!QTest::qWaitFor([&] { return !list->request().isRunning() && list->list().size() >= qMin(kComics, page * kPage); },
                10000)) {
            std::fprintf(stderr, "page %d did not arrive\n", page);
            return 1;
        }
        if (page < 10)
            list->requestNextPageData();
    }
    QTest::qWait(50);
    const Stats rows = statsOf(scroll(&window, list->tableView(), step));

    QWidget plainWindow;
    plainWindow.resize(511, 694);
    PlainRows plain;
    auto* table = new platform::TableView(&plainWindow);
    table->setGeometry(0, 72, 511, 629);
    table->setDataSource(&plain);
    table->setDelegate(&plain);
    plainWindow.show();
    table->reloadData();
    const Stats text = statsOf(scroll(&plainWindow, table, step));

    std::printf("category list, %lld comics in %d pages, %d points a frame\n", qlonglong(list->list().size()),
        kComics / kPage, step);
    std::printf("  rows with covers: median %.3f ms, 99th percentile %.3f ms\n", rows.median, rows.p99);
    std::printf("  plain text rows:  median %.3f ms, 99th percentile %.3f ms\n", text.median, text.p99);
    std::printf("  ratio: median %.2f, 99th percentile %.2f (goal: 99th under 16 ms, ratio under 2)\n",
        text.median > 0 ? rows.median / text.median : 0.0, text.p99 > 0 ? rows.p99 / text.p99 : 0.0);
    return 0;
}
