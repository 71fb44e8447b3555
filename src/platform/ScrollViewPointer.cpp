#include "platform/ScrollView.h"

#include "platform/ScrollPhysics.h"

#include <cmath>

// The scroll view's drags, flicks and page snaps.
namespace platform {

namespace {

constexpr qreal kDragThreshold = 8;       // points a press moves before it drags
constexpr qreal kMinFlickSpeed = 0.05;    // points per millisecond
constexpr qreal kMaxFlickSpeed = 6.0;
constexpr qint64 kVelocityWindowMs = 100; // samples that count for a flick
constexpr qreal kPageSnapSeconds = 0.3;

qreal rubberBandInverse(qreal shown, qreal dimension)
{
    if (shown <= 0 || dimension <= 0)
        return 0;
    shown = qMin(shown, dimension * 0.999);
    return (dimension / 0.55) * (shown / (dimension - shown));
}

} // namespace

// --- pointer --------------------------------------------------------------

QPointF ScrollView::rawForOffset(const QPointF& offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    QPointF raw = offset;
    if (offset.x() < min.x())
        raw.setX(min.x() - rubberBandInverse(min.x() - offset.x(), width()));
    else if (offset.x() > max.x())
        raw.setX(max.x() + rubberBandInverse(offset.x() - max.x(), width()));
    if (offset.y() < min.y())
        raw.setY(min.y() - rubberBandInverse(min.y() - offset.y(), height()));
    else if (offset.y() > max.y())
        raw.setY(max.y() + rubberBandInverse(offset.y() - max.y(), height()));
    return raw;
}

QPointF ScrollView::dragOffsetFor(const QPointF& delta) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    const auto axis = [this](qreal raw, qreal lo, qreal hi, qreal dimension) {
        if (raw < lo)
            return m_bounces ? lo - scrollphysics::rubberBand(lo - raw, dimension) : lo;
        if (raw > hi)
            return m_bounces ? hi + scrollphysics::rubberBand(raw - hi, dimension) : hi;
        return raw;
    };
    QPointF result = m_offset;
    if (!m_lockX)
        result.setX(axis(m_dragStartRaw.x() - delta.x(), min.x(), max.x(), width()));
    if (!m_lockY)
        result.setY(axis(m_dragStartRaw.y() - delta.y(), min.y(), max.y(), height()));
    return result;
}

QPointF ScrollView::releaseVelocity() const
{
    if (m_samples.size() < 2)
        return {};
    // The last sample is the release: the finger rested before letting go
    // when it lifted long after its last move.
    const Sample last = m_samples.last();
    const qint64 rest = elapsedBetween(m_samples.at(m_samples.size() - 2).msecs, last.msecs);
    if (rest < 0 || rest > kVelocityWindowMs)
        return {};
    // The speed over the stroke's last stamped stretch: from where the
    // finger was kVelocityWindowMs before it lifted (straight between the
    // stamped samples either side of that time) to where it lifted. Moves
    // that waited in the queue while the app was held up reach it merged
    // into the last one; the stretch then runs from the sample before it
    // (the press, at worst), so a quick stroke still reads as quick.
    const qint64 from = last.msecs - kVelocityWindowMs;
    Sample first = m_samples.first();
    for (qsizetype i = m_samples.size() - 2; i >= 0; --i) {
        const Sample& s = m_samples.at(i);
        if (elapsedBetween(s.msecs, m_samples.at(i + 1).msecs) < 0)
            return {}; // stamps running backwards: no flick
        if (s.msecs <= from) {
            const Sample& after = m_samples.at(i + 1);
            const qreal span = qreal(after.msecs - s.msecs);
            const qreal t = span > 0 ? qreal(from - s.msecs) / span : 1.0;
            first = { from, s.pos + (after.pos - s.pos) * t };
            break;
        }
        first = s;
    }
    const qreal dt = qMax<qreal>(8, last.msecs - first.msecs);
    QPointF v = -(last.pos - first.pos) / dt; // content moves against the finger
    v.setX(qBound(-kMaxFlickSpeed, v.x(), kMaxFlickSpeed));
    v.setY(qBound(-kMaxFlickSpeed, v.y(), kMaxFlickSpeed));
    if (m_lockX || std::abs(v.x()) < kMinFlickSpeed)
        v.setX(0);
    if (m_lockY || std::abs(v.y()) < kMinFlickSpeed)
        v.setY(0);
    return v;
}

