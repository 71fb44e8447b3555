// bench_devsite [--pages N] [--clients C] [--full N]
// Serves page images from the stand-in site (on this thread's event loop, as
// in the app's tests) to C client threads, each with its own network access
// manager fetching one page after another. Reports pages per second for small
// pages drawn on first request (cold) and served from the cache (warm), for
// full-size pages drawn on first request, and the process's peak memory.

#include "devsite/DevSite.h"

#include <QAtomicInt>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// One client: fetches its URLs one after another on its own thread.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(QList<QUrl> urls) : m_urls(std::move(urls)) {}

    // Written only on the client's thread; fetchEach reads them after every client has emitted
    // done.
    qint64 bytes = 0;
    int failures = 0;

public slots:
    // Runs on the client's own thread (started by QThread::started), so the manager is made there
    // and, as a child of this, lives on the same thread as the replies it hands out.
    void run()
    {
        m_manager = new QNetworkAccessManager(this);
        next();
    }

signals:
    void done();

private:
    // Keeps exactly one request in flight: each finished reply starts the next, and done is
    // emitted once the index passes the end, at once for an empty list.
    void next()
    {
        if (m_index >= m_urls.size()) {
            emit done();
            return;
        }
        QNetworkReply* reply = m_manager->get(QNetworkRequest(m_urls.at(m_index++)));
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            const QByteArray body = reply->readAll();
            // A reply with no error but an empty body still counts as a failure; its bytes (zero)
            // are added anyway.
            if (reply->error() != QNetworkReply::NoError || body.isEmpty())
                ++failures;
            bytes += body.size();
            // deleteLater, not delete, because this runs inside the reply's own finished signal.
            reply->deleteLater();
            next();
        });
    }

    QList<QUrl> m_urls;
    int m_index = 0;
    QNetworkAccessManager* m_manager = nullptr;
};

// Totals for one round, summed over all clients by fetchEach.
struct Round {
    double seconds = 0;
    qint64 bytes = 0;
    int failures = 0;
};

// Each client fetches its own list of URLs in order.
Round fetchEach(const QList<QList<QUrl>>& perClient)
{
    const int clients = int(perClient.size());
    QList<QThread*> threads;
    QList<Client*> workers;
    // Counts clients still fetching; fetchAndAddOrdered returns the old value, so with 3 clients
    // the counts go 3→2, 2→1, 1→0 and only the client that saw 1 quits the loop.
    QAtomicInt remaining(clients);
    QEventLoop loop;
    for (int c = 0; c < clients; ++c) {
        const QList<QUrl>& mine = perClient.at(c);
        auto* thread = new QThread;
        auto* worker = new Client(mine);
        worker->moveToThread(thread);
        QObject::connect(thread, &QThread::started, worker, &Client::run);
        // Queued, so the countdown and loop.quit run on the main thread that owns the loop, not on
        // the client's thread.
        QObject::connect(worker, &Client::done, &loop, [&] {
            if (remaining.fetchAndAddOrdered(-1) == 1)
                loop.quit();
        }, Qt::QueuedConnection);
        threads.append(thread);
        workers.append(worker);
    }
    // Started before the threads, so thread start-up and the managers' creation fall inside the
    // measured time.
    QElapsedTimer timer;
    timer.start();
    for (QThread* t : threads)
        t->start();
    loop.exec();
    Round round;
    round.seconds = timer.nsecsElapsed() / 1e9;
    for (int c = 0; c < clients; ++c) {
        round.bytes += workers[c]->bytes;
        round.failures += workers[c]->failures;
        // The deletion is queued to each worker's own thread before that thread is told to quit
        // and joined, so the worker and its manager go away on the thread that owns them.
        QMetaObject::invokeMethod(workers[c], &QObject::deleteLater);
        threads[c]->quit();
        threads[c]->wait();
        delete threads[c];
    }
    return round;
}

// The URLs dealt out to the clients in turn.
Round fetchAll(const QList<QUrl>& urls, int clients)
{
    // Round-robin: 10 URLs over 3 clients give client 0 URLs 0, 3, 6, 9 and clients 1 and 2 three
    // each.
    QList<QList<QUrl>> perClient(clients);
    for (int i = 0; i < urls.size(); ++i)
        perClient[i % clients].append(urls.at(i));
    return fetchEach(perClient);
}

