/*
 * Zooms a content view chosen by the delegate, and turns wheel, key and native pinch input into
 * scrolling, zooming or page steps. zoomView tracks the delegate's view and its unscaled base
 * size, and resizeForZoom scales that view and its child widgets. zoomAround then moves the offset
 * so the content point under an anchor stays put. setZoomScale and zoomToRect either apply a zoom
 * at once or hand a target offset and scale to startTween. Ctrl+wheel and pinch gestures set
 * m_zooming, which stays set until endZoomGesture reports the end of zooming to the delegate.
 */
#include "platform/ScrollView.h"

#include "platform/Animation.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

// The scroll view's zoom, wheel and keys.
namespace platform {

namespace {

constexpr qreal kAnimatedZoomSeconds = 0.3;
constexpr qreal kKeyStep = 40;
constexpr qreal kWheelStep = 48;

// Rounds the edges rather than the size, so neighbouring children keep sharing edges. For example,
// x 0.4 and width 1.2 give x 0 and right edge qRound(1.6) = 2, so the width is 2 where qRound(1.2)
// would give 1.
QRect roundedRect(const QRectF& r)
{
    const int x = qRound(r.x());
    const int y = qRound(r.y());
    return QRect(x, y, qRound(r.x() + r.width()) - x, qRound(r.y() + r.height()) - y);
}

} // namespace

// --- zoom -----------------------------------------------------------------

QWidget* ScrollView::zoomView()
{
    ScrollViewDelegate* d = delegate();
    QWidget* view = d ? d->viewForZoomingInScrollView(this) : nullptr;
    // A new zoom view gets the event filter and a fresh child cache. Its base size is its current
    // size divided by the current scale, so a view first seen at scale 2 and 800 wide has a base
    // width of 400.
    if (view != m_zoomTarget) {
        if (m_zoomTarget)
            m_zoomTarget->removeEventFilter(this);
        m_zoomTarget = view;
        m_zoomChildren.clear();
        if (view) {
            view->installEventFilter(this);
            m_zoomBase = QSizeF(view->size()) / m_zoomScale;
        }
    }
    return view;
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // m_applyingZoom is set while resizeForZoom resizes the view itself, so only an outside resize
    // redefines the base size.
    if (watched == m_zoomTarget && event->type() == QEvent::Resize && !m_applyingZoom)
        m_zoomBase = QSizeF(m_zoomTarget->size()) / m_zoomScale;
    return QWidget::eventFilter(watched, event);
}

void ScrollView::scaleZoomChildren(QWidget* view, qreal oldScale, qreal newScale)
{
    QHash<QWidget*, ChildFrame> next;
    for (QObject* object : view->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        ChildFrame frame;
        const auto it = m_zoomChildren.constFind(child);
        // A child still at the geometry this method last gave it keeps its exact base, so repeated
        // zooms do not pile up rounding error. A child moved by anyone else has its base worked
        // out again from its geometry divided by the old scale.
        if (it != m_zoomChildren.constEnd() && it->applied == child->geometry()) {
            frame.base = it->base;
        } else {
            const QRectF g(child->geometry());
            frame.base = QRectF(g.x() / oldScale, g.y() / oldScale, g.width() / oldScale, g.height() / oldScale);
        }
        frame.applied = roundedRect(QRectF(frame.base.x() * newScale, frame.base.y() * newScale,
            frame.base.width() * newScale, frame.base.height() * newScale));
        child->setGeometry(frame.applied);
        next.insert(child, frame);
    }
    // Replacing the cache drops children that are gone, and window children are never kept in it.
    m_zoomChildren = next;
}

void ScrollView::resizeForZoom(qreal scale)
{
    QWidget* view = zoomView();
    if (!view || scale <= 0)
        return;
    const qreal old = m_zoomScale;
    m_applyingZoom = true;
    const QSizeF scaled = m_zoomBase * scale;
    view->resize(qRound(scaled.width()), qRound(scaled.height()));
    scaleZoomChildren(view, old, scale);
    m_applyingZoom = false;
    m_zoomScale = scale;
    m_contentSize = scaled;
    placeContent();
}

void ScrollView::zoomAround(qreal scale, const QPointF& anchorInView)
{
    const qreal old = m_zoomScale;
    const QPointF anchorContent = m_offset + anchorInView;
    resizeForZoom(scale);
    // The content point under the anchor stays under it. With offset 100, anchor 50, and a scale
    // going from 1 to 2, content point 150 becomes 300, and the new offset is 300 − 50 = 250. If
    // resizeForZoom returned early, m_zoomScale is unchanged and the ratio is 1.
    const QPointF offset = anchorContent * (m_zoomScale / old) - anchorInView;
    applyOffset(clampedOffset(offset), true);
}

void ScrollView::setZoomScale(qreal scale)
{
    setZoomScale(scale, false);
}

void ScrollView::setZoomScale(qreal scale, bool animated)
{
    QWidget* view = zoomView();
    if (!view)
        return;
    const qreal target = qBound(m_minZoom, scale, m_maxZoom);
    const QPointF anchor(width() / 2.0, height() / 2.0);
    // A zero animation length takes the immediate path.
    if (!animated || scaledMilliseconds(kAnimatedZoomSeconds) == 0) {
        stopMotion();
        // Zooming can run code that deletes this view, so self is checked before the delegate is
        // told.
        QPointer<ScrollView> self(this);
        zoomAround(target, anchor);
        if (!self)
            return;
        tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(this); });
        return;
    }
    const QPointF anchorContent = m_offset + anchor;
    // The content is not resized yet, so the offset is clamped against the size it will have at
    // the target scale.
    const QPointF offset = clampedOffset(anchorContent * (target / m_zoomScale) - anchor, m_zoomBase * target);
    startTween(offset, target, kAnimatedZoomSeconds, false, true);
}

