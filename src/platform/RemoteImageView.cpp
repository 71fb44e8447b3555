/*
 * Shows a placeholder and then a remote picture through the shared loader. Every new request or
 * cancel bumps a generation counter, so callbacks of older requests see a mismatch and do nothing.
 * A memory-cache hit is shown at once, but it is reported on a later event-loop turn.
 */
#include "platform/RemoteImageView.h"

#include "platform/ImageLibrary.h"
#include "platform/RemoteImageLoader.h"

#include <QPointer>
#include <QTimer>

namespace platform {

RemoteImageView::RemoteImageView(QWidget* parent)
    : ImageView(parent)
{
}

RemoteImageView::~RemoteImageView()
{
    cancelImageLoad();
}

void RemoteImageView::cancelImageLoad()
{
    // Bumped even when no ticket is held, so a pending cache-hit report from an earlier
    // setImageUrl is dropped as well.
    ++m_generation;
    if (m_ticket) {
        RemoteImageLoader::shared()->cancel(m_ticket);
        m_ticket = 0;
    }
}

void RemoteImageView::setImageUrl(const QString& url, const QString& placeholderName,
    std::function<void(bool ok)> completion)
{
    // An empty name gives a null pixmap as the placeholder.
    setImageUrl(url, placeholderName.isEmpty() ? QPixmap() : ImageLibrary::pixmap(placeholderName),
        std::move(completion));
}

void RemoteImageView::setImageUrl(const QString& url, const QPixmap& placeholder,
    std::function<void(bool ok)> completion)
{
    cancelImageLoad();
    m_url = url;
    const quint64 generation = m_generation;
    RemoteImageLoader* loader = RemoteImageLoader::shared();
    const QUrl address(url);
    const QImage cached = loader->cachedImage(address);
    if (!cached.isNull()) {
        setImage(QPixmap::fromImage(cached));
        // Reported queued, so callers always hear of completion after setImageUrl returns, as they
        // do for a load.
        QTimer::singleShot(0, this, [this, generation, completion] {
            if (generation != m_generation)
                return;
            emit imageLoaded(true);
            if (completion)
                completion(true);
        });
        return;
    }
    setImage(placeholder);
    m_ticket = loader->load(address, this, [this, generation, completion](const QImage& image) {
        if (generation != m_generation)
            return; // the view has moved on to another picture
        // The loader has already delivered, so the ticket is only cleared here (isLoading turns
        // false), not cancelled.
        m_ticket = 0;
        const bool ok = !image.isNull();
        // On failure the placeholder set earlier stays.
        if (ok)
            setImage(QPixmap::fromImage(image));
        emit imageLoaded(ok);
        if (completion)
            completion(ok);
    });
}

} // namespace platform
