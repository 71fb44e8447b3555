#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

namespace platform {

// Interface orientations with the tablet toolkit's values.
namespace Orientation {
inline constexpr int Portrait = 1;
inline constexpr int PortraitUpsideDown = 2;
inline constexpr int LandscapeRight = 3; // home button on the right
inline constexpr int LandscapeLeft = 4;
} // namespace Orientation

// Orientations 1 and 2 count as portrait, every other value as landscape.
inline bool isPortrait(int orientation)
{
    return orientation == Orientation::Portrait || orientation == Orientation::PortraitUpsideDown;
}

// The tablet's screen: 768 x 1024 points in portrait, 1024 x 768 in
// landscape, one point per pixel. The status bar (20 points) lies inside
// the screen's top edge.
class DeviceScreen : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusBarHeight = 20;
    // How long the toolkit takes to turn the screen.
    static constexpr double kRotationSeconds = 0.3;

    // The device of this process; it starts in landscape.
    static DeviceScreen& mainScreen();

    static QSize sizeFor(int orientation);

    int orientation() const { return m_orientation; }
    QSize size() const { return sizeFor(m_orientation); }
    QRect bounds() const { return QRect(QPoint(0, 0), size()); }

    // Turns the device to `orientation` (portrait and portrait upside down
    // become 1, everything else 3: the app supports those two only) and
    // tells orientationChanged when that differs from the current one.
    void setOrientation(int orientation);
    // Portrait to landscape and back.
    void turn();

signals:
    void orientationChanged(int orientation, double seconds);

private:
    DeviceScreen() = default;
    int m_orientation = Orientation::LandscapeRight;
};

} // namespace platform
