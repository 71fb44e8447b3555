#include "catalogue/VEXOBannerStrip.h"

#include "platform/ScrollView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

VEXOBannerStrip::VEXOBannerStrip(platform::ScrollView* banner)
    : QWidget(banner)
    , m_banner(banner)
{
    // Every pixel is drawn from the strip: nothing beneath it is drawn
    // first only to be covered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The touches go to the slide pictures under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The content under the strip is never seen: moving it must not have
    // its place drawn again (which the toolkit does from the window down,
    // through every view under the banner). The strip is drawn alone,
    // when it asks.
    banner->contentView()->setUpdatesEnabled(false);
}

void VEXOBannerStrip::setPages(int pages, const QSize& pageSize)
{
    m_pages = qMax(0, pages);
    m_pageSize = pageSize;
    setGeometry(m_banner->rect());
    raise();
    const qreal dpr = devicePixelRatioF();
    QPixmap strip((QSizeF(QSize(m_pages * pageSize.width(), pageSize.height())) * dpr).toSize());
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
        compose(page, view->image());
    };
    connect(picture, &platform::RemoteImageView::imageLoaded, this, take);
    take();
}

void VEXOBannerStrip::showOffset(qreal x)
{
    // The content lies on whole pixels (the scroll view rounds its place).
    const int shown = int(std::lround(x));
    if (shown == m_shownX)
        return;
    m_shownX = shown;
    // A step of a slide (a turn, or the glide after a drag) comes from the
    // scroll view's timer: drawn at once, rather than asked for and drawn
    // on another pass of the event loop, which costs the home at rest a
    // wake-up more at every step. A drag's moves still gather into one
    // drawing.
    if (m_banner->isAnimating() && !m_banner->isDragging())
        repaint();
    else
        update();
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
    update(target.translated(-m_shownX, 0));
}

void VEXOBannerStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // Where the content lies beyond the strip (a drag pulled past its
    // ends) the banner shows white, as its own background.
    const QRect inStrip = r.translated(m_shownX, 0) & QRect(0, 0, m_pages * m_pageSize.width(), m_pageSize.height());
    if (inStrip != r.translated(m_shownX, 0))
        p.fillRect(r, Qt::white);
    if (m_strip.isNull() || inStrip.isEmpty())
        return;
    const qreal dpr = m_strip.devicePixelRatio();
    p.drawPixmap(QRectF(inStrip.translated(-m_shownX, 0)), m_strip,
        QRectF(QPointF(inStrip.topLeft()) * dpr, QSizeF(inStrip.size()) * dpr));
}

void VEXOBannerPicture::paintEvent(QPaintEvent*)
{
}
