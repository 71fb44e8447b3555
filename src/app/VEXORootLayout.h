#pragma once

#include <QRect>
#include <QRectF>

// The frames of the root screen, in points, for the two orientations the
// root supports (the status bar lies inside the screen). Fractional values
// are kept here and rounded once, when applied to a widget.
namespace VEXORootLayout {

// Background picture, mask, mask button, brightness veil, welcome pager.
QRectF fullScreen(int orientation);
QRectF dock(int orientation, bool slid);
QRectF contentPanel(int orientation, bool slid);
// Where a main screen lies inside the content panel.
QRectF contentFrame(int orientation);
QRectF comicPage(int orientation);
// The user panel and the settings panel.
QRectF panelOpen(int orientation);
QRectF panelClosed(int orientation);
QRectF themeStripOpen(int orientation);
QRectF themeStripAway(int orientation);
// Update-strip button 0 to 2; empty in portrait, where the strip is hidden.
QRectF updateStripButton(int index, int orientation);
// The badge inside dock buttons 105 and 106.
QRectF badge();

inline QRect toRect(const QRectF& frame)
{
    return frame.toRect();
}

} // namespace VEXORootLayout
