/*
 * Computes the root screen's frames from the orientation: fixed point values for each orientation,
 * plus the device screen size for the full-screen and bottom-anchored frames. The slid frames move
 * the dock and the content panel left by the same 58 points, so the gap between them stays the
 * same. The closed and away frames keep the open frame's size and change only its position, so an
 * animation between the two is a pure move.
 */
#include "app/VEXORootLayout.h"

#include "platform/DeviceScreen.h"

namespace VEXORootLayout {

namespace {

QSizeF screen(int orientation)
{
    return platform::DeviceScreen::sizeFor(orientation);
}

} // namespace

QRectF fullScreen(int orientation)
{
    return QRectF(QPointF(0, 0), screen(orientation));
}

QRectF dock(int orientation, bool slid)
{
    const qreal height = platform::isPortrait(orientation) ? 1004 : 748;
    // The dock is 193 wide and the panel starts at x 185, so the two overlap by 8 points whether
    // slid or not.
    return QRectF(slid ? -58 : 0, 20, 193, height);
}

QRectF contentPanel(int orientation, bool slid)
{
    const qreal height = platform::isPortrait(orientation) ? 964 : 717;
    return QRectF(slid ? 127 : 185, 30, 530, height);
}

QRectF contentFrame(int orientation)
{
    const QRectF panel = contentPanel(orientation, false);
    // The margins are equal on both sides (9.5 + 9.5 = 19 across, 11.5 + 11.5 = 23 down): a 530 by
    // 964 panel gives 511 by 941.
    return QRectF(9.5, 11.5, panel.width() - 19, panel.height() - 23);
}

QRectF comicPage(int orientation)
{
    const qreal height = screen(orientation).height();
    return platform::isPortrait(orientation) ? QRectF(293, 0, 475, height) : QRectF(363, 0, 661, height);
}

QRectF panelOpen(int orientation)
{
    return platform::isPortrait(orientation) ? QRectF(114.5, 201, 539, 622) : QRectF(242.5, 73, 539, 622);
}

QRectF panelClosed(int orientation)
{
    QRectF frame = panelOpen(orientation);
    // The panel is 622 high, so a top of -640 puts it wholly above the screen.
    frame.moveTop(-640);
    return frame;
}

QRectF themeStripOpen(int orientation)
{
    const QSizeF s = screen(orientation);
    // The strip is 150 high, with its top 268 above the bottom edge; the away frame puts its top
    // exactly at the bottom edge, just out of sight.
    return QRectF(0, s.height() - 268, s.width(), 150);
}

QRectF themeStripAway(int orientation)
{
    const QSizeF s = screen(orientation);
    return QRectF(0, s.height(), s.width(), 150);
}

QRectF updateStripButton(int index, int orientation)
{
    // Portrait, or any index outside 0 to 2, gives an empty rectangle.
    if (platform::isPortrait(orientation) || index < 0 || index > 2)
        return QRectF();
    // Buttons are 91 wide at steps of 98, leaving 7-point gaps: index 2 starts at x 921.
    return QRectF(725 + 98 * index, 48, 91, 114.4);
}

QRectF badge()
{
    return QRectF(10.3, 6.6, 25, 25);
}

} // namespace VEXORootLayout
