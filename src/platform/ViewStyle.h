#pragma once

#include <QColor>

class QWidget;

namespace platform {

// A view's background colour, as the toolkit's views have one: a
// transparent colour (the default of plain views) paints nothing.
void setBackgroundColor(QWidget* view, const QColor& color);
QColor backgroundColor(const QWidget* view);

// A colour from 0..255 components with a 0..1 alpha, the form the screens
// give their colours in.
inline QColor rgb(int red, int green, int blue, qreal alpha = 1.0)
{
    return QColor(red, green, blue, qBound(0, qRound(alpha * 255), 255));
}

} // namespace platform
