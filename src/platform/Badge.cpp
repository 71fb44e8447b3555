/*
 * Paints a pill-shaped count mark from its text and three colours; sizeHint() measures it,
 * sizeToFit() applies that size around the current centre, and each setter repaints (setText also
 * asks the layout to re-measure).
 */
#include "platform/Badge.h"

#include "platform/Fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

Badge::Badge(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::helveticaBold(13));
}

void Badge::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void Badge::setBadgeColor(const QColor& color)
{
    m_badge = color;
    update();
}

void Badge::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Badge::setFrameColor(const QColor& color)
{
    m_frame = color;
    update();
}

QSize Badge::sizeHint() const
{
    const int h = fontMetrics().height() + 8;
    const int w = fontMetrics().horizontalAdvance(m_text) + 12;
    // The width never falls below the height, so short text gives a circle: with a 16-pixel font
    // height h is 24, and a 10-pixel digit gives w 22, so the hint is 24 by 24.
    return QSize(qMax(h, w), h);
}

void Badge::sizeToFit()
{
    const QPoint centre = geometry().center();
    QRect r(QPoint(), sizeHint());
    r.moveCenter(centre);
    setGeometry(r);
}

void Badge::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by a pixel so the 2-pixel rim is not clipped at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2.0;
    p.setPen(QPen(m_frame, 2));
    p.setBrush(m_badge);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, m_text);
}

} // namespace platform
