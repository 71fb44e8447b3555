// Peak memory of reading one chapter online through the reader's page
// window (five page loaders, the pages fetched over HTTP from the in-process
// stand-in site, decoded, cached and handed back), for chapters whose every
// page is:
//   normal      the site's own drawn pages
//   large-jpeg  an honest 8000x12000 JPEG (decoded scaled by DCT scaling)
//   large-png   an honest 8000x12000 grey PNG (decoded scaled, row by row)
//   bomb-jpeg   a 20000x20000 JPEG bomb (refused on its header)
//   bomb-png    a PNG claiming 20000x20000 with its chunks intact (refused)
// Each kind runs in a child process of its own, so each peak is its own.
// The peak is the resident high-water mark over the read, less what was
// resident before it; the five images the pager keeps are held, as it does.
//
// Run: build/bench/bench_pagememory [pages]   (default 20 pages a chapter)

#include "reader/VEXOPageLoaderWindow.h"
#include "store/VEXOPageImageCheck.h"
#include "support/CraftedImages.h"
#include "support/PeakMemory.h"

#include "devsite/DevSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

const QStringList kKinds { "normal", "large-jpeg", "large-png", "bomb-jpeg", "bomb-png" };

class Reader : public VEXOPageLoaderWindowDelegate {
public:
    void pageLoadDidFinished(const QImage& image, const std::optional<QList<VEXOTucao>>&, int pageIndex) override
    {
        arrived.insert(pageIndex, image.isNull() ? 0 : 1);
        if (!image.isNull())
            shown.insert(pageIndex, image);
        // The pager keeps the five page views around the page on screen.
        while (shown.size() > VEXOPageLoaderWindow::kWindowSize)
            shown.erase(shown.begin());
    }
    void pageTucaoDidFinished(const std::optional<QList<VEXOTucao>>&, int) override { }

    QMap<int, int> arrived; // page index -> 1 shown, 0 failed
    QMap<int, QImage> shown;
};

int runKind(const QString& kind, int pageCount)
{
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    devsite::DevSite site;
    if (!site.start(0, home.filePath(QStringLiteral("site")), 1, false)) {
        std::fprintf(stderr, "the stand-in site did not start\n");
        return 2;
    }
    qputenv("INKFOX_APP_SERVER", site.appBaseUrl().toString().toUtf8());
    // The chapter with the most pages, cut to `pageCount`.
    std::optional<devsite::ChapterRef> chapter;
    for (const QString& comicId : site.comicIdsOfKind(0)) {
        const devsite::ComicRef comic = *site.comic(comicId);
        for (const devsite::ChapterRef& c : comic.chapters) {
            if (!chapter || c.pageCount > chapter->pageCount)
                chapter = site.chapter(c.chapterId);
        }
    }
    if (!chapter)
        return 2;
    QByteArray bytes;
    if (kind == QLatin1String("large-jpeg"))
        bytes = testsupport::crafted::greyJpeg(8000, 12000);
    else if (kind == QLatin1String("large-png"))
        bytes = testsupport::crafted::greyPng(8000, 12000);
    else if (kind == QLatin1String("bomb-jpeg"))
        bytes = testsupport::crafted::greyJpeg(20000, 20000);
    else if (kind == QLatin1String("bomb-png"))
        bytes = testsupport::crafted::greyPng(20000, 20000, 16);
    QList<VEXOPageInfoDTO> pages;
    for (int i = 0; i < pageCount; ++i) {
        const devsite::PageRef& ref = chapter->pages.at(i % chapter->pages.size());
        VEXOPageInfoDTO page;
        // Pages past the chapter's own repeat its images under ids of
        // their own, so each is fetched and cached once.
        page.setPageId(i < chapter->pages.size() ? ref.pageId : ref.pageId + QString::number(i));
        page.setUrl(ref.url);
        page.setIndex(i);
        pages << page;
        if (!bytes.isEmpty())
            site.setPageImageBytes(ref.pageId, bytes);
    }
    VEXOPageLoadInput input;
    input.comicId = chapter->comicId;
    input.chapterId = chapter->chapterId;
    input.encryptHighId = 4821;
    input.encryptLowId = 771;

    Reader reader;
    VEXOPageLoaderWindow window(input, pages, &reader);
    testsupport::PeakMemory::resetPeak();
    const qint64 before = testsupport::PeakMemory::residentBytes();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < pages.size(); ++i) {
        window.getPageWithIndex(i);
        QElapsedTimer wait;
        wait.start();
        while (!reader.arrived.contains(i) && wait.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Loaders that left the window go as they would in the app's
            // event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    const qint64 elapsed = timer.elapsed();
    const qint64 peak = testsupport::PeakMemory::peakBytes() - before;
    int shownCount = 0;
    for (int v : std::as_const(reader.arrived))
        shownCount += v;
    QSize decoded;
    if (!reader.shown.isEmpty())
        decoded = reader.shown.last().size();
    std::printf("%-11s %5d %6d %12.1f %10lld   %s\n", qPrintable(kind), int(pages.size()), shownCount,
        double(peak) / (1024.0 * 1024.0), elapsed,
        decoded.isValid() ? qPrintable(QStringLiteral("%1x%2").arg(decoded.width()).arg(decoded.height())) : "-");
    std::fflush(stdout);
    window.clear();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--kind"))
        return runKind(args.at(2), args.value(3, QStringLiteral("20")).toInt());
    const QString pages = args.value(1, QStringLiteral("20"));
    std::printf("page memory: peak resident growth while reading one chapter online (window of five)\n");
    std::fflush(stdout);
    std::printf("%-11s %5s %6s %12s %10s   %s\n", "chapter", "pages", "shown", "peak MB", "ms", "decoded size");
    std::fflush(stdout);
    for (const QString& kind : kKinds) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--kind"), kind, pages });
        child.waitForFinished(600000);
    }
    return 0;
}
