#include "catalogue/VEXOBannerStrip.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

VEXOBannerStrip::VEXOBannerStrip(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is drawn from the strip: nothing beneath it is drawn
    // first only to be covered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VEXOBannerStrip::setPages(int pages, const QSize& pageSize)
{
    m_pages = qMax(0, pages);
    m_pageSize = pageSize;
    setGeometry(0, 0, m_pages * pageSize.width(), pageSize.height());
    const qreal dpr = devicePixelRatioF();
    QPixmap strip((QSizeF(size()) * dpr).toSize());
    strip.setDevicePixelRatio(dpr);
    strip.fill(Qt::white);
    m_strip = strip;
    update();
}

void VEXOBannerStrip::showPicture(int page, platform::RemoteImageView* picture)
{
    const QPointer<platform::RemoteImageView> view(picture);
    auto take = [this, page, view] {
        // A picture taken away (a reload replaced it) no longer draws its
        // page.
        if (!view || view->isHidden())
            return;
        // The view draws nothing (its paint is the strip's): it must not
        // keep what lies beneath it, the strip, from being drawn.
        view->setAttribute(Qt::WA_OpaquePaintEvent, false);
        compose(page, view->image());
    };
    connect(picture, &platform::RemoteImageView::imageLoaded, this, take);
    take();
}

void VEXOBannerStrip::compose(int page, const QPixmap& picture)
{
    if (page < 0 || page >= m_pages || m_strip.isNull())
        return;
    ++m_composed;
    const QRect target(page * m_pageSize.width(), 0, m_pageSize.width(), m_pageSize.height());
    const qreal dpr = m_strip.devicePixelRatio();
    const QSize pixels = (QSizeF(m_pageSize) * dpr).toSize();
    QPainter p(&m_strip);
    p.fillRect(target, Qt::white);
    // Stretched over its page and smoothly scaled once, as a slide picture
    // shows it.
    if (!picture.isNull()) {
        QPixmap scaled = picture.size() == pixels
            ? picture
            : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        p.drawPixmap(target.topLeft(), scaled);
    }
    p.end();
    update(target);
}

void VEXOBannerStrip::paintEvent(QPaintEvent* event)
{
    if (m_strip.isNull())
        return;
    QPainter p(this);
    const QRect r = event->rect();
    const qreal dpr = m_strip.devicePixelRatio();
    p.drawPixmap(QRectF(r), m_strip, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

void VEXOBannerPicture::paintEvent(QPaintEvent*)
{
}
