#pragma once

#include "reader/VEXOPageDownloadManager.h"

#include <QList>
#include <QObject>

#include <optional>

// Told of the pages of the window as they arrive, on the main thread.
class VEXOPageLoaderWindowDelegate {
public:
    virtual ~VEXOPageLoaderWindowDelegate() = default;
    // A page's image (null when its load failed) and its index; comments
    // follow with pageTucaoDidFinished, or come along when already known.
    virtual void pageLoadDidFinished(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao, int pageIndex)
        = 0;
    virtual void pageTucaoDidFinished(const std::optional<QList<VEXOTucao>>& tucao, int pageIndex) = 0;
};

// The window of at most five page loaders around the page on screen: the
// page, then two ahead and two behind in the direction of reading. Loaders
// that stay are kept, loaders that leave are cancelled, finished pages are
// handed again on every request.
class VEXOPageLoaderWindow : public QObject, public VEXOPageDownloadManagerDelegate {
    Q_OBJECT
public:
    // `pageInput` is the input shared by every page of the chapter (ids,
    // scrambler numbers, common items, downloaded or not); the page, its
    // files and its cache file are filled in per page.
    VEXOPageLoaderWindow(const VEXOPageLoadInput& chapterInput, const QList<VEXOPageInfoDTO>& pages,
        VEXOPageLoaderWindowDelegate* delegate, QObject* parent = nullptr);
    ~VEXOPageLoaderWindow() override;

    static constexpr int kWindowSize = 5;

    // Builds the window around `index` and starts what it lacks; nothing for
    // an index outside the pages.
    void getPageWithIndex(int index);
    // The page indexes the window wants, in its order, for an index and the
    // last one asked for.
    static QList<int> windowIndexes(int index, int lastIndex, int pageCount);

    const QList<VEXOPageInfoDTO>& pageList() const { return m_pages; }
    int pageIndex() const { return m_pageIndex; }
    // The window's loaders in order.
    const QList<VEXOPageDownloadManager*>& loaders() const { return m_window; }
    QStringList windowPageIds() const;
    VEXOPageDownloadManager* loaderForPage(const QString& pageId) const;
    // Whether the page at `pageIndex` failed on a picture that cannot be
    // shown (false when it is not in the window).
    bool isPictureDamaged(int pageIndex) const;
    // Keeps a page's changed comments in its loader (a page handed again
    // then shows them).
    void updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao);
    // Drops every loader: nothing more is heard.
    void clear();

    // VEXOPageDownloadManagerDelegate
    void pageDownloadDidFinished(VEXOPageDownloadManager* loader, bool failed) override;
    void pageTucaoDidFinished(VEXOPageDownloadManager* loader) override;

private:
    VEXOPageLoadInput inputForPage(const VEXOPageInfoDTO& page) const;

    VEXOPageLoadInput m_chapterInput;
    QList<VEXOPageInfoDTO> m_pages;
    VEXOPageLoaderWindowDelegate* m_delegate;
    QList<VEXOPageDownloadManager*> m_window; // owned (children)
    int m_pageIndex = 0;
};
