/*
 * Fills its whole rectangle with one colour, takes no focus, and lets mouse events through to the
 * widgets beneath.
 */
#include "platform/BrightnessVeil.h"

#include <QPainter>

namespace platform {

BrightnessVeil::BrightnessVeil(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void BrightnessVeil::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BrightnessVeil::paintEvent(QPaintEvent*)
{
    // A colour with zero alpha skips painting altogether.
    if (m_color.alpha() == 0)
        return;
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace platform
