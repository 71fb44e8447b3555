#include "platform/ScrollPhysics.h"

#include <cmath>

namespace platform::scrollphysics {

namespace {
// Spring frequency per millisecond: an overscroll comes back in about half
// a second.
constexpr qreal kOmega = 0.012;
// Below this speed (points per millisecond) a flick has stopped.
constexpr qreal kRestSpeed = 0.01;
}

qreal rubberBand(qreal overshoot, qreal dimension)
{
    if (overshoot <= 0 || dimension <= 0)
        return 0;
    constexpr qreal c = 0.55;
    return (1.0 - 1.0 / (overshoot * c / dimension + 1.0)) * dimension;
}

void step(Axis& axis, qreal minimum, qreal maximum, qreal deceleration, bool bounces)
{
    if (axis.settled)
        return;
    if (maximum < minimum)
        maximum = minimum;
    qreal edge = 0;
    const bool below = axis.position < minimum;
    const bool above = axis.position > maximum;
    if (!below && !above) {
        axis.velocity *= deceleration;
        axis.position += axis.velocity;
        if (!bounces) {
            if (axis.position < minimum || axis.position > maximum) {
                axis.position = qBound(minimum, axis.position, maximum);
                axis.velocity = 0;
            }
        }
        if (std::abs(axis.velocity) < kRestSpeed
            && axis.position >= minimum && axis.position <= maximum) {
            axis.velocity = 0;
            axis.settled = true;
        }
        return;
    }
    edge = below ? minimum : maximum;
    if (!bounces) {
        axis.position = edge;
        axis.velocity = 0;
        axis.settled = true;
        return;
    }
    const qreal offset = axis.position - edge;
    const qreal acceleration = -kOmega * kOmega * offset - 2.0 * kOmega * axis.velocity;
    axis.velocity += acceleration;
    axis.position += axis.velocity;
    const qreal after = axis.position - edge;
    if ((std::abs(after) < 0.5 && std::abs(axis.velocity) < 0.05) || (after * offset < 0 && std::abs(axis.velocity) < 0.2)) {
        // Close enough (or just crossed back into range slowly): rest on the edge.
        axis.position = edge;
        axis.velocity = 0;
        axis.settled = true;
    }
}

} // namespace platform::scrollphysics
