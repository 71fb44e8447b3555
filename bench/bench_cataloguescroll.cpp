// bench_cataloguescroll [--step N]
// Scrolls the category list through 300 comics (10 pages of 30, asked for
// page by page as the screen does) with every cover already in the image
// cache, and the same scroll over tables of 300 plain text rows of the same
// height: rows with the category row's texts (name, update age, author,
// popularity, description) in its fonts and places but no pictures, and
// rows of one line. Each frame moves the offset by N points (12 by default)
// and paints the window synchronously; the frame time is that work.
// Reports the median and the 99th percentile of each and the ratios. The comics and
// covers come from the stand-in site; a small local list server pages
// through them ten times over, since the site holds 40.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_cataloguescroll

#include "catalogue/VEXOSortView.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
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

// The reference rows: the category row's texts in the same fonts and places,
// as plain labels with no picture (`fullText`), or one line of text a row.
class PlainRows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    PlainRows(const QList<QJsonObject>& comics, bool fullText)
        : m_comics(comics)
        , m_fullText(fullText)
    {
    }
    int numberOfRowsInSection(platform::TableView*, int) override { return int(m_comics.size()); }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* table, const platform::IndexPath& ip) override
    {
        const QJsonObject& c = m_comics.at(ip.row);
        platform::TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new platform::TableViewCell(QStringLiteral("row"));
            if (m_fullText) {
                const struct {
                    QRect frame;
                    int size;
                } parts[] = { { { 168, 3, 177, 30 }, 19 }, { { 369, 3, 86, 30 }, 11 }, { { 168, 39, 40, 20 }, 14 },
                    { { 208, 39, 124, 20 }, 14 }, { { 331, 39, 40, 20 }, 14 }, { { 371, 39, 124, 20 }, 14 },
                    { { 168, 64, 287, 51 }, 13 } };
                for (const auto& part : parts) {
                    auto* label = new platform::Label(cell->contentView());
                    label->setFont(platform::Fonts::helveticaBold(part.size));
                    label->setGeometry(part.frame);
                }
                cell->findChildren<platform::Label*>().last()->setNumberOfLines(3);
            }
        }
        if (!m_fullText) {
            cell->textLabel()->setText(c.value("name").toString());
            return cell;
        }
        const QList<platform::Label*> labels = cell->findChildren<platform::Label*>();
        const QStringList texts { c.value("name").toString(), QStringLiteral("今天更新"), QStringLiteral("作者:"),
            c.value("author_name").toString(), QStringLiteral("人气:"),
            QString::number(c.value("click_total").toInt()),
            QStringLiteral("简介: %1").arg(c.value("description").toString()) };
        for (int i = 0; i < labels.size() && i < texts.size(); ++i)
            labels.at(i)->setText(texts.at(i));
        return cell;
    }
    qreal heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&) override { return 156; }

private:
    QList<QJsonObject> m_comics;
    bool m_fullText;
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
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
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

    // The same scroll over text rows of the same size.
    auto textScroll = [&](bool fullText) {
        QWidget plainWindow;
        plainWindow.resize(511, 694);
        PlainRows plain(comics, fullText);
        auto* table = new platform::TableView(&plainWindow);
        table->setGeometry(list->tableView()->geometry());
        table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        table->setDataSource(&plain);
        table->setDelegate(&plain);
        plainWindow.show();
        QTest::qWaitForWindowExposed(&plainWindow);
        table->reloadData();
        return statsOf(scroll(&plainWindow, table, step));
    };
    const Stats text = textScroll(true);
    const Stats line = textScroll(false);

    std::printf("category list, %lld comics in %d pages, %d points a frame\n", qlonglong(list->list().size()),
        kComics / kPage, step);
    std::printf("  rows with covers:        median %.3f ms, 99th percentile %.3f ms\n", rows.median, rows.p99);
    std::printf("  the same texts, no pictures: median %.3f ms, 99th percentile %.3f ms\n", text.median, text.p99);
    std::printf("  one line of text a row:  median %.3f ms, 99th percentile %.3f ms\n", line.median, line.p99);
    std::printf("  ratio to the text rows: median %.2f, 99th percentile %.2f\n",
        text.median > 0 ? rows.median / text.median : 0.0, text.p99 > 0 ? rows.p99 / text.p99 : 0.0);
    std::printf("  ratio to one line a row: median %.2f, 99th percentile %.2f\n",
        line.median > 0 ? rows.median / line.median : 0.0, line.p99 > 0 ? rows.p99 / line.p99 : 0.0);
    std::printf("  goal: 99th percentile under 16 ms, ratio to the text rows under 2\n");
    return 0;
}
