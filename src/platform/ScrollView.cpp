#include "platform/ScrollView.h"

#include "platform/Animation.h"
#include "platform/ScrollPhysics.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr qreal kDragThreshold = 8;       // points a press moves before it drags
constexpr qreal kMinFlickSpeed = 0.05;    // points per millisecond
constexpr qreal kMaxFlickSpeed = 6.0;
constexpr qint64 kVelocityWindowMs = 100; // samples that count for a flick
constexpr qreal kPageSnapSeconds = 0.3;
constexpr qreal kAnimatedScrollSeconds = 0.3;
constexpr qreal kMaxSimulatedMs = 30000;

// Places compare exactly. QPointF's == is fuzzy: a place a hair short of a
// page passes for the page, so a slide's last step, which lands on the page
// itself, was dropped when the frame before it came that close, and the
// content rested short of its page. An owner that names its page from where
// the content rests then named the page before.
bool samePlace(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

QVariant interpolateMargins(const QMarginsF& from, const QMarginsF& to, qreal progress)
{
    return QVariant::fromValue(QMarginsF(
        from.left() + (to.left() - from.left()) * progress,
        from.top() + (to.top() - from.top()) * progress,
        from.right() + (to.right() - from.right()) * progress,
        from.bottom() + (to.bottom() - from.bottom()) * progress));
}

qreal rubberBandInverse(qreal shown, qreal dimension)
{
    if (shown <= 0 || dimension <= 0)
        return 0;
    shown = qMin(shown, dimension * 0.999);
    return (dimension / 0.55) * (shown / (dimension - shown));
}

QRect roundedRect(const QRectF& r)
{
    const int x = qRound(r.x());
    const int y = qRound(r.y());
    return QRect(x, y, qRound(r.x() + r.width()) - x, qRound(r.y() + r.height()) - y);
}

} // namespace

// Thin bars that show where the bounds lie in the content while it moves.
class ScrollIndicators : public QWidget {
public:
    explicit ScrollIndicators(ScrollView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        m_hideTimer.setSingleShot(true);
        connect(&m_hideTimer, &QTimer::timeout, this, [this] {
            if (m_owner->isDragging() || m_owner->isDecelerating())
                m_hideTimer.start(300);
            else
                hide();
        });
    }
    void flash()
    {
        show();
        raise();
        update();
        m_hideTimer.start(500);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        const QSizeF content = m_owner->contentSize();
        const QPointF offset = m_owner->contentOffset();
        const qreal w = width();
        const qreal h = height();
        if (m_owner->showsVerticalScrollIndicator() && content.height() > h) {
            const qreal len = qMax<qreal>(20, h * h / content.height());
            const qreal pos = qBound<qreal>(0, offset.y() / (content.height() - h), 1) * (h - len);
            p.drawRoundedRect(QRectF(w - 5, pos + 1, 3, len - 2), 1.5, 1.5);
        }
        if (m_owner->showsHorizontalScrollIndicator() && content.width() > w) {
            const qreal len = qMax<qreal>(20, w * w / content.width());
            const qreal pos = qBound<qreal>(0, offset.x() / (content.width() - w), 1) * (w - len);
            p.drawRoundedRect(QRectF(pos + 1, h - 5, len - 2, 3), 1.5, 1.5);
        }
    }

private:
    ScrollView* m_owner;
    QTimer m_hideTimer;
};

ScrollView::ScrollView(QWidget* parent)
    : QWidget(parent)
    , m_deceleration(scrollphysics::kNormalDeceleration)
{
    static const bool registered = [] {
        qRegisterAnimationInterpolator<QMarginsF>(interpolateMargins);
        return true;
    }();
    Q_UNUSED(registered);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentView"));
    m_indicators = new ScrollIndicators(this);
    setFocusPolicy(Qt::StrongFocus);

    m_motionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_motionTimer, &QTimer::timeout, this, &ScrollView::motionTick);
    m_zoomEndTimer.setSingleShot(true);
    connect(&m_zoomEndTimer, &QTimer::timeout, this, &ScrollView::endZoomGesture);
    attachPointerHandler(this);
}

