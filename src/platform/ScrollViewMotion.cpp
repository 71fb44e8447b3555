/*
 * Runs the scroll view's motions on one repeating timer: physics simulates flick deceleration and
 * edge springs one millisecond at a time, while a tween eases the offset, and for zooms the scale,
 * from start to target. Both kinds start through beginMotion, which stops the previous motion,
 * tells the delegate a deceleration begins and refuses to start during a drag or after the
 * delegate moved the content. Each tick derives elapsed time from the motion clock and applies the
 * offset through applyOffset. finishMotion stops the timer, then reports zoom end before
 * deceleration end.
 */
#include "platform/ScrollView.h"

#include "platform/Animation.h"
#include "platform/ScrollPhysics.h"

#include <limits>

// The scroll view's motions: a flick's slowing and bounce, and timed slides and zooms.
namespace platform {

namespace {

// Simulation stops at 30 seconds; a motion still running then is snapped to its clamped place and
// settled, which also bounds the work done in one tick.
constexpr qreal kMaxSimulatedMs = 30000;

} // namespace

// --- motion ---------------------------------------------------------------

void ScrollView::startPhysics(const QPointF& velocity, bool decelerating)
{
    if (!beginMotion(MotionKind::Physics, decelerating))
        return;
    m_motion.vx = velocity.x();
    m_motion.vy = velocity.y();
    const QPointF clamped = clampedOffset(m_offset);
    // An axis starts settled only with zero velocity and already inside the range; an overscrolled
    // axis at rest still needs the spring.
    m_motion.xSettled = velocity.x() == 0 && clamped.x() == m_offset.x();
    m_motion.ySettled = velocity.y() == 0 && clamped.y() == m_offset.y();
    runMotion();
}

void ScrollView::startTween(const QPointF& to, qreal scale, qreal seconds, bool decelerating, bool zoom)
{
    if (!beginMotion(MotionKind::Tween, decelerating))
        return;
    m_motion.zoom = zoom;
    m_motion.from = m_offset;
    m_motion.to = to;
    m_motion.fromScale = m_zoomScale;
    m_motion.toScale = scale;
    // Seconds become milliseconds to match the clock that motionTick reads.
    m_motion.duration = seconds * 1000.0;
    if (zoom)
        m_zooming = true;
    runMotion();
}

bool ScrollView::beginMotion(MotionKind kind, bool decelerating)
{
    stopMotion();
    if (decelerating) {
        // The offset, content size and bounds are captured so that a move made by the delegate
        // during its callback can be detected.
        const QPointF offset = m_offset;
        const QSizeF content = m_contentSize;
        const QSize bounds = size();
        if (!tell([this](ScrollViewDelegate* d) { d->scrollViewWillBeginDecelerating(this); }))
            return false;
        if (!samePlace(m_offset, offset) || m_contentSize != content || size() != bounds) {
            // The delegate placed the content itself while it was told (a
            // new chapter at its first page, say): the motion was aimed from
            // the old place and is void. The deceleration ends where the
            // content now rests.
            if (m_motion.kind == MotionKind::None && !m_dragging)
                tell([this](ScrollViewDelegate* d) { d->scrollViewDidEndDecelerating(this); });
            return false;
        }
    }
    // A drag begun from inside the delegate's callback takes precedence, and no motion starts.
    if (m_dragging)
        return false;
    m_motion = Motion();
    m_motion.kind = kind;
    m_motion.decelerating = decelerating;
    return true;
}

void ScrollView::runMotion()
{
    m_motionStartMs = motionClockMs();
    // Physics always ticks every 16 ms, while tweens use the slide frame interval; a time scale of
    // zero or less gives a 0 ms timer, and motionTick then treats elapsed time as infinite, so the
    // motion ends on its first tick.
    const int frameMs = m_motion.kind == MotionKind::Tween ? m_slideFrameMs : 16;
    m_motionTimer.start(animationTimeScale() <= 0 ? 0 : frameMs);
    flashIndicators();
}

void ScrollView::stopMotion()
{
    m_motion = Motion();
    m_motionTimer.stop();
}

void ScrollView::motionTick()
{
    const double scale = animationTimeScale();
    // leadMs counts the immediate first step of an animated setContentOffset as a frame that has
    // already run.
    const double real = motionClockMs() - m_motionStartMs + m_motion.leadMs;
    const double elapsed = scale <= 0 ? std::numeric_limits<double>::infinity() : real / scale;
    QPointer<ScrollView> self(this);

    if (m_motion.kind == MotionKind::Physics) {
        scrollphysics::Axis x { m_offset.x(), m_motion.vx, m_motion.xSettled };
        scrollphysics::Axis y { m_offset.y(), m_motion.vy, m_motion.ySettled };
        const qreal until = qMin<qreal>(elapsed, kMaxSimulatedMs);
        // Simulation catches up with real time in 1 ms steps: with 40 ms elapsed and 24 simulated,
        // 16 steps run, stopping early once both axes settle.
        while (m_motion.simulated < until && !(x.settled && y.settled)) {
            const QPointF min = minimumContentOffset();
            const QPointF max = maximumContentOffset();
            scrollphysics::step(x, min.x(), max.x(), m_deceleration, m_bounces);
            scrollphysics::step(y, min.y(), max.y(), m_deceleration, m_bounces);
            m_motion.simulated += 1;
        }
        if (m_motion.simulated >= kMaxSimulatedMs) {
            const QPointF rest = clampedOffset(QPointF(x.position, y.position));
            x = { rest.x(), 0, true };
            y = { rest.y(), 0, true };
        }
        m_motion.vx = x.velocity;
        m_motion.vy = y.velocity;
        m_motion.xSettled = x.settled;
        m_motion.ySettled = y.settled;
        applyOffset(QPointF(x.position, y.position));
        if (!self)
            return;
        if (m_motion.kind == MotionKind::Physics && m_motion.xSettled && m_motion.ySettled)
            finishMotion();
        return;
    }

    if (m_motion.kind == MotionKind::Tween) {
        // t is capped at 1, so a late tick lands exactly on the target; at 150 of 300 ms t is 0.5,
        // and OutCubic gives p 0.875.
        const qreal t = m_motion.duration <= 0 ? 1.0 : qMin<qreal>(1.0, elapsed / m_motion.duration);
        const qreal p = m_motion.curve.valueForProgress(t);
        // The motion is copied because callbacks reached from applyOffset can replace m_motion;
        // the finish check below re-reads its kind so a replaced motion is not finished.
        const Motion motion = m_motion;
        if (motion.zoom) {
            resizeForZoom(motion.fromScale + (motion.toScale - motion.fromScale) * p);
        }
        applyOffset(motion.from + (motion.to - motion.from) * p);
        if (!self)
            return;
        if (motion.zoom && !tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(this); }))
            return;
        if (t >= 1.0 && m_motion.kind == MotionKind::Tween)
            finishMotion();
        return;
    }
    m_motionTimer.stop();
}

void ScrollView::finishMotion()
{
    // Copied before stopMotion resets it, since its flags decide which delegate calls follow.
    const Motion motion = m_motion;
    stopMotion();
    if (motion.zoom) {
        m_zooming = false;
        QWidget* view = zoomView();
        const qreal scale = m_zoomScale;
        // When the delegate destroys the view during the zoom-end call, deceleration end is not
        // reported.
        if (!tell([this, view, scale](ScrollViewDelegate* d) { d->scrollViewDidEndZooming(this, view, scale); }))
            return;
    }
    if (motion.decelerating)
        tell([this](ScrollViewDelegate* d) { d->scrollViewDidEndDecelerating(this); });
}

} // namespace platform
