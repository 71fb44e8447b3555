#pragma once

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <functional>

class QFont;
class QLabel;
class QWidget;

namespace testsupport {

// Texts inside `scope` (a window, a panel) that a reader would see cut or
// run together, one line each, empty when every text fits:
// - a one-line text wider or taller than its label or button, or a label
//   its parents cut off (outside scrolled content);
// - a label of any number of lines that runs out of the view holding it
//   (a row's name taller than its row spills into the next one);
// - two labels side by side in one view whose drawn lines cross;
// - a picture button without a title whose picture is drawn smaller and
//   out of its shape (the words in it cannot be read).
QStringList textsThatDoNotFit(QWidget* scope);

// Where a label's lines are drawn, in its parent's coordinates: as wide as
// its widest shown line and as tall as its lines, placed by its alignment.
QRectF drawnLines(const QLabel* label);

// The characters of `text` that `font` (with its fallbacks) draws as the
// empty box of a missing glyph, in order; empty when every one has a glyph.
QString charactersDrawnAsBoxes(const QString& text, const QFont& font);

// The emoji of `emoji` that come out without colours of their own: `draw`
// shows each one (a grapheme) alone, in a pen without colour, and hands
// back the picture it made; an emoji drawn from the colour face has
// coloured pixels in it, one drawn as an outline has none. Empty when
// every one is in colour.
QString emojiDrawnWithoutColour(const QString& emoji, const std::function<QImage(const QString&)>& draw);

} // namespace testsupport
