/*
 * Reports a tap to its delegate with its own tag and paints its title itself, centred on the
 * glyphs' ink.
 */
#include "catalogue/VEXORecommendButton.h"

#include "platform/ViewTag.h"

#include <QPainter>

VEXORecommendButton::VEXORecommendButton(QWidget* parent)
    : VEXOTabLabel(MainButtonOnly | BegunHere, parent)
{
}

void VEXORecommendButton::tapped()
{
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
    // x centres the advance width; y centres the tight ink box, and subtracting its top (negative
    // above the baseline) turns the box's top into a baseline.
    const QPointF origin((width() - fm.horizontalAdvance(text())) / 2.0,
        (height() - ink.height()) / 2.0 - ink.top());
    p.drawText(origin, text());
}
