#pragma once

#include "reader/VEXOPageLoadJob.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <optional>

class VEXOPageDownloadManager;

// Told of one page loader's results, on the main thread.
class VEXOPageDownloadManagerDelegate {
public:
    virtual ~VEXOPageDownloadManagerDelegate() = default;
    // The page's image, or a null image when the load failed.
    virtual void pageDownloadDidFinished(VEXOPageDownloadManager* loader, bool failed) = 0;
    // The page's comments arrived after its image (none: their request failed).
    virtual void pageTucaoDidFinished(VEXOPageDownloadManager* loader) = 0;
};

// One page of the loader window: the main-thread side of a page job. It keeps
// what the job delivered, so that the window can hand a finished page again
// without loading it again.
class VEXOPageDownloadManager : public QObject {
    Q_OBJECT
public:
    VEXOPageDownloadManager(const VEXOPageLoadInput& input, VEXOPageDownloadManagerDelegate* delegate,
        QObject* parent = nullptr);
    ~VEXOPageDownloadManager() override;

    QString pageId() const { return m_input.page.pageId(); }
    const VEXOPageInfoDTO& pageInfoDTO() const { return m_input.page; }
    const VEXOPageLoadInput& input() const { return m_input; }

    void setDelegate(VEXOPageDownloadManagerDelegate* delegate) { m_delegate = delegate; }

    // Starts (or joins) the page's job.
    void startLoadPage();
    // Gives the job up: no answer comes any more.
    void cancelLoadPage();

    bool isLoading() const { return m_job != nullptr; }
    bool isLoadFinish() const { return m_finished; }
    bool hasImage() const { return !m_image.isNull(); }
    // The last load failed because the site's picture is no page (damaged,
    // refused or too large), not for want of an answer.
    bool isPictureDamaged() const { return m_pictureDamaged; }
    const QImage& image() const { return m_image; }
    // The page's comments: none until they came or when their request failed.
    const std::optional<QList<VEXOTucao>>& tucao() const { return m_tucao; }
    bool tucaoKnown() const { return m_tucaoKnown; }
    // Keeps comment changes made on the page (added, edited, deleted), so a
    // page handed again shows them.
    void setTucao(const QList<VEXOTucao>& tucao);

    // The pool's call: the job has something new.
    void jobDidDeliver();
    const std::shared_ptr<VEXOPageLoadJob>& job() const { return m_job; }

private:
    VEXOPageLoadInput m_input;
    VEXOPageDownloadManagerDelegate* m_delegate = nullptr;
    std::shared_ptr<VEXOPageLoadJob> m_job;
    bool m_finished = false;
    bool m_pictureDamaged = false;
    QImage m_image;
    std::optional<QList<VEXOTucao>> m_tucao;
    bool m_tucaoKnown = false;
};
