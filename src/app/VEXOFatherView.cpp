/*
 * Draws a rounded white panel with a grey border and places two children along its top: a
 * stretched line picture and a head bar that tiles its picture across its width. The constructor
 * lays the children out once, and every resize lays them out again through layoutBase, so both
 * follow the panel's width.
 */
#include "app/VEXOFatherView.h"

#include "app/VEXOAppImages.h"

#include <QLabel>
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
        const QPixmap tile = vexoImageNamed(QStringLiteral("boyupbackground.png"));
        // A missing picture falls back to a light grey fill, so the bar is painted in either case.
        if (tile.isNull())
            p.fillRect(rect(), QColor(246, 246, 246));
        else
            p.drawTiledPixmap(rect(), tile);
    }
};

} // namespace

VEXOFatherView::VEXOFatherView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // Without auto-fill the palette does not paint the corners outside the rounded path, so the
    // parent shows through them.
    setAutoFillBackground(false);

    m_lineView = new QLabel(this);
    m_lineView->setPixmap(vexoImageNamed(QStringLiteral("upcommonline.png")));
    m_lineView->setScaledContents(true);

    m_headView = new HeadBar(this);
    layoutBase();
}

VEXOFatherView::~VEXOFatherView() = default;

void VEXOFatherView::layoutBase()
{
    // The line is 8 high at y 3; the head bar starts at y 14, is 47 high and one point narrower
    // than the panel. For a 530-wide panel that gives 530 and 529.
    m_lineView->setGeometry(0, 3, width(), 8);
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
    // A stroke is centred on its path, so insetting by half the pen width keeps the whole border
    // inside the widget's rectangle instead of clipping its outer half.
    const qreal half = kBorderWidth / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kCornerRadius, kCornerRadius);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(225, 225, 225), kBorderWidth));
    p.drawPath(path);
}
