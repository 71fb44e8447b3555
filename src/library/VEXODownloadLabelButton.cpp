#include "library/VEXODownloadLabelButton.h"

#include "platform/Fonts.h"
#include "platform/ViewTag.h"

#include <QMouseEvent>

VEXODownloadLabelButton::VEXODownloadLabelButton(QWidget* parent)
    : platform::Label(parent)
{
    setFont(platform::Fonts::helveticaBold(18));
    setTextColor(Qt::white);
    setAlignment(Qt::AlignCenter);
    setUserInteractionEnabled(true); // a label that acts as a button
}

void VEXODownloadLabelButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void VEXODownloadLabelButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || height() == 0)
        return;
    const QPointF at = event->position();
    if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && m_delegate)
        m_delegate->downloadBtnTouch(this, platform::tag(this));
}
