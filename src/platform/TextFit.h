#pragma once

#include <QRect>
#include <QString>

class QFont;

namespace platform {

class Label;

// A frame for `label` inside `room`: as tall as its text needs when wrapped
// at the room's width in the label's own font (up to its line limit), but
// never taller than the room, and centred in it vertically. A text longer
// than the room then shows the lines that fit, the last cut with "..." by
// the label, instead of spilling over its neighbours.
QRect frameWithin(const Label* label, const QRect& room);

// The room `text` takes in `font` wrapped at `width`, as a label of
// `lines` lines lays it out (0: any number): as wide as its widest shown
// line and as tall as its shown lines, rounded up.
QSize wrappedSize(const QString& text, const QFont& font, qreal width, int lines);

// Shows `head` followed by `tail` on one line of `label`, the tail always
// whole: the head is shortened with "..." until both fit the label's width,
// measured in the label's own font as it draws them.
void setTextKeepingTail(Label* label, const QString& head, const QString& tail);

} // namespace platform
