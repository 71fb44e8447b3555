#include "catalogue/VEXORecommendButton.h"

#include "platform/Fonts.h"
#include "platform/ViewTag.h"

#include <QMouseEvent>
#include <QPainter>

VEXORecommendButton::VEXORecommendButton(QWidget* parent)
    : platform::Label(parent)
{
    setFont(platform::Fonts::helveticaBold(18));
    setTextColor(Qt::white);
    setAlignment(Qt::AlignCenter);
    setUserInteractionEnabled(true); // a label that acts as a button
}

void VEXORecommendButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VEXORecommendButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    event->accept();
    if (!wasPressed || event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (at.x() < 0 || at.x() > width() || at.y() < 0)
        return;
    if (VEXORecommendButtonDelegate* d = delegate())
        d->recommendLabel(this, platform::tag(this));
}

void VEXORecommendButton::paintEvent(QPaintEvent*)
{
    if (text().isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(textColor());
    const QFontMetricsF fm(font());
    const QRectF ink = fm.tightBoundingRect(text());
    const QPointF origin((width() - fm.horizontalAdvance(text())) / 2.0,
        (height() - ink.height()) / 2.0 - ink.top());
    p.drawText(origin, text());
}