ScrollView::~ScrollView()
{
    detachPointerHandler();
    m_motionTimer.stop();
    m_zoomEndTimer.stop();
    m_delegate.reset();
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate)
{
    m_delegate.reset(delegate);
}

ScrollViewDelegate* ScrollView::delegate() const
{
    return m_delegate.get();
}

// --- geometry -------------------------------------------------------------

void ScrollView::setContentSize(const QSizeF& size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    placeContent();
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-m_inset.left(), -m_inset.top());
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF min = minimumContentOffset();
    return QPointF(
        qMax(min.x(), m_contentSize.width() + m_inset.right() - width()),
        qMax(min.y(), m_contentSize.height() + m_inset.bottom() - height()));
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    return clampedOffset(offset, m_contentSize);
}

QPointF ScrollView::clampedOffset(const QPointF& offset, const QSizeF& contentSize) const
{
    const QPointF min = minimumContentOffset();
    const qreal maxX = qMax(min.x(), contentSize.width() + m_inset.right() - width());
    const qreal maxY = qMax(min.y(), contentSize.height() + m_inset.bottom() - height());
    return QPointF(qBound(min.x(), offset.x(), maxX), qBound(min.y(), offset.y(), maxY));
}

bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled
        && (m_alwaysBounceH || m_contentSize.width() + m_inset.left() + m_inset.right() > width() + 0.5);
}

bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled
        && (m_alwaysBounceV || m_contentSize.height() + m_inset.top() + m_inset.bottom() > height() + 0.5);
}

void ScrollView::placeContent()
{
    const QSize bounds = size();
    const int w = qMax(int(std::ceil(m_contentSize.width())), bounds.width());
    const int h = qMax(int(std::ceil(m_contentSize.height())), bounds.height());
    m_content->setGeometry(qRound(-m_offset.x()), qRound(-m_offset.y()), w, h);
    for (auto it = m_edgeViews.begin(); it != m_edgeViews.end();) {
        if (!it->view) {
            it = m_edgeViews.erase(it);
            continue;
        }
        QRectF frame = it->frame;
        if (it->flexibleWidth)
            frame.setWidth(bounds.width());
        it->view->setGeometry(roundedRect(frame.translated(-m_offset)));
        ++it;
    }
    m_indicators->setGeometry(rect());
    if (m_indicators->isVisible())
        m_indicators->update();
}

void ScrollView::notifyScroll()
{
    tell([this](ScrollViewDelegate* d) { d->scrollViewDidScroll(this); });
}

void ScrollView::applyOffset(const QPointF& offset, bool force)
{
    if (samePlace(offset, m_offset) && !force)
        return;
    m_offset = offset;
    placeContent();
    QPointer<ScrollView> self(this);
    contentOffsetChanged();
    if (!self)
        return;
    notifyScroll();
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    stopMotion();
    if (m_dragging) {
        // The drag goes on from the new place.
        m_dragStartRaw = rawForOffset(offset);
        if (!m_samples.isEmpty())
            m_pressGlobal = m_samples.last().pos;
    }
    applyOffset(offset);
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    if (!animated || scaledMilliseconds(kAnimatedScrollSeconds) == 0) {
        setContentOffset(offset);
        return;
    }
    startTween(offset, m_zoomScale, kAnimatedScrollSeconds, false, false);
    // The first step is taken at once, as though one frame had passed: the
    // next frame painted already shows the move (a turn by key starts on
    // the frame after the key, not a timer tick later).
    if (m_motion.kind == MotionKind::Tween) {
        m_motion.leadMs = m_slideFrameMs;
        motionTick();
    }
}

void ScrollView::setContentInset(const QMarginsF& inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    // At rest the content stays inside the new range; a drag or a running
    // motion finds its own way back.
    restInRange();
}

