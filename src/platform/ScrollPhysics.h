#pragma once

#include <QtGlobal>

// The motion rules of the scroll view, kept apart so they stay simple and
// testable: rubber-band resistance while dragging past an edge, deceleration
// after a flick and the spring that brings an overscrolled view back.
namespace platform::scrollphysics {

// Deceleration per millisecond of a flick (the toolkit's "normal" and
// "fast" rates).
constexpr qreal kNormalDeceleration = 0.998;
constexpr qreal kFastDeceleration = 0.99;

// How far the content follows a finger that is `overshoot` points past an
// edge, for a view `dimension` points long: close to the finger at first,
// never more than the dimension.
qreal rubberBand(qreal overshoot, qreal dimension);

// One axis of a free motion (positions in points, velocity in points per
// millisecond).
struct Axis {
    qreal position = 0;
    qreal velocity = 0;
    bool settled = true;
};

// Advances the axis by one millisecond inside [minimum, maximum]: inside the
// range it slows down by `deceleration`; outside it a critically damped
// spring pulls it back to the edge (or, without bounce, it stops at the
// edge). Sets `settled` when it has come to rest.
void step(Axis& axis, qreal minimum, qreal maximum, qreal deceleration, bool bounces);

} // namespace platform::scrollphysics
