/*
 * Implements tap detection for tab labels: a press records whether it may start a tap, and the
 * release clears that mark and applies the label's rules before calling tapped().
 */
#include "common/VEXOTabLabel.h"

#include "platform/Fonts.h"

#include <QMouseEvent>

VEXOTabLabel::VEXOTabLabel(TapRules rules, QWidget* parent)
    : platform::Label(parent)
    , m_rules(rules)
{
    setFont(platform::Fonts::helveticaBold(18));
    setTextColor(Qt::white);
    setAlignment(Qt::AlignCenter);
    setUserInteractionEnabled(true); // a label that acts as a button
}

void VEXOTabLabel::mousePressEvent(QMouseEvent* event)
{
    // Taking the start of every touch keeps its end on this label.
    m_pressed = !m_rules.testFlag(MainButtonOnly) || event->button() == Qt::LeftButton;
    event->accept();
}

void VEXOTabLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool begunHere = m_pressed;
    m_pressed = false;
    event->accept();
    if (countsAsTap(event, begunHere))
        tapped();
}

bool VEXOTabLabel::countsAsTap(const QMouseEvent* event, bool begunHere) const
{
    if (m_rules.testFlag(BegunHere) && !begunHere)
        return false;
    if (m_rules.testFlag(MainButtonOnly) && event->button() != Qt::LeftButton)
        return false;
    if (m_rules.testFlag(NotWhenFlat) && height() == 0)
        return false;
    const QPointF at = event->position();
    // There is no lower bound on y: a release below the label's bottom still counts while x stays
    // within its width.
    return at.x() >= 0 && at.x() <= width() && at.y() >= 0;
}