void ScrollView::zoomToRect(const QRectF& rect, bool animated)
{
    QWidget* view = zoomView();
    if (!view || rect.width() <= 0 || rect.height() <= 0)
        return;
    // The smaller ratio makes the whole rect fit. In a 400×300 view, a 100×50 rect gives min(4, 6)
    // = 4 before the zoom limits apply.
    const qreal target = qBound(m_minZoom, qMin(width() / rect.width(), height() / rect.height()), m_maxZoom);
    const QPointF offset = clampedOffset(rect.center() * target - QPointF(width() / 2.0, height() / 2.0),
        m_zoomBase * target);
    if (animated && scaledMilliseconds(kAnimatedZoomSeconds) > 0) {
        startTween(offset, target, kAnimatedZoomSeconds, false, true);
        return;
    }
    stopMotion();
    QPointer<ScrollView> self(this);
    resizeForZoom(target);
    applyOffset(offset, true);
    if (!self)
        return;
    if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(this); }))
        return;
    // Reaching here with animated set means the animation length scaled to zero; only then is the
    // end of zooming also reported.
    if (animated) {
        const qreal scale = m_zoomScale;
        tell([this, view, scale](ScrollViewDelegate* d) { d->scrollViewDidEndZooming(this, view, scale); });
    }
}

void ScrollView::endZoomGesture()
{
    if (!m_zooming)
        return;
    m_zooming = false;
    QWidget* view = zoomView();
    const qreal scale = m_zoomScale;
    tell([this, view, scale](ScrollViewDelegate* d) { d->scrollViewDidEndZooming(this, view, scale); });
}

// --- wheel, keys, gestures -------------------------------------------------

void ScrollView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        QWidget* view = zoomView();
        if (!view || m_maxZoom <= m_minZoom || m_dragging) {
            event->ignore();
            return;
        }
        stopMotion();
        // One wheel notch (120 units) multiplies the scale by 1.2. An angle of 240 gives 1.44, and
        // −120 gives about 0.83.
        const qreal factor = std::pow(1.2, angle.y() / 120.0);
        const qreal target = qBound(m_minZoom, m_zoomScale * factor, m_maxZoom);
        m_zooming = true;
        QPointer<ScrollView> self(this);
        zoomAround(target, event->position());
        if (!self)
            return;
        if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(this); }))
            return;
        // The timer restarts on every zooming wheel event and waits at least 1 ms.
        m_zoomEndTimer.start(qMax(1, scaledMilliseconds(0.2)));
        event->accept();
        return;
    }
    if (!m_scrollEnabled || m_dragging) {
        event->ignore();
        return;
    }
    if (m_paging) {
        // Vertical paging follows y. Otherwise x is used, falling back to y so a plain wheel still
        // turns horizontal pages.
        const int along = canScrollVertically() ? angle.y() : (angle.x() ? angle.x() : angle.y());
        m_wheelPageAccumulator += along;
        // Each full notch's worth of accumulated delta steps exactly one page; a positive delta
        // (wheel away from the user) goes back a page.
        if (std::abs(m_wheelPageAccumulator) >= 120) {
            const int step = m_wheelPageAccumulator > 0 ? -1 : 1;
            m_wheelPageAccumulator = 0;
            if (canScrollVertically())
                stepPageBy(0, step);
            else
                stepPageBy(step, 0);
        }
        event->accept();
        return;
    }
    // Pixel deltas are used as they are. Otherwise 120 angle units scroll kWheelStep (48) points.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(angle) / 120.0 * kWheelStep
                                                 : QPointF(event->pixelDelta());
    QPointF move(-delta.x(), -delta.y());
    // A view that scrolls only horizontally turns a vertical wheel into horizontal movement.
    if (!canScrollVertically() && move.x() == 0)
        move = QPointF(move.y(), 0);
    if (!canScrollHorizontally())
        move.setX(0);
    if (!canScrollVertically())
        move.setY(0);
    const QPointF target = clampedOffset(m_offset + move);
    if (target == m_offset) {
        event->ignore(); // an outer scroll view may take it
        return;
    }
    stopMotion();
    applyOffset(target);
    flashIndicators();
    event->accept();
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    if (!scrollForKey(event->key()))
        QWidget::keyPressEvent(event);
}

