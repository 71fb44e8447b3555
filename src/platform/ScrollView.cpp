/*
 * Keeps the content widget, the edge views and the scroll indicators placed for the current
 * content offset, and turns offset requests into placement plus notifications. Every offset change
 * goes through applyOffset: placeContent moves the widgets, the subclass hook contentOffsetChanged
 * runs, and then the delegate hears scrollViewDidScroll, unless the hook destroyed the view. The
 * resting range comes from the inset and the content size through minimumContentOffset,
 * maximumContentOffset and clampedOffset. Animated requests go to startTween in the motion code. A
 * resize places everything again before boundsChanged runs.
 */
#include "platform/ScrollView.h"

#include "platform/Animation.h"
#include "platform/ScrollPhysics.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>

namespace platform {

namespace {

// Length of an animated scroll; when scaledMilliseconds turns it into 0, the animated
// setContentOffset jumps straight to the target instead.
constexpr qreal kAnimatedScrollSeconds = 0.3;

// Blends each margin linearly so that an animation of the contentInset property can run; at
// progress 0.5 from (0,0,0,0) to (0,40,0,20) it gives (0,20,0,10).
QVariant interpolateMargins(const QMarginsF& from, const QMarginsF& to, qreal progress)
{
    return QVariant::fromValue(QMarginsF(
        from.left() + (to.left() - from.left()) * progress,
        from.top() + (to.top() - from.top()) * progress,
        from.right() + (to.right() - from.right()) * progress,
        from.bottom() + (to.bottom() - from.bottom()) * progress));
}

// Rounds the far edges rather than the size, so neighbouring frames share pixel edges: x 10.4 with
// width 20.4 gives x 10 and right qRound(30.8) = 31, so the width is 21.
QRect roundedRect(const QRectF& r)
{
    const int x = qRound(r.x());
    const int y = qRound(r.y());
    return QRect(x, y, qRound(r.x() + r.width()) - x, qRound(r.y() + r.height()) - y);
}

} // namespace

// Places compare exactly. QPointF's == is fuzzy: a place a hair short of a
// page passes for the page, so a slide's last step, which lands on the page
// itself, was dropped when the frame before it came that close, and the
// content rested short of its page. An owner that names its page from where
// the content rests then named the page before.
bool ScrollView::samePlace(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// Thin bars that show where the bounds lie in the content while it moves.
class ScrollIndicators : public QWidget {
public:
    explicit ScrollIndicators(ScrollView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // Mouse events pass through to the content underneath; the bars stay hidden until flash
        // shows them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        m_hideTimer.setSingleShot(true);
        // When the countdown ends during a drag or a flick, it starts again for 300 ms, so the
        // bars stay up while anything moves and go only after it stops.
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
        // Each flash restarts the 500 ms countdown, so repeated flashes during a motion keep the
        // bars up.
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
        // A bar is drawn only when the content is longer than the view on that axis, which also
        // keeps the divisor content.height() - h positive below.
        if (m_owner->showsVerticalScrollIndicator() && content.height() > h) {
            // The bar's length is the visible fraction of the track, at least 20: with h 400 and
            // content 1600 it is 100. The offset fraction is clamped to 0..1 so that
            // rubber-banding cannot push the bar out; at offset 600 the fraction is 0.5 and the
            // bar starts at 150.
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
    // A function-local static registers the QMarginsF interpolator once per process, before any
    // inset animation needs it.
    static const bool registered = [] {
        qRegisterAnimationInterpolator<QMarginsF>(interpolateMargins);
        return true;
    }();
    Q_UNUSED(registered);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentView"));
    m_indicators = new ScrollIndicators(this);
    setFocusPolicy(Qt::StrongFocus);

    // The timer only paces the frames; motionTick measures elapsed clock time, so late ticks catch
    // up rather than slow the motion.
    m_motionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_motionTimer, &QTimer::timeout, this, &ScrollView::motionTick);
    m_zoomEndTimer.setSingleShot(true);
    connect(&m_zoomEndTimer, &QTimer::timeout, this, &ScrollView::endZoomGesture);
    attachPointerHandler(this);
}

// Both timers stop before the members are torn down, so no motion tick or zoom end runs during
// destruction.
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
    // The far end is the content plus the right or bottom inset, minus the view's size, and never
    // less than the minimum: content 300 tall in a 500-tall view without insets gives max(0, -200)
    // = 0, so short content rests at the top.
    const QPointF min = minimumContentOffset();
    return QPointF(
        qMax(min.x(), m_contentSize.width() + m_inset.right() - width()),
        qMax(min.y(), m_contentSize.height() + m_inset.bottom() - height()));
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    return clampedOffset(offset, m_contentSize);
}

// The same rule as maximumContentOffset, applied to the given content size instead of the current
// one.
QPointF ScrollView::clampedOffset(const QPointF& offset, const QSizeF& contentSize) const
{
    const QPointF min = minimumContentOffset();
    const qreal maxX = qMax(min.x(), contentSize.width() + m_inset.right() - width());
    const qreal maxY = qMax(min.y(), contentSize.height() + m_inset.bottom() - height());
    return QPointF(qBound(min.x(), offset.x(), maxX), qBound(min.y(), offset.y(), maxY));
}

bool ScrollView::canScrollHorizontally() const
{
    // An axis scrolls only when scrolling is enabled and either it always bounces or the content
    // plus both insets exceeds the view by more than half a point, so rounding noise cannot make
    // content that fits scrollable.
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
    // The content widget is at least as large as the bounds, so presses anywhere in the view land
    // on it even over short content; it sits at the negated offset, rounded to whole pixels.
    const int w = qMax(int(std::ceil(m_contentSize.width())), bounds.width());
    const int h = qMax(int(std::ceil(m_contentSize.height())), bounds.height());
    m_content->setGeometry(qRound(-m_offset.x()), qRound(-m_offset.y()), w, h);
    for (auto it = m_edgeViews.begin(); it != m_edgeViews.end();) {
        // An edge view deleted elsewhere leaves a null QPointer, and its entry is dropped here
        // instead of being placed.
        if (!it->view) {
            it = m_edgeViews.erase(it);
            continue;
        }
        QRectF frame = it->frame;
        // A flexible-width view takes the scroll view's current width; the frame then shifts by
        // the offset so that it scrolls with the content.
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
    // With force set, an unchanged offset is placed and reported again.
    if (samePlace(offset, m_offset) && !force)
        return;
    m_offset = offset;
    placeContent();
    // The hook may delete this view; the guard keeps the delegate call from running on a destroyed
    // object.
    QPointer<ScrollView> self(this);
    contentOffsetChanged();
    if (!self)
        return;
    notifyScroll();
}

void ScrollView::setContentOffset(const QPointF& offset)
{
    // The running slide or flick is dropped so that its next tick cannot overwrite the new offset.
    stopMotion();
    if (m_dragging) {
        // The drag goes on from the new place.
        m_dragStartRaw = rawForOffset(offset);
        // The press point moves to the latest sample, so later move deltas count from the new
        // start rather than from the original press.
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
    // Right and bottom are checked before left and top, so a rect larger than the view ends with
    // its top-left shown: a rect from x 100 to 900 in a 500-wide view at offset 0 first goes to
    // 400, then back to 100.
    if (rect.right() > target.x() + w)
        target.setX(rect.right() - w);
    if (rect.left() < target.x())
        target.setX(rect.left());
    if (rect.bottom() > target.y() + h)
        target.setY(rect.bottom() - h);
    if (rect.top() < target.y())
        target.setY(rect.top());
    // A rect that is already shown returns here without starting or stopping any motion.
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
    // A view that is already present only gets its frame updated; its flexible-width flag stays as
    // first given.
    for (const EdgeView& e : std::as_const(m_edgeViews)) {
        if (e.view == view) {
            setEdgeViewFrame(view, frame);
            return;
        }
    }
    // The parent is the scroll view, not the content widget, so the view is not clipped to the
    // content; the indicators are raised again to stay above it.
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
    // A view that was never added gets an empty rect.
    return {};
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Placement comes first, so the boundsChanged hook sees the content laid out for the new size.
    placeContent();
    boundsChanged();
}

} // namespace platform