// Walks comics, chapters and pages in the site's order and stops at count; returns fewer when the
// site holds fewer pages.
QList<QUrl> pageUrls(const devsite::DevSite& site, int count)
{
    QList<QUrl> urls;
    for (const QString& comicId : site.comicIds()) {
        const auto comic = site.comic(comicId);
        for (const devsite::ChapterRef& ref : comic->chapters) {
            const auto chapter = site.chapter(ref.chapterId);
            for (const devsite::PageRef& page : chapter->pages) {
                urls.append(QUrl(page.url));
                if (urls.size() == count)
                    return urls;
            }
        }
    }
    return urls;
}

// VmHWM is the process's peak resident size in kB; -1 when the status file or the field is absent.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void report(const char* what, int pages, const Round& r)
{
    std::printf("%-34s %5d pages in %6.3f s = %7.0f pages/s, %6.1f MB served, %d failed\n", what, pages, r.seconds,
                pages / r.seconds, r.bytes / 1e6, r.failures);
}

} // namespace

int main(int argc, char* argv[])
{
    // Defaults to the offscreen platform, but a platform the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("Small pages to serve."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption clientsOption(QStringLiteral("clients"), QStringLiteral("Parallel clients."), QStringLiteral("C"), QStringLiteral("8"));
    const QCommandLineOption fullOption(QStringLiteral("full"), QStringLiteral("Full-size pages to serve."), QStringLiteral("N"), QStringLiteral("200"));
    parser.addOptions({pagesOption, clientsOption, fullOption});
    parser.process(app);
    const int pages = parser.value(pagesOption).toInt();
    // At least one client, so the modulo in fetchAll and the countdown in fetchEach always have a
    // worker.
    const int clients = qMax(1, parser.value(clientsOption).toInt());
    const int full = parser.value(fullOption).toInt();

    QTemporaryDir dir;
    devsite::DevSite site;
    if (!site.start(0, dir.path())) {
        std::fprintf(stderr, "cannot start the site: %s\n", qPrintable(site.errorString()));
        return 1;
    }
    std::printf("stand-in site on %s, %d clients, %d threads\n", qPrintable(site.baseUrl().toString()), clients,
                QThread::idealThreadCount());

    site.setPageImageSize(QSize(180, 260));
    const QList<QUrl> small = pageUrls(site, pages);
    // The first round draws each page; the second fetches the same URLs and is served from the
    // site's cache.
    const Round cold = fetchAll(small, clients);
    report("small pages (180x260), first draw", int(small.size()), cold);
    const Round warm = fetchAll(small, clients);
    report("small pages (180x260), cached", int(small.size()), warm);

    // Drawing alone, on the site's pool, as warmChapterImages() does it.
    site.setPageImageSize(QSize(178, 258));
    {
        QElapsedTimer timer;
        timer.start();
        int drawn = 0;
        for (const QString& comicId : site.comicIds()) {
            const auto comic = site.comic(comicId);
            for (const devsite::ChapterRef& ref : comic->chapters) {
                // The check comes before each chapter, so with 1000 pages and 30-page chapters
                // drawing stops at 1020.
                if (drawn < pages)
                    drawn += site.warmChapterImages(ref.chapterId); // whole chapters: may pass `pages` a little
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%-34s %5d pages in %6.3f s = %7.0f pages/s\n", "small pages drawn ahead (warm-up)", drawn, seconds,
                    drawn / seconds);
    }

    // An empty size, with which the next round's report labels the pages full size.
    site.setPageImageSize(QSize());
    const QList<QUrl> large = pageUrls(site, full);
    const Round big = fetchAll(large, clients);
    report("full pages (~900x1300), first draw", int(large.size()), big);

    std::printf("peak memory (site and clients in one process): %.1f MB\n", peakMemoryKb() / 1024.0);
    // Exit code 1 when any of the three fetch rounds had a failure; the warm-up and the memory
    // figure do not affect it.
    return cold.failures + warm.failures + big.failures == 0 ? 0 : 1;
}

#include "bench_devsite.moc"
