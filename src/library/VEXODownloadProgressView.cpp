/*
 * Paints a rounded bar in three layers and repaints whenever a colour or percent changes. Each
 * setter stores its value and calls update(). paintEvent clips to the rounded rect and fills, in
 * order, the whole bar, the used part from the left, and the second part that inkfoxProgressRect
 * places right after it.
 */
#include "library/VEXODownloadProgressView.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 5;

} // namespace

VEXODownloadProgressView::VEXODownloadProgressView(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events pass through to the widgets beneath, so the bar never takes clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VEXODownloadProgressView::setProgressTintColor(const QColor& color)
{
    m_progressTintColor = color;
    update();
}

void VEXODownloadProgressView::setTrackTintColor(const QColor& color)
{
    m_trackTintColor = color;
    update();
}

void VEXODownloadProgressView::setInkfoxProgressColor(const QColor& color)
{
    m_inkfoxProgressColor = color;
    update();
}

void VEXODownloadProgressView::setprogress(float percent)
{
    // Clamping comes before the comparison, so 150 while 100 is already held leaves the value
    // unchanged and causes no repaint.
    const float progress = qBound(0.0f, percent, 100.0f);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void VEXODownloadProgressView::setInkfoxProgress(float percent)
{
    const float progress = qBound(0.0f, percent, 100.0f);
    if (progress == m_inkfoxProgress)
        return;
    m_inkfoxProgress = progress;
    update();
}

QRectF VEXODownloadProgressView::progressRect() const
{
    return QRectF(0, 0, width() * m_progress / 100.0, height());
}

QRectF VEXODownloadProgressView::inkfoxProgressRect() const
{
    const QRectF used = progressRect();
    // This part starts where the used part ends. With width 200, progress 30 and inkfox 10 it
    // spans x 60 to 80. The clip path keeps it inside the bar if the two percents add past 100.
    return QRectF(used.right(), 0, width() * m_inkfoxProgress / 100.0, height());
}

void VEXODownloadProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.setClipPath(clip);
    p.fillRect(rect(), m_progressTintColor);
    p.fillRect(progressRect(), m_trackTintColor);
    p.fillRect(inkfoxProgressRect(), m_inkfoxProgressColor);
}
