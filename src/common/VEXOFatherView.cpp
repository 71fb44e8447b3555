/*
 * Draws the common base of the main screens. paintEvent fills a rounded white panel and strokes a
 * grey border. Two children sit over it: a line image and a head bar that tiles its picture.
 * layoutBase places both at construction and again on every resize, so they follow the width.
 */
#include "common/VEXOFatherView.h"

#include "platform/ImageLibrary.h"

#include "platform/ImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// The head bar: the picture "boyupbackground.png" repeated over its width.
class HeadBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The picture repeats from the bar's top-left across the whole rectangle.
        p.drawTiledPixmap(rect(), platform::ImageLibrary::pixmap(QStringLiteral("boyupbackground.png")));
    }
};

} // namespace

VEXOFatherView::VEXOFatherView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAutoFillBackground(false);

    m_lineView = new platform::ImageView(this);
    m_lineView->setImageNamed(QStringLiteral("upcommonline.png"));

    m_headView = new HeadBar(this);
    layoutBase();
}

VEXOFatherView::~VEXOFatherView() = default;

void VEXOFatherView::layoutBase()
{
    m_lineView->setGeometry(0, 3, width(), 8);
    // The head bar starts below the 8-point line, which begins at y 3. It stops one point short of
    // the full width.
    m_headView->setGeometry(0, 14, width() - 1, 47);
}

void VEXOFatherView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBase();
}

void VEXOFatherView::paintEvent(QPaintEvent*)
{
    // White panel, corner radius 15, an opaque border 3 wide in (225, 225, 225).
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so insetting by half the width (1.5) keeps the whole 3-point
    // border inside the widget rather than clipping its outer half.
    const qreal half = kBorderWidth / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCornerRadius, kCornerRadius);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(225, 225, 225), kBorderWidth));
    p.drawPath(path);
}