bool ScrollView::scrollForKey(int key)
{
    if (!m_scrollEnabled || m_dragging)
        return false;
    const bool vertical = canScrollVertically();
    QPointF move;
    switch (key) {
    case Qt::Key_Up: move = QPointF(0, -1); break;
    case Qt::Key_Down: move = QPointF(0, 1); break;
    case Qt::Key_Left: move = QPointF(-1, 0); break;
    case Qt::Key_Right: move = QPointF(1, 0); break;
    // A magnitude of 2 marks a page step; later it becomes the view size minus kKeyStep.
    case Qt::Key_PageUp: move = vertical ? QPointF(0, -2) : QPointF(-2, 0); break;
    case Qt::Key_PageDown:
    case Qt::Key_Space: move = vertical ? QPointF(0, 2) : QPointF(2, 0); break;
    case Qt::Key_Home:
    case Qt::Key_End: {
        // An infinite offset clamped to range lands on the first or last edge.
        const qreal far = key == Qt::Key_Home ? -qInf() : qInf();
        const QPointF edge = clampedOffset(vertical ? QPointF(m_offset.x(), far) : QPointF(far, m_offset.y()));
        if (m_paging) {
            // The first or last page, as a page snap the delegate hears of.
            slideToPage(edge);
            return true;
        }
        stopMotion();
        applyOffset(edge);
        return true;
    }
    default:
        return false;
    }
    if (m_paging) {
        // In paging mode only the direction sign matters, so arrows and page keys both move one
        // page.
        stepPageBy(move.x() > 0 ? 1 : (move.x() < 0 ? -1 : 0), move.y() > 0 ? 1 : (move.y() < 0 ? -1 : 0));
        return true;
    }
    // Page steps keep kKeyStep of overlap: a 600-high view moves by 560.
    const qreal stepX = std::abs(move.x()) > 1 ? width() - kKeyStep : kKeyStep;
    const qreal stepY = std::abs(move.y()) > 1 ? height() - kKeyStep : kKeyStep;
    const QPointF target = clampedOffset(m_offset
        + QPointF(move.x() == 0 ? 0 : (move.x() > 0 ? stepX : -stepX),
            move.y() == 0 ? 0 : (move.y() > 0 ? stepY : -stepY)));
    // Returning false at an edge lets keyPressEvent hand the key on to QWidget.
    if (target == m_offset)
        return false;
    stopMotion();
    applyOffset(target);
    flashIndicators();
    return true;
}

bool ScrollView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && zoomView() && m_maxZoom > m_minZoom) {
            // The gesture value is a relative change, so 0.1 multiplies the scale by 1.1 before
            // the zoom limits apply.
            const qreal target = qBound(m_minZoom, m_zoomScale * (1.0 + gesture->value()), m_maxZoom);
            m_zooming = true;
            QPointer<ScrollView> self(this);
            zoomAround(target, gesture->position());
            // The event still counts as handled when this view was deleted, and no member is
            // touched.
            if (!self)
                return true;
            if (!tell([this](ScrollViewDelegate* d) { d->scrollViewDidZoom(this); }))
                return true;
            m_zoomEndTimer.start(qMax(1, scaledMilliseconds(0.2)));
            return true;
        }
        // The end of the native gesture stops the pending timer and reports the end of zooming at
        // once.
        if (gesture->gestureType() == Qt::EndNativeGesture && m_zooming) {
            m_zoomEndTimer.stop();
            endZoomGesture();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace platform
