#include "reader/VEXOPictureImageView.h"

#include "common/LoadingView.h"
#include "platform/Animation.h"
#include "platform/ViewTag.h"
#include "reader/TucaoView.h"
#include "store/VEXOPageImageCheck.h"

#include <algorithm>

#include <QGestureEvent>
#include <QPainter>
#include <QPinchGesture>

// The page image, drawn to the widget's size. The bubbles are its children,
// so they zoom with it. It fades in by its own opacity: a graphics effect
// on a page that slides in while it fades (a turn over many pages) failed
// to paint some frames, and the page then showed a few points off its place
// once it lay still.
class VEXOPageImageWidget : public QWidget {
public:
    explicit VEXOPageImageWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    void setImage(const QImage& image)
    {
        // Shares the page view's image: no second copy of the page.
        m_image = image;
        m_scaled = QPixmap();
        update();
    }
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity)
    {
        m_opacity = qBound<qreal>(0, opacity, 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        if (m_image.isNull() || width() <= 0 || height() <= 0 || m_opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        // The page scaled to the view once, then copied at every frame of
        // a slide; a zoom scales it again at its new size.
        const qreal dpr = devicePixelRatioF();
        const QSize target = (QSizeF(size()) * dpr).toSize();
        if (qint64(target.width()) * target.height() > qint64(m_image.width()) * m_image.height()) {
            // Zoomed past the page's own size: a copy would outgrow the
            // page, so the part shown is scaled as it is drawn.
            m_scaled = QPixmap();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), m_image);
            return;
        }
        if (m_scaled.size() != target) {
            m_scaled = QPixmap::fromImage(m_image.size() == target
                    ? m_image
                    : m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(dpr);
        }
        painter.drawPixmap(0, 0, m_scaled);
    }

private:
    QImage m_image;
    QPixmap m_scaled;
    qreal m_opacity = 1;
};

VEXOPictureImageView::VEXOPictureImageView(const QRect& frame, int pageIndex, QWidget* parent)
    : platform::ScrollView(parent)
    , m_pageIndex(pageIndex)
{
    setGeometry(frame);
    setDelegate(this);
    setMinimumZoomScale(kMinimumZoom);
    setMaximumZoomScale(kMaximumZoom);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setAlwaysBounceVertical(false);
    setBounces(true);
    // The reading screen keeps the keys: a touched page must not take them
    // (nor lose them when it goes with its chapter). Up and Down reach the
    // page through the screen.
    setFocusPolicy(Qt::NoFocus);
    // Two fingers zoom the page on a touch screen; one finger still drags
    // (its touches come as mouse presses).
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    m_imageWidget = new VEXOPageImageWidget(contentView());
    auto* loading = new LoadingView(QRect(0, 0, frame.width(), frame.height()),
        QStringLiteral("正在加载第%1页").arg(pageIndex + 1), this);
    platform::setTag(loading, kLoadingTag);

    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &VEXOPictureImageView::showTucao);
    connect(&m_showTucaoTimer, &QTimer::timeout, this, &VEXOPictureImageView::showTucaoOneByOne);
    m_lastPageTimer.setSingleShot(true);
    connect(&m_lastPageTimer, &QTimer::timeout, this, &VEXOPictureImageView::showLastTucaoDelay);
    m_nextPageTimer.setSingleShot(true);
    connect(&m_nextPageTimer, &QTimer::timeout, this, &VEXOPictureImageView::showNextTucaoDelay);
    layoutImage();
}

VEXOPictureImageView::~VEXOPictureImageView()
{
    setDelegate(nullptr);
}

void VEXOPictureImageView::setCurrentImagePageIndex(int currentPageIndex)
{
    m_currentPageIndex = currentPageIndex;
}