bool ScrollView::pressLanded(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(target);
    Q_UNUSED(contentPoint);
    return false;
}

void ScrollView::tapped(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(target);
    Q_UNUSED(contentPoint);
}

bool ScrollView::beginSwipe(QWidget* target, const QPointF& pressContentPoint, const QPointF& delta)
{
    Q_UNUSED(target);
    Q_UNUSED(pressContentPoint);
    Q_UNUSED(delta);
    return false;
}

PointerHandler::Press ScrollView::pointerPressed(const PointerEvent& event)
{
    if (!isVisible() || !isEnabled())
        return Press::Ignore;
    m_tracking = true;
    m_dragging = false;
    m_swiping = false;
    m_gaveUp = false;
    m_caught = false;
    m_lockX = m_lockY = false;
    m_pressGlobal = event.globalPos;
    m_pressTarget = event.target;
    m_pressContentPoint = contentPointAt(mapFromGlobal(event.globalPos));
    m_samples = { { event.msecs, event.globalPos } };
    m_pressMs = event.msecs;
    m_pressClickCount = event.clickCount;
    bool consume = false;
    if (m_motion.kind != MotionKind::None) {
        // A touch stops the content where it is; the press is not a tap.
        stopMotion();
        m_caught = true;
        consume = true;
    }
    if (pressLanded(event.target, m_pressContentPoint)) {
        // The subclass used the press up: it neither drags nor taps.
        consume = true;
        m_gaveUp = true;
    }
    m_dragStartRaw = rawForOffset(m_offset);
    return consume ? Press::FollowAndConsume : Press::Follow;
}

bool ScrollView::pointerMoved(const PointerEvent& event)
{
    m_samples.append({ event.msecs, event.globalPos });
    while (m_samples.size() > 2) {
        const qint64 age = elapsedBetween(m_samples.first().msecs, event.msecs);
        if (age >= 0 && age <= kVelocityWindowMs * 2)
            break;
        m_samples.removeFirst();
    }
    const QPointF delta = event.globalPos - m_pressGlobal;
    if (m_swiping) {
        swipeMoved(delta);
        return true;
    }
    if (m_dragging) {
        applyOffset(dragOffsetFor(delta));
        flashIndicators();
        return true;
    }
    if (m_gaveUp || qMax(std::abs(delta.x()), std::abs(delta.y())) < kDragThreshold)
        return false;
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
    const bool canH = canScrollHorizontally();
    const bool canV = canScrollVertically();
    if ((horizontal && canH) || (!horizontal && canV)) {
        m_dragging = true;
        if (m_directionalLock && canH && canV) {
            m_lockX = !horizontal;
            m_lockY = horizontal;
        } else {
            m_lockX = !canH;
            m_lockY = !canV;
        }
        if (!tell([this](ScrollViewDelegate* d) { d->scrollViewWillBeginDragging(this); }))
            return true;
        if (m_dragging) {
            applyOffset(dragOffsetFor(delta));
            flashIndicators();
        }
        return true;
    }
    if (beginSwipe(m_pressTarget, m_pressContentPoint, delta)) {
        m_swiping = true;
        return true;
    }
    m_gaveUp = true;
    return false;
}

void ScrollView::pointerReleased(const PointerEvent& event)
{
    m_samples.append({ event.msecs, event.globalPos });
    m_pressClickCount = qMax(m_pressClickCount, event.clickCount);
    const QPointF delta = event.globalPos - m_pressGlobal;
    m_tracking = false;
    if (m_swiping) {
        m_swiping = false;
        swipeEnded(delta);
        return;
    }
    if (m_dragging) {
        const QPointF velocity = releaseVelocity();
        m_dragging = false;
        endDrag(velocity);
        return;
    }
    if (m_caught) {
        m_caught = false;
        settleCaught();
        return;
    }
    // A press that wandered off is not a tap, nor a hold where holds count.
    const qint64 held = elapsedBetween(m_pressMs, event.msecs);
    if (!m_gaveUp && (m_tapMaxPressMs < 0 || (held >= 0 && held <= m_tapMaxPressMs))) {
        m_tapReleaseMs = event.msecs;
        tapped(m_pressTarget, m_pressContentPoint);
    }
}