void ScrollView::restInRange()
{
    if (!m_dragging && m_motion.kind == MotionKind::None)
        applyOffset(clampedOffset(m_offset));
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated)
{
    QPointF target = m_offset;
    const qreal w = width();
    const qreal h = height();
    if (rect.right() > target.x() + w)
        target.setX(rect.right() - w);
    if (rect.left() < target.x())
        target.setX(rect.left());
    if (rect.bottom() > target.y() + h)
        target.setY(rect.bottom() - h);
    if (rect.top() < target.y())
        target.setY(rect.top());
    target = clampedOffset(target);
    if (samePlace(target, m_offset))
        return;
    setContentOffset(target, animated);
}

void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on)
{
    m_showsH = on;
    m_indicators->update();
}

void ScrollView::setShowsVerticalScrollIndicator(bool on)
{
    m_showsV = on;
    m_indicators->update();
}

void ScrollView::flashIndicators()
{
    if (m_showsH || m_showsV)
        static_cast<ScrollIndicators*>(m_indicators)->flash();
}

void ScrollView::addEdgeView(QWidget* view, const QRectF& frame, bool flexibleWidth)
{
    if (!view)
        return;
    for (const EdgeView& e : std::as_const(m_edgeViews)) {
        if (e.view == view) {
            setEdgeViewFrame(view, frame);
            return;
        }
    }
    view->setParent(this);
    m_edgeViews.append({ view, frame, flexibleWidth });
    view->show();
    view->raise();
    m_indicators->raise();
    placeContent();
}

void ScrollView::setEdgeViewFrame(QWidget* view, const QRectF& frame)
{
    for (EdgeView& e : m_edgeViews) {
        if (e.view == view) {
            e.frame = frame;
            placeContent();
            return;
        }
    }
}

QRectF ScrollView::edgeViewFrame(QWidget* view) const
{
    for (const EdgeView& e : m_edgeViews) {
        if (e.view == view) {
            QRectF frame = e.frame;
            if (e.flexibleWidth)
                frame.setWidth(width());
            return frame;
        }
    }
    return {};
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
    boundsChanged();
}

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

// --- motion ---------------------------------------------------------------

void ScrollView::startPhysics(const QPointF& velocity, bool decelerating)
{
    if (!beginMotion(MotionKind::Physics, decelerating))
        return;
    m_motion.vx = velocity.x();
    m_motion.vy = velocity.y();
    const QPointF clamped = clampedOffset(m_offset);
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
    m_motion.duration = seconds * 1000.0;
    if (zoom)
        m_zooming = true;
    runMotion();
}

bool ScrollView::beginMotion(MotionKind kind, bool decelerating)
{
    stopMotion();
    if (decelerating) {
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
    const double real = motionClockMs() - m_motionStartMs + m_motion.leadMs;
    const double elapsed = scale <= 0 ? std::numeric_limits<double>::infinity() : real / scale;
    QPointer<ScrollView> self(this);

    if (m_motion.kind == MotionKind::Physics) {
        scrollphysics::Axis x { m_offset.x(), m_motion.vx, m_motion.xSettled };
        scrollphysics::Axis y { m_offset.y(), m_motion.vy, m_motion.ySettled };
        const qreal until = qMin<qreal>(elapsed, kMaxSimulatedMs);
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
        const qreal t = m_motion.duration <= 0 ? 1.0 : qMin<qreal>(1.0, elapsed / m_motion.duration);
        const qreal p = m_motion.curve.valueForProgress(t);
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
    const Motion motion = m_motion;
    stopMotion();
    if (motion.zoom) {
        m_zooming = false;
        QWidget* view = zoomView();
        const qreal scale = m_zoomScale;
        if (!tell([this, view, scale](ScrollViewDelegate* d) { d->scrollViewDidEndZooming(this, view, scale); }))
            return;
    }
    if (motion.decelerating)
        tell([this](ScrollViewDelegate* d) { d->scrollViewDidEndDecelerating(this); });
}

} // namespace platform
