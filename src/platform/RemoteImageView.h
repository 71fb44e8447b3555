#pragma once

#include "platform/ImageView.h"

#include <functional>

namespace platform {

// An image view that shows a placeholder and then the picture at a web
// address (through the shared RemoteImageLoader and its caches). A newer
// address replaces the older one: a reply for an address the view no
// longer shows is dropped, so reused cells never show a stale picture.
// A failed load keeps the placeholder.
class RemoteImageView : public ImageView {
    Q_OBJECT
public:
    explicit RemoteImageView(QWidget* parent = nullptr);
    ~RemoteImageView() override;

    // `completion` (optional) hears whether the picture arrived; it is not
    // called for a load that a newer one replaced.
    void setImageUrl(const QString& url, const QPixmap& placeholder,
        std::function<void(bool ok)> completion = {});
    void setImageUrl(const QString& url, const QString& placeholderName,
        std::function<void(bool ok)> completion = {});
    QString imageUrl() const { return m_url; }
    void cancelImageLoad();
    bool isLoading() const { return m_ticket != 0; }

signals:
    void imageLoaded(bool ok);

private:
    QString m_url;
    quint64 m_ticket = 0;
    quint64 m_generation = 0;
};

} // namespace platform
