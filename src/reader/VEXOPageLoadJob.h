#pragma once

#include "model/VEXOPageInfoDTO.h"
#include "model/VEXOTucao.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class VEXOPageDownloadManager;

// Everything a page job needs, taken on the main thread when the job is made.
// The worker reads nothing else: no user, no app status, no widget.
struct VEXOPageLoadInput {
    QString comicId;
    QString chapterId;
    VEXOPageInfoDTO page;
    // A downloaded page: its image file and its comment file (empty when an
    // id is unusable: the page then fails).
    bool downloaded = false;
    QString localFile;
    QString localTucaoFile;
    // An online page: its cache file (empty when the page id is unusable).
    QString cacheFile;
    int encryptHighId = 0;
    int encryptLowId = 0;
    VEXOHttpBaseWebService::CommonItems commonItems;
    int tucaoPageSize = 200;

    bool isDownloaded() const { return downloaded; }
    // Jobs with the same key load the same thing; a loader joins a running
    // job of its key instead of starting another.
    QString key() const;
};

// One load of one page on the page pool: the image first (downloaded file,
// cache, or fetch and cache), then the page's comments. Steps check the cancel
// flag between them; a cancelled job ends silently. Results go to the main
// thread through VEXOPageLoadPool and reach the job's subscribers only.
class VEXOPageLoadJob : public std::enable_shared_from_this<VEXOPageLoadJob> {
public:
    explicit VEXOPageLoadJob(VEXOPageLoadInput input);

    // Polls of the transfer (50 ms apart) a cancel must last to stop it.
    static constexpr int kCancelGracePolls = 3;

    const VEXOPageLoadInput& input() const { return m_input; }

    // Worker side -----------------------------------------------------------
    void run();

    // Main thread side ------------------------------------------------------
    // Asks the job to stop at its next check (no subscriber wants it).
    void cancel();
    // Takes the job up again after cancel(); false when it has already
    // stopped, so the caller must start a new one.
    bool resume();
    bool isCancelled() const { return m_cancelled.load(); }

    QList<QPointer<VEXOPageDownloadManager>>& subscribers() { return m_subscribers; }

    // What has reached the main thread so far.
    enum class Stage { Running, ImageShown, Failed, Done };
    Stage stage() const { return m_stage; }
    // Why a failed job failed: no whole answer came (no network, an error
    // status, a cut transfer), or the site answered with something that is
    // no page (a damaged or refused picture, a body past the page cap).
    enum class Failure { NoAnswer, DamagedPicture };
    Failure failure() const { return m_failure; }
    const QImage& image() const { return m_image; }
    const std::optional<QList<VEXOTucao>>& tucao() const { return m_tucao; }
    bool tucaoKnown() const { return m_tucaoKnown; }

private:
    friend class VEXOPageLoadPool;

    // The worker's check: true when it must stop now (then it has stopped).
    bool stopHere();
    std::optional<QImage> loadImage();
    std::optional<QImage> fetchImage();

    // Worker only: why loadImage() gave nothing.
    Failure m_workerFailure = Failure::NoAnswer;
    const VEXOPageLoadInput m_input;
    std::atomic<bool> m_cancelled { false };
    std::mutex m_stopMutex;
    bool m_stopped = false;

    // Main thread only.
    QList<QPointer<VEXOPageDownloadManager>> m_subscribers;
    Stage m_stage = Stage::Running;
    Failure m_failure = Failure::NoAnswer;
    QImage m_image;
    std::optional<QList<VEXOTucao>> m_tucao;
    bool m_tucaoKnown = false;
};
