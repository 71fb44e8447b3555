#include "library/SProgressView.h"

#include <QPainter>

SProgressView::SProgressView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SProgressView::setProgressTintColor(const QColor& color)
{
    m_progressTintColor = color;
    update();
}

void SProgressView::setTrackTintColor(const QColor& color)
{
    m_trackTintColor = color;
    update();
}

void SProgressView::setProgress(float percent)
{
    // Told at every step of a download: drawn again only when the part done
    // grows by a point on the screen.
    const int before = filledWidth();
    m_progress = qBound(0.0f, percent, 100.0f);
    if (filledWidth() != before)
        update();
}

int SProgressView::filledWidth() const
{
    return qRound(width() * m_progress / 100.0f);
}

void SProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_progressTintColor);
    p.fillRect(QRect(0, 0, filledWidth(), height()), m_trackTintColor);
}
