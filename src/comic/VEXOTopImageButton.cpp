/*
 * A framed preview tile that ignores mouse events, so clicks reach whatever lies beneath it. A
 * frame image fills the tile, and a remote image sits inset 12 on each side; resizeEvent reapplies
 * that layout at every size change.
 */
#include "comic/VEXOTopImageButton.h"

#include "platform/ImageView.h"
#include "platform/RemoteImageView.h"

VEXOTopImageButton::VEXOTopImageButton(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_backgroundImage = new platform::ImageView(this);
    m_backgroundImage->setImageNamed(QStringLiteral("imagebtnbackground1"));
    m_topImageView = new platform::RemoteImageView(this);
    setGeometry(frame);
}

void VEXOTopImageButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backgroundImage->setGeometry(0, 0, width(), height());
    m_topImageView->setGeometry(12, 12, width() - 24, height() - 24);
}