void ScrollView::pointerCancelled()
{
    m_tracking = false;
    m_swiping = false;
    if (m_dragging) {
        m_dragging = false;
        endDrag(QPointF());
        return;
    }
    // A press that stopped a slide and was then taken by a view inside
    // (the finger went on to scroll a page) must not leave it half way.
    if (m_caught) {
        m_caught = false;
        settleCaught();
    }
}

void ScrollView::settleCaught()
{
    const QPointF target = m_paging ? pageTarget(QPointF()) : clampedOffset(m_offset);
    if (samePlace(target, m_offset))
        return;
    if (m_paging)
        startTween(target, m_zoomScale, kPageSnapSeconds, true, false);
    else
        startPhysics(QPointF(), true);
}

QPointF ScrollView::pageTarget(const QPointF& velocity) const
{
    const qreal pageW = qMax(1, width());
    const qreal pageH = qMax(1, height());
    // The next page boundary in the flick's direction, else the nearest.
    const auto axis = [](qreal offset, qreal v, qreal page, qreal lo, qreal hi) {
        qreal target;
        if (v > kMinFlickSpeed)
            target = std::floor(offset / page) + 1;
        else if (v < -kMinFlickSpeed)
            target = std::ceil(offset / page) - 1;
        else
            target = std::round(offset / page);
        return qBound(lo, target * page, hi);
    };
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    QPointF result = m_offset;
    if (canScrollHorizontally() || m_offset.x() < min.x() || m_offset.x() > max.x())
        result.setX(axis(m_offset.x(), velocity.x(), pageW, min.x(), max.x()));
    if (canScrollVertically() || m_offset.y() < min.y() || m_offset.y() > max.y())
        result.setY(axis(m_offset.y(), velocity.y(), pageH, min.y(), max.y()));
    return result;
}

void ScrollView::endDrag(const QPointF& velocity)
{
    const bool outOfRange = !samePlace(m_offset, clampedOffset(m_offset));
    bool willDecelerate;
    if (m_paging)
        willDecelerate = !samePlace(pageTarget(velocity), m_offset);
    else
        willDecelerate = outOfRange || !velocity.isNull();
    if (!tell([this, willDecelerate](ScrollViewDelegate* d) { d->scrollViewDidEndDragging(this, willDecelerate); }))
        return;
    if (!willDecelerate || m_dragging || m_motion.kind != MotionKind::None)
        return;
    if (m_paging)
        startTween(pageTarget(velocity), m_zoomScale, kPageSnapSeconds, true, false);
    else
        startPhysics(velocity, true);
}

void ScrollView::stepPageBy(int dx, int dy)
{
    if (m_dragging)
        return;
    const qreal pageW = qMax(1, width());
    const qreal pageH = qMax(1, height());
    QPointF base = m_motion.kind == MotionKind::Tween ? m_motion.to : m_offset;
    slideToPage(QPointF(std::round(base.x() / pageW + dx) * pageW, std::round(base.y() / pageH + dy) * pageH));
}

void ScrollView::slideToPage(const QPointF& page)
{
    if (m_dragging)
        return;
    const QPointF target = clampedOffset(page);
    if (samePlace(target, m_offset) && m_motion.kind == MotionKind::None)
        return;
    stopMotion();
    // Reported like a short drag that ends in a page snap, so owners that
    // turn pages on the end of the deceleration see the same calls.
    if (!tell([this](ScrollViewDelegate* d) { d->scrollViewWillBeginDragging(this); }))
        return;
    if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidEndDragging(this, true); }))
        return;
    startTween(target, m_zoomScale, kPageSnapSeconds, true, false);
}

} // namespace platform
