#include "reader/VEXOPageLoadJob.h"

#include "platform/HttpClient.h"
#include "reader/VEXOPageCache.h"
#include "reader/VEXOPageLoadPool.h"
#include "service/VEXOTucaoFetch.h"
#include "store/VEXOPageImageCheck.h"
#include "model/VEXOPageScrambler.h"
#include "store/VEXOPersistenceManager.h"

#include <QFile>
#include <QUrl>

QString VEXOPageLoadInput::key() const
{
    return downloaded ? QStringLiteral("file:") + localFile : QStringLiteral("page:") + page.pageId();
}

VEXOPageLoadJob::VEXOPageLoadJob(VEXOPageLoadInput input)
    : m_input(std::move(input))
{
}

void VEXOPageLoadJob::cancel()
{
    m_cancelled.store(true);
}

bool VEXOPageLoadJob::resume()
{
    const std::lock_guard lock(m_stopMutex);
    if (m_stopped)
        return false;
    m_cancelled.store(false);
    return true;
}

bool VEXOPageLoadJob::stopHere()
{
    if (!m_cancelled.load())
        return false;
    const std::lock_guard lock(m_stopMutex);
    // resume() may have taken the job up again meanwhile.
    if (!m_cancelled.load())
        return false;
    m_stopped = true;
    return true;
}

void VEXOPageLoadJob::run()
{
    VEXOPageLoadPool& pool = VEXOPageLoadPool::shared();
    const auto self = shared_from_this();
    if (stopHere()) {
        pool.postStopped(self);
        return;
    }
    const std::optional<QImage> image = loadImage();
    if (stopHere()) {
        pool.postStopped(self);
        return;
    }
    if (!image) {
        pool.postFailed(self, m_workerFailure);
        return;
    }
    // The image goes first: a slow comment server must not hold the page.
    pool.postImage(self, *image);

    if (m_input.isDownloaded()) {
        pool.postTucao(self, VEXOPersistenceManager::loadTucaoWithFile(m_input.localTucaoFile));
        return;
    }
    const VEXOTucaoFetch::Result fetched = VEXOTucaoFetch::fetchTucaoList(m_input.commonItems, m_input.page.pageId(),
        m_input.tucaoPageSize, [this](const std::function<void()>& send) {
            if (stopHere())
                return false;
            send();
            return true;
        });
    if (fetched.outcome == VEXOTucaoFetch::Outcome::Stopped || stopHere()) {
        pool.postStopped(self);
        return;
    }
    if (fetched.outcome == VEXOTucaoFetch::Outcome::Failed)
        pool.postTucao(self, std::nullopt);
    else
        pool.postTucao(self, fetched.list);
}

std::optional<QImage> VEXOPageLoadJob::loadImage()
{
    if (m_input.isDownloaded()) {
        QFile file(m_input.localFile);
        if (m_input.localFile.isEmpty() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QImage image = VEXOPageCache::decode(
            VEXOPageScrambler::decryptData(file.readAll(), m_input.encryptHighId, m_input.encryptLowId));
        if (image.isNull())
            return std::nullopt;
        return image;
    }
    if (const std::optional<QImage> cached
        = VEXOPageCache::read(m_input.cacheFile, m_input.encryptHighId, m_input.encryptLowId))
        return cached;
    return fetchImage();
}

std::optional<QImage> VEXOPageLoadJob::fetchImage()
{
    const QUrl url(m_input.page.url());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    if (stopHere())
        return std::nullopt;
    platform::HttpRequest request = platform::HttpRequest::get(url);
    request.maxBodyBytes = VEXOPageCache::kMaxPageBytes;
    // Longer than a JSON answer's: a large page on a slow link may rightly
    // take a minute or more, while one dripping forever still ends.
    request.deadlineMs = 120000;
    platform::HttpClient::BlockingLimits limits;
    // A page dropped from the window keeps its transfer for a few polls, so
    // that turning back at once joins it instead of fetching again.
    limits.isCancelled = [this, polls = 0]() mutable {
        polls = m_cancelled.load() ? polls + 1 : 0;
        return polls >= kCancelGracePolls;
    };
    const platform::HttpResult result = platform::HttpClient::runBlocking(request, limits);
    // A page past the cap is the site's picture at fault, not the network.
    if (result.tooLarge) {
        m_workerFailure = Failure::DamagedPicture;
        return std::nullopt;
    }
    // Only a whole image with a 2xx status is a page: an error body, a cut
    // transfer or a damaged image is neither shown nor cached.
    if (!result.hasReply() || result.status < 200 || result.status > 299)
        return std::nullopt;
    // One decode is the check and the picture.
    const QImage image = VEXOPageImageCheck::decodeWholeImage(result.body);
    if (image.isNull()) {
        m_workerFailure = Failure::DamagedPicture;
        return std::nullopt;
    }
    if (m_cancelled.load())
        return image; // the caller stops; nothing is cached for a dropped page
    VEXOPageCache::write(m_input.cacheFile, result.body, m_input.encryptHighId, m_input.encryptLowId);
    return image;
}
