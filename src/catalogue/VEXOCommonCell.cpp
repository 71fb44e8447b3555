#include "catalogue/VEXOCommonCell.h"

#include "platform/ImageButton.h"

VEXOCommonCell::VEXOCommonCell(const QRect& frame, QWidget* parent)
    : VEXOCoverTile(frame, 0, parent)
{
}

void VEXOCommonCell::execute()
{
    // An item that was never given a comic opens nothing.
    if (!record())
        return;
    const VEXOSortDTO comic = *record();
    if (VEXOCommonCellDelegate* d = delegate())
        d->executeDown(coverButton(), comic);
}