bool VEXOPictureImageView::setImage(const QImage& image)
{
    if (!m_image.isNull() || image.isNull())
        return false;
    m_image = image;
    // Comment rectangles are in the page's own pixels, which a large page
    // decoded scaled down keeps as its source size.
    m_tucaoNumPerPage = VEXOTucaoGeometry::bubblesPerPage(VEXOPageImageCheck::sourceSize(image));
    static_cast<VEXOPageImageWidget*>(m_imageWidget)->setImage(image);
    if (QWidget* loading = platform::viewWithTag(this, kLoadingTag))
        loading->deleteLater();
    layoutImage();
    auto* page = static_cast<VEXOPageImageWidget*>(m_imageWidget);
    page->setOpacity(0);
    const QPointer<VEXOPageImageWidget> guard(page);
    platform::animate(page, 0.3, platform::Curve::EaseOut, [guard](platform::Animator& a) {
        a.step([guard](qreal p) {
            if (guard)
                guard->setOpacity(p);
        });
    });
    return true;
}

QRectF VEXOPictureImageView::imageFrame() const
{
    return QRectF(m_imageWidget->geometry()).translated(-contentOffset());
}

VEXOPageGeometry VEXOPictureImageView::pageGeometry(const QWidget* screen) const
{
    VEXOPageGeometry page;
    page.imageSize = m_image.isNull() ? QSize() : VEXOPageImageCheck::sourceSize(m_image);
    page.fittedWidth = width();
    page.zoom = zoomScale();
    page.contentOffset = contentOffset() - QPointF(m_imageWidget->pos());
    page.viewOrigin = screen && (screen == this || screen->isAncestorOf(this)) ? QPointF(mapTo(screen, QPoint(0, 0)))
                                                                                : QPointF();
    return page;
}

void VEXOPictureImageView::layoutImage(std::optional<qreal> offsetY)
{
    const qreal width = this->width();
    qreal height = this->height();
    if (!m_image.isNull() && m_image.width() > 0)
        height = width * m_image.height() / m_image.width();
    // The reader keeps the vertical place on the page.
    const qreal keptY = offsetY.value_or(contentOffset().y());
    setZoomScale(1.0);
    m_imageWidget->setGeometry(0, 0, int(width), int(height));
    setContentSize(QSizeF(width, height));
    centreContent();
    const qreal low = minimumContentOffset().y();
    const qreal high = std::max(low, maximumContentOffset().y());
    setContentOffset(QPointF(minimumContentOffset().x(), std::clamp(keptY, low, high)));
    if (QWidget* loading = platform::viewWithTag(this, kLoadingTag))
        loading->setGeometry(rect());
    placeBubblesOnPage();
}

void VEXOPictureImageView::centreContent()
{
    // A page shorter or narrower than the view sits in its middle.
    const QSizeF content = contentSize();
    const qreal dx = std::max<qreal>(0, (width() - content.width()) / 2);
    const qreal dy = std::max<qreal>(0, (height() - content.height()) / 2);
    setContentInset(QMarginsF(dx, dy, dx, dy));
}

void VEXOPictureImageView::rotateToOrientation(int state)
{
    Q_UNUSED(state);
    layoutImage();
    // The loading panel is centred again for the new size.
    if (QWidget* loading = platform::viewWithTag(this, kLoadingTag))
        loading->raise();
}

void VEXOPictureImageView::killScrollViewZoom()
{
    m_offsetBeforeZoom.reset();
    m_zoomedOffset.reset();
    zoomOutAround(QPointF(width() / 2.0, height() / 2.0));
}

void VEXOPictureImageView::zoomOutAround(const QPointF& viewPoint)
{
    const qreal zoom = zoomScale();
    if (qFuzzyCompare(zoom, 1.0) || !(zoom > 0))
        return;
    // The point of the page under `viewPoint` stays there: a zoom in and out
    // at one place gives the page back where it was.
    const qreal onPage = (contentOffset().y() + viewPoint.y()) / zoom;
    layoutImage(onPage - viewPoint.y());
}

