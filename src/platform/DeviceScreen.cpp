/*
 * Keeps the one device's orientation, folding every value to portrait (1) or landscape right (3),
 * and signals each real change with the rotation time.
 */
#include "platform/DeviceScreen.h"

namespace platform {

DeviceScreen& DeviceScreen::mainScreen()
{
    static DeviceScreen* screen = new DeviceScreen; // lives for the whole run
    return *screen;
}

QSize DeviceScreen::sizeFor(int orientation)
{
    return isPortrait(orientation) ? QSize(768, 1024) : QSize(1024, 768);
}

void DeviceScreen::setOrientation(int orientation)
{
    // For example, setOrientation(4) while at 3 folds to 3, so nothing is emitted.
    const int supported = isPortrait(orientation) ? Orientation::Portrait : Orientation::LandscapeRight;
    if (supported == m_orientation)
        return;
    m_orientation = supported;
    emit orientationChanged(m_orientation, kRotationSeconds);
}

void DeviceScreen::turn()
{
    setOrientation(isPortrait(m_orientation) ? Orientation::LandscapeRight : Orientation::Portrait);
}

} // namespace platform
