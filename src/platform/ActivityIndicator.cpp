/*
 * Draws a twelve-spoke spinner: an 80 ms timer advances m_step and repaints, so one turn takes 960
 * ms. The style picks both the default colour and the size hint. setColor overrides the colour
 * until the next setStyle.
 */
#include "platform/ActivityIndicator.h"

#include <QPainter>

#include <cmath>

namespace platform {

namespace {
QColor colorFor(ActivityIndicator::Style style)
{
    return style == ActivityIndicator::Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
}
}

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(colorFor(style))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only here is the size taken from the style; setStyle does not resize.
    resize(sizeHint());
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    hide();
}

void ActivityIndicator::setStyle(Style style)
{
    m_style = style;
    m_color = colorFor(style);
    update();
}

void ActivityIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    // Visible while animating, or always when hiding is off.
    setVisible(isAnimating() || !on);
}

void ActivityIndicator::startAnimating()
{
    // Starting a running QTimer would restart its interval, delaying the next step.
    if (!m_timer.isActive())
        m_timer.start(80);
    show();
}

void ActivityIndicator::stopAnimating()
{
    m_timer.stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    // For a 20-pixel side: outer 10, inner 4.5, thickness max(1.5, 1.82) = 1.82.
    const qreal thickness = qMax<qreal>(1.5, side / 11.0);
    for (int i = 0; i < 12; ++i) {
        // The spoke at the current step is the brightest; the others fade
        // behind it.
        const int age = (m_step - i + 12) % 12;
        QColor c = m_color;
        // Age 0 is fully opaque, age 6 half, and ages 10 and 11 are held at 0.2; stopped, every
        // spoke shows at 0.5.
        c.setAlphaF(isAnimating() ? qMax(0.2, 1.0 - age / 12.0) : 0.5);
        p.setPen(QPen(c, thickness, Qt::SolidLine, Qt::RoundCap));
        // Thirty degrees per spoke, with spoke 0 pointing straight up.
        const qreal angle = i * M_PI / 6.0;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        // The end is pulled in by half the thickness so the round cap stays inside the widget.
        p.drawLine(centre + dir * inner, centre + dir * (outer - thickness / 2));
    }
}

} // namespace platform