void VEXOPictureImageView::toggleZoomAt(const QPointF& viewPoint)
{
    if (!qFuzzyCompare(zoomScale(), 1.0)) {
        // Zoomed in by a double tap and not moved since: the page goes back
        // where it was. Otherwise the point under the finger stays.
        const bool untouched = m_offsetBeforeZoom && m_zoomedOffset && contentOffset() == *m_zoomedOffset;
        const std::optional<QPointF> before = untouched ? m_offsetBeforeZoom : std::nullopt;
        m_offsetBeforeZoom.reset();
        m_zoomedOffset.reset();
        if (before)
            layoutImage(before->y());
        else
            zoomOutAround(viewPoint);
        return;
    }
    m_offsetBeforeZoom = contentOffset();
    m_zoomedOffset.reset();
    const QPointF inImage = (viewPoint + contentOffset()) / zoomScale();
    const QSizeF size(width() / kMaximumZoom, height() / kMaximumZoom);
    zoomToRect(QRectF(inImage - QPointF(size.width() / 2, size.height() / 2), size), true);
}

bool VEXOPictureImageView::scrollPageBy(qreal dy)
{
    const QPointF offset = contentOffset();
    const qreal target = std::clamp(offset.y() + dy, minimumContentOffset().y(), maximumContentOffset().y());
    if (qFuzzyCompare(target + 1, offset.y() + 1))
        return false;
    setContentOffset(QPointF(offset.x(), target), true);
    return true;
}

void VEXOPictureImageView::pinchTo(qreal scale, const QPointF& centre)
{
    const qreal old = zoomScale();
    const qreal target = std::clamp(scale, kMinimumZoom, kMaximumZoom);
    if (!(old > 0) || qFuzzyCompare(target, old))
        return;
    const QPointF anchor = contentOffset() + centre;
    setZoomScale(target);
    const QPointF offset = anchor * (zoomScale() / old) - centre;
    const QPointF low = minimumContentOffset();
    const QPointF high = maximumContentOffset();
    setContentOffset(QPointF(std::clamp(offset.x(), low.x(), std::max(low.x(), high.x())),
        std::clamp(offset.y(), low.y(), std::max(low.y(), high.y()))));
}

void VEXOPictureImageView::endPinch()
{
    scrollViewDidEndZooming(this, m_imageWidget, zoomScale());
}

bool VEXOPictureImageView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Gesture:
        return gestureEvent(static_cast<QGestureEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // Left to the pinch and to the presses made of the touches.
        event->ignore();
        return false;
    default:
        return platform::ScrollView::event(event);
    }
}

bool VEXOPictureImageView::gestureEvent(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return platform::ScrollView::event(event);
    event->accept(pinch);
    const QPointF centre = mapFromGlobal(pinch->centerPoint().toPoint());
    // Qt may hand the same step of the fingers twice (the recogniser sees
    // the touch twice), and its running total then counts it twice: the
    // zoom follows the step factors instead, each step once.
    const auto step = std::pair(pinch->scaleFactor(), pinch->centerPoint());
    switch (pinch->state()) {
    case Qt::GestureStarted:
        m_pinchStartZoom = zoomScale();
        m_pinchScale = 1;
        m_lastPinchStep.reset();
        break;
    case Qt::GestureUpdated:
        if ((pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) && step != m_lastPinchStep) {
            m_lastPinchStep = step;
            m_pinchScale *= pinch->scaleFactor();
            pinchTo(m_pinchStartZoom * m_pinchScale, centre);
        }
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        endPinch();
        break;
    default:
        break;
    }
    return true;
}

void VEXOPictureImageView::resizeEvent(QResizeEvent* event)
{
    platform::ScrollView::resizeEvent(event);
    layoutImage();
}

QWidget* VEXOPictureImageView::viewForZoomingInScrollView(platform::ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    return m_imageWidget;
}

void VEXOPictureImageView::scrollViewDidZoom(platform::ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    centreContent();
}

void VEXOPictureImageView::scrollViewDidEndZooming(platform::ScrollView* scrollView, QWidget* view, qreal scale)
{
    Q_UNUSED(scrollView);
    Q_UNUSED(view);
    // Back at exactly 1 the page is laid out afresh (a short page centred).
    if (qFuzzyCompare(scale, 1.0)) {
        layoutImage();
        return;
    }
    centreContent();
    // Where a double tap's zoom came to rest (see toggleZoomAt).
    if (m_offsetBeforeZoom && !m_zoomedOffset)
        m_zoomedOffset = contentOffset();
}
