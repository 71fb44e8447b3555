/*
 * Keeps the loaders of the pages around the one on screen. getPageWithIndex works out the wanted
 * indexes and reuses the loaders of pages already in the window. It makes loaders for new pages
 * and cancels and deletes those that left. It then starts loads that still lack an image and hands
 * every loaded page to the delegate. Loaders answer through the two delegate methods at the end,
 * which pass on only loaders still in the window. A count of live windows lets the last one
 * destroyed ask the pool to give memory back.
 */
#include "reader/VEXOPageLoaderWindow.h"

#include "reader/VEXOPageLoadPool.h"
#include "store/VEXOPersistenceManager.h"

#include <QPointer>

namespace {

// Windows alive (main thread): none left means the reader was left.
int g_windows = 0;

} // namespace

VEXOPageLoaderWindow::VEXOPageLoaderWindow(const VEXOPageLoadInput& chapterInput, const QList<VEXOPageInfoDTO>& pages,
    VEXOPageLoaderWindowDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_chapterInput(chapterInput)
    , m_pages(pages)
    , m_delegate(delegate)
{
    ++g_windows;
}

VEXOPageLoaderWindow::~VEXOPageLoaderWindow()
{
    clear();
    // When no window is left, the reader was left. The pool then ends its idle workers and trims
    // memory once its jobs are gone.
    if (--g_windows == 0)
        VEXOPageLoadPool::shared().releaseMemoryWhenIdle();
}

// Example: index 5, lastIndex 3, pageCount 10 gives [5, 6, 7, 4, 3]. With lastIndex 6 it gives [5,
// 4, 3, 6, 7]. Index 0 with lastIndex 0 gives [0, 1, 2]. The list holds at most five indexes.
QList<int> VEXOPageLoaderWindow::windowIndexes(int index, int lastIndex, int pageCount)
{
    QList<int> wanted;
    if (index < 0 || index >= pageCount)
        return wanted;
    wanted.append(index);
    const auto ahead = [&] {
        for (int i = index + 1; i <= index + 2 && i < pageCount; ++i)
            wanted.append(i);
    };
    const auto behind = [&] {
        for (int i = index - 1; i >= index - 2 && i >= 0; --i)
            wanted.append(i);
    };
    // Equal counts as reading forward. So the first request, with m_pageIndex still 0, loads ahead
    // first.
    if (lastIndex <= index) {
        ahead();
        behind();
    } else {
        behind();
        ahead();
    }
    return wanted;
}

VEXOPageLoadInput VEXOPageLoaderWindow::inputForPage(const VEXOPageInfoDTO& page) const
{
    VEXOPageLoadInput input = m_chapterInput;
    input.page = page;
    if (input.downloaded) {
        input.localFile
            = VEXOPersistenceManager::pageFileWithComicId(input.comicId, input.chapterId, page.pageId());
        input.localTucaoFile
            = VEXOPersistenceManager::tucaoFileWithComicId(input.comicId, input.chapterId, page.pageId());
    } else {
        input.cacheFile = VEXOPersistenceManager::pageCacheFileWithPageId(page.pageId());
    }
    return input;
}

void VEXOPageLoaderWindow::getPageWithIndex(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    // m_pageIndex still holds the previous request here, which sets the direction.
    const QList<int> wanted = windowIndexes(index, m_pageIndex, int(m_pages.size()));
    QList<VEXOPageDownloadManager*> window;
    // Each reused loader is taken out of this copy, so what is left after the loop is the loaders
    // that left the window.
    QList<VEXOPageDownloadManager*> old = m_window;
    for (int i : wanted) {
        const QString pageId = m_pages.at(i).pageId();
        VEXOPageDownloadManager* kept = nullptr;
        for (VEXOPageDownloadManager* loader : std::as_const(old)) {
            if (loader->pageId() == pageId) {
                kept = loader;
                break;
            }
        }
        if (kept)
            old.removeOne(kept);
        else
            kept = new VEXOPageDownloadManager(inputForPage(m_pages.at(i)), this, this);
        window.append(kept);
    }
    for (VEXOPageDownloadManager* dropped : std::as_const(old)) {
        // The delegate is cleared first so that nothing more reaches the window. deleteLater is
        // used because this may run inside that loader's own jobDidDeliver, when the delegate asks
        // for a new window while it is told.
        dropped->setDelegate(nullptr);
        dropped->cancelLoadPage();
        dropped->deleteLater();
    }
    m_window = window;
    m_pageIndex = index;

    for (VEXOPageDownloadManager* loader : std::as_const(m_window)) {
        // A loader that failed has no image and is not loading, so every request starts it again.
        if (!loader->isLoading() && !loader->hasImage())
            loader->startLoadPage();
    }
    // The delegate may ask for another window while it is told: hand the
    // pages from a copy, and only those still in the window.
    const QList<QPointer<VEXOPageDownloadManager>> finished = [&] {
        QList<QPointer<VEXOPageDownloadManager>> list;
        for (VEXOPageDownloadManager* loader : std::as_const(m_window)) {
            // Failed pages are not handed again; only pages with an image are.
            if (loader->hasImage())
                list.append(loader);
        }
        return list;
    }();
    for (const QPointer<VEXOPageDownloadManager>& loader : finished) {
        if (loader && m_window.contains(loader.data()) && m_delegate)
            m_delegate->pageLoadDidFinished(loader->image(), loader->tucao(), loader->pageInfoDTO().index());
    }
}

QStringList VEXOPageLoaderWindow::windowPageIds() const
{
    QStringList ids;
    for (VEXOPageDownloadManager* loader : m_window)
        ids.append(loader->pageId());
    return ids;
}

VEXOPageDownloadManager* VEXOPageLoaderWindow::loaderForPage(const QString& pageId) const
{
    for (VEXOPageDownloadManager* loader : m_window) {
        if (loader->pageId() == pageId)
            return loader;
    }
    return nullptr;
}

bool VEXOPageLoaderWindow::isPictureDamaged(int pageIndex) const
{
    for (VEXOPageDownloadManager* loader : m_window) {
        // This matches the page's own index, not its place in the window.
        if (loader->pageInfoDTO().index() == pageIndex)
            return loader->isPictureDamaged();
    }
    return false;
}

void VEXOPageLoaderWindow::updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao)
{
    if (VEXOPageDownloadManager* loader = loaderForPage(pageId))
        loader->setTucao(tucao);
}

void VEXOPageLoaderWindow::clear()
{
    // m_window is emptied first, so any callback during the deletes finds no loader in it.
    const QList<VEXOPageDownloadManager*> window = std::exchange(m_window, {});
    for (VEXOPageDownloadManager* loader : window) {
        loader->setDelegate(nullptr);
        loader->cancelLoadPage();
        delete loader;
    }
}

void VEXOPageLoaderWindow::pageDownloadDidFinished(VEXOPageDownloadManager* loader, bool failed)
{
    // Answers from loaders no longer in the window are dropped.
    if (!m_window.contains(loader) || !m_delegate)
        return;
    m_delegate->pageLoadDidFinished(failed ? QImage() : loader->image(), loader->tucao(),
        loader->pageInfoDTO().index());
}

void VEXOPageLoaderWindow::pageTucaoDidFinished(VEXOPageDownloadManager* loader)
{
    if (!m_window.contains(loader) || !m_delegate)
        return;
    m_delegate->pageTucaoDidFinished(loader->tucao(), loader->pageInfoDTO().index());
}
