/*
 * A home tile with a name strip one point further in and tagged parts, which forwards a tap on a
 * tile holding a record to its delegate.
 */
#include "catalogue/VEXORecommentCell.h"

#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"

VEXORecommentCell::VEXORecommentCell(const QRect& frame, QWidget* parent)
    : VEXOCoverTile(frame, 1, parent)
{
    platform::setTag(coverButton(), kCoverButtonTag);
    platform::setTag(nameLabel(), kNameTag);
    platform::setTag(markView(), kMarkTag);
}

void VEXORecommentCell::recommentBtnClick()
{
    // A spare tile of the last row opens nothing.
    if (!record())
        return;
    // The stored VEXOSortDTO is converted to the VEXORecommentDTO that the delegate takes.
    const VEXORecommentDTO comic = *record();
    if (VEXORecommentCellDelegate* d = delegate())
        d->touchImageView(comic);
}
