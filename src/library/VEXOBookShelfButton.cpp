/*
 * Hands a finished tap on to the delegate, if one is set, with the label's view tag.
 */
#include "library/VEXOBookShelfButton.h"

#include "platform/ViewTag.h"

VEXOBookShelfButton::VEXOBookShelfButton(QWidget* parent)
    : VEXOTabLabel(NotWhenFlat, parent)
{
}

void VEXOBookShelfButton::tapped()
{
    if (m_delegate)
        m_delegate->myLabel(this, platform::tag(this));
}
