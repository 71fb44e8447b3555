/*
 * Forwards a tab label's tap to its delegate, with the label's view tag.
 */
#include "library/VEXODownloadLabelButton.h"

#include "platform/ViewTag.h"

VEXODownloadLabelButton::VEXODownloadLabelButton(QWidget* parent)
    : VEXOTabLabel(MainButtonOnly | NotWhenFlat, parent)
{
}

void VEXODownloadLabelButton::tapped()
{
    // With no delegate set, the tap is dropped.
    if (m_delegate)
        m_delegate->downloadBtnTouch(this, platform::tag(this));
}
