#include "reader/VEXOPictureImageView.h"

#include "common/LoadingView.h"
#include "platform/Animation.h"
#include "platform/ViewTag.h"

#include <QPainter>

// The page image, drawn to the widget's size.
class VEXOPageImageWidget : public QWidget {
public:
    explicit VEXOPageImageWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    void setImage(const QImage& image)
    {
        m_pixmap = QPixmap::fromImage(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Q_UNUSED(event);
        if (m_pixmap.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

VEXOPictureImageView::VEXOPictureImageView(const QRect& frame, QWidget* parent)
    : platform::ScrollView(parent)
{
    setGeometry(frame);
    setDelegate(this);
    setMinimumZoomScale(kMinimumZoom);
    setMaximumZoomScale(kMaximumZoom);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setAlwaysBounceVertical(false);
    setBounces(true);
    m_imageWidget = new VEXOPageImageWidget(contentView());
    auto* loading = new LoadingView(QRect(0, 0, frame.width(), frame.height()), QStringLiteral("正在加载..."), this);
    platform::setTag(loading, kLoadingTag);
    layoutImage();
}

void VEXOPictureImageView::setCurrentImagePageIndex(int pageIndex, int currentPageIndex)
{
    m_pageIndex = pageIndex;
    m_currentPageIndex = currentPageIndex;
}

bool VEXOPictureImageView::setImage(const QImage& image)
{
    if (!m_image.isNull() || image.isNull())
        return false;
    m_image = image;
    m_imageWidget->setImage(image);
    if (QWidget* loading = platform::viewWithTag(this, kLoadingTag))
        loading->deleteLater();
    layoutImage();
    platform::setAlpha(m_imageWidget, 0);
    platform::animate(m_imageWidget, 0.3, platform::Curve::EaseOut,
        [this](platform::Animator& a) { a.alpha(m_imageWidget, 1.0); });
    return true;
}

QRectF VEXOPictureImageView::imageFrame() const
{
    return QRectF(m_imageWidget->geometry()).translated(-contentOffset());
}

void VEXOPictureImageView::layoutImage()
{
    const qreal width = this->width();
    qreal height = this->height();
    if (!m_image.isNull() && m_image.width() > 0)
        height = width * m_image.height() / m_image.width();
    setZoomScale(1.0);
    m_imageWidget->setGeometry(0, 0, int(width), int(height));
    setContentSize(QSizeF(width, height));
    centreContent();
    setContentOffset(QPointF(contentOffset().x(), minimumContentOffset().y()));
    if (QWidget* loading = platform::viewWithTag(this, kLoadingTag))
        loading->setGeometry(rect());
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
}

void VEXOPictureImageView::killScrollViewZoom()
{
    if (!qFuzzyCompare(zoomScale(), 1.0))
        layoutImage();
}

void VEXOPictureImageView::toggleZoomAt(const QPointF& viewPoint)
{
    if (zoomScale() > 1.0) {
        setZoomScale(1.0, true);
        return;
    }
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

void VEXOPictureImageView::setTucaoViewLists(const std::optional<QList<VEXOTucao>>& tucao)
{
    m_tucao = tucao;
}

void VEXOPictureImageView::setTucao()
{
    m_showingTucao = true;
}

void VEXOPictureImageView::hideTucaoView()
{
    m_showingTucao = false;
}

void VEXOPictureImageView::playTucao(bool play)
{
    m_playingTucao = play;
}

void VEXOPictureImageView::showLastPageTucao() { }

void VEXOPictureImageView::showNextPageTucao() { }
