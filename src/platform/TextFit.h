#pragma once

#include <QRect>
#include <QString>

namespace platform {

class Label;

// A frame for `label` inside `room`: as tall as its text needs when wrapped
// at the room's width in the label's own font (up to its line limit), but
// never taller than the room, and centred in it vertically. A text longer
// than the room then shows the lines that fit, the last cut with "..." by
// the label, instead of spilling over its neighbours.
QRect frameWithin(const Label* label, const QRect& room);

// Shows `head` followed by `tail` on one line of `label`, the tail always
// whole: the head is shortened with "..." until both fit the label's width,
// measured in the label's own font as it draws them.
void setTextKeepingTail(Label* label, const QString& head, const QString& tail);

} // namespace platform
