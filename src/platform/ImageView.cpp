#include "platform/ImageView.h"

#include "platform/ImageLibrary.h"

#include <QPainter>

namespace platform {

ImageView::ImageView(QWidget* parent)
    : ImageView(QPixmap(), parent)
{
}

ImageView::ImageView(const QPixmap& image, QWidget* parent)
    : QWidget(parent)
    , m_image(image)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateOpaque();
}

QPixmap ImageView::image() const
{
    takeNamedPicture();
    return m_image;
}

void ImageView::setImage(const QPixmap& image)
{
    m_name.clear();
    m_pendingName.clear();
    m_image = image;
    m_scaled = QPixmap();
    updateOpaque();
    update();
}

void ImageView::setImageNamed(const QString& name)
{
    if (!name.isEmpty() && ImageLibrary::isBeingDecoded(name)) {
        setImage(QPixmap());
        m_pendingName = name;
    } else {
        setImage(name.isEmpty() ? QPixmap() : ImageLibrary::pixmap(name));
    }
    m_name = name;
}

void ImageView::takeNamedPicture() const
{
    if (m_pendingName.isEmpty())
        return;
    m_image = ImageLibrary::pixmap(m_pendingName);
    m_pendingName.clear();
    // Known only now: whether the picture covers the view.
    const_cast<ImageView*>(this)->updateOpaque();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    updateOpaque();
    update();
}

void ImageView::setRotation(qreal degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    updateOpaque();
    update();
}

void ImageView::updateOpaque()
{
    // A picture without transparency that fills (or overfills) the view,
    // unturned, paints every pixel of it: what lies beneath it is then not
    // drawn first only to be covered, which a banner slide or a scrolled
    // list would otherwise pay for at every frame.
    const bool covers = m_mode == ContentMode::ScaleToFill || m_mode == ContentMode::AspectFill;
    setAttribute(Qt::WA_OpaquePaintEvent, m_pendingName.isEmpty() && !m_image.isNull() && !m_image.hasAlphaChannel() && covers && m_rotation == 0);
}

bool ImageView::isUserInteractionEnabled() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageView::setUserInteractionEnabled(bool on)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

QSize ImageView::sizeHint() const
{
    takeNamedPicture();
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent*)
{
    takeNamedPicture();
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_rotation != 0) {
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_rotation);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    const QSizeF bounds(size());
    const QSizeF pic = m_image.deviceIndependentSize();
    QRectF target(QPointF(0, 0), bounds);
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        QSizeF s = pic.scaled(bounds, m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio
                                                                      : Qt::KeepAspectRatioByExpanding);
        target = QRectF(QPointF((bounds.width() - s.width()) / 2, (bounds.height() - s.height()) / 2), s);
        break;
    }
    case ContentMode::Center:
        target = QRectF(QPointF((bounds.width() - pic.width()) / 2, (bounds.height() - pic.height()) / 2), pic);
        break;
    }
    // Unturned pictures are scaled once and then copied: a banner that
    // slides, or a list that scrolls, repaints them at every frame.
    const qreal dpr = devicePixelRatioF();
    const QRect deviceTarget = QRectF(target.topLeft() * dpr, target.size() * dpr).toAlignedRect();
    if (m_rotation != 0 || deviceTarget.size() == m_image.size() || deviceTarget.isEmpty()
        || qint64(deviceTarget.width()) * deviceTarget.height() > qint64(4096) * 4096) {
        p.drawPixmap(target, m_image, QRectF(QPointF(0, 0), m_image.size()));
        return;
    }
    if (m_scaled.isNull() || m_scaledFrom != m_image.cacheKey() || m_scaled.size() != deviceTarget.size()) {
        // The same picture scaled ahead to this size on a worker (as the
        // start does for the first frame's) is taken as it is.
        const QImage prepared
            = m_name.isEmpty() ? QImage() : ImageLibrary::preparedScaled(m_name, deviceTarget.size());
        m_scaled = prepared.isNull()
            ? m_image.scaled(deviceTarget.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : QPixmap::fromImage(prepared);
        m_scaled.setDevicePixelRatio(dpr);
        m_scaledFrom = m_image.cacheKey();
    }
    p.drawPixmap(QPointF(deviceTarget.topLeft()) / dpr, m_scaled);
}

} // namespace platform
