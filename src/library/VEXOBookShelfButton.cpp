#include "library/VEXOBookShelfButton.h"

#include "platform/Fonts.h"
#include "platform/ViewTag.h"

#include <QMouseEvent>

VEXOBookShelfButton::VEXOBookShelfButton(QWidget* parent)
    : platform::Label(parent)
{
    setFont(platform::Fonts::helveticaBold(18));
    setTextColor(Qt::white);
    setAlignment(Qt::AlignCenter);
    setUserInteractionEnabled(true); // a label that acts as a button
}

void VEXOBookShelfButton::mousePressEvent(QMouseEvent* event)
{
    // Only the end of a touch counts; taking the start keeps the release here.
    event->accept();
}

void VEXOBookShelfButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPointF at = event->position();
    if (at.x() < 0 || at.x() > width() || at.y() < 0 || height() == 0)
        return;
    if (m_delegate)
        m_delegate->myLabel(this, platform::tag(this));
}
