#pragma once

#include "platform/DelegatePointer.h"
#include "platform/PointerRouter.h"

#include <QEasingCurve>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

namespace platform {

class ScrollView;
class ScrollIndicators;

// The scroll view's delegate in the toolkit's terms. Every operation is
// optional. The scroll view never owns its delegate.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
    {
        Q_UNUSED(scrollView);
        Q_UNUSED(willDecelerate);
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual QWidget* viewForZoomingInScrollView(ScrollView* scrollView)
    {
        Q_UNUSED(scrollView);
        return nullptr;
    }
    virtual void scrollViewDidZoom(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewDidEndZooming(ScrollView* scrollView, QWidget* view, qreal scale)
    {
        Q_UNUSED(scrollView);
        Q_UNUSED(view);
        Q_UNUSED(scale);
    }
};

// A view that shows a larger content through its bounds, with the tablet
// toolkit's semantics:
// - contentView() holds the content in content coordinates (points from the
//   content's top left); the content offset is the content point shown at
//   the view's top left. It goes negative or past the end while dragging
//   (with rubber-band resistance) and bounces back on release.
// - The content inset (QMarginsF: left, top, right, bottom) widens the
//   scrollable range; it is a property, so platform::animate can move it.
// - Paging snaps to whole multiples of the view's size; zoom scales the
//   delegate's view for zooming between the minimum and maximum scale (the
//   view is resized and its children are placed at the scale).
// - Drags by mouse or touch (presses on any descendant), the wheel
//   (Ctrl+wheel zooms) and the keys scroll it; the delegate hears of it in
//   the toolkit's order: willBeginDragging, didScroll..., didEndDragging
//   (willDecelerate), and after a flick, a bounce or a page snap
//   willBeginDecelerating, didScroll..., didEndDecelerating.
// - Edge views (pull-to-refresh strips) follow the content like its
//   children but may lie outside it, above or below.
// Time-based motion follows platform::animationTimeScale().
class ScrollView : public QWidget, protected PointerHandler {
    Q_OBJECT
    Q_PROPERTY(QPointF contentOffset READ contentOffset WRITE setContentOffset)
    Q_PROPERTY(QMarginsF contentInset READ contentInset WRITE setContentInset)
    Q_PROPERTY(qreal zoomScale READ zoomScale WRITE setZoomScale)
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    void setDelegate(ScrollViewDelegate* delegate);
    ScrollViewDelegate* delegate() const;

    QWidget* contentView() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF& offset);
    void setContentOffset(const QPointF& offset, bool animated);
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF& inset);
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(const QRectF& rect, bool animated);

    // The offsets the content rests between (insets included).
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceV; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceV = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceH; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceH = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool on) { m_directionalLock = on; }
    qreal decelerationRate() const { return m_deceleration; }
    void setDecelerationRate(qreal perMillisecond) { m_deceleration = perMillisecond; }
    void setShowsHorizontalScrollIndicator(bool on);
    void setShowsVerticalScrollIndicator(bool on);
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }

    qreal zoomScale() const { return m_zoomScale; }
    void setZoomScale(qreal scale);
    void setZoomScale(qreal scale, bool animated);
    qreal minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(qreal scale) { m_minZoom = scale; }
    qreal maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(qreal scale) { m_maxZoom = scale; }
    // Zooms so that `rect` (in the unscaled coordinates of the view for
    // zooming) fills the bounds as far as the scale limits allow.
    void zoomToRect(const QRectF& rect, bool animated);

    // Milliseconds between the steps of a slide (an animated scroll or a
    // page snap); 16 (60 a second) unless set. A view whose slides are
    // plain pictures going by may take fewer steps.
    int slideFrameInterval() const { return m_slideFrameMs; }
    void setSlideFrameInterval(int milliseconds) { m_slideFrameMs = qMax(1, milliseconds); }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_motion.kind != MotionKind::None && m_motion.decelerating; }
    bool isZooming() const { return m_zooming; }
    // A slide, a flick, a bounce or an animated zoom is under way.
    bool isAnimating() const { return m_motion.kind != MotionKind::None; }
    // Where the content comes to rest: the end of a running slide, else
    // where it is now.
    QPointF restingContentOffset() const
    {
        return m_motion.kind == MotionKind::Tween && !m_motion.zoom ? m_motion.to : m_offset;
    }

    // Edge views move with the content but are not clipped to it. `frame`
    // is in content coordinates; a view with a flexible width keeps the
    // width of the scroll view.
    void addEdgeView(QWidget* view, const QRectF& frame, bool flexibleWidth = false);
    void setEdgeViewFrame(QWidget* view, const QRectF& frame);
    QRectF edgeViewFrame(QWidget* view) const;

    // What the keys do (arrows, Page Up/Down, Space, Home, End), for an owner
    // that passes its keys on; false when the view has no use for the key.
    bool scrollForKey(int key);

    // Content point shown at `viewPoint` of this view, and back.
    QPointF contentPointAt(const QPointF& viewPoint) const { return viewPoint + m_offset; }

protected:
    // At rest (no drag, no motion) moves the offset back into range.
    void restInRange();
    // Subclass hooks: the offset or the bounds changed (before the delegate
    // hears of it); a tap (a press released without a drag) at a content
    // point on `target`.
    virtual void contentOffsetChanged() { }
    virtual void boundsChanged() { }
    virtual void tapped(QWidget* target, const QPointF& contentPoint);
    // The stamp of the release that made the tap being reported (the
    // finger's time, comparable with other pointer stamps only).
    qint64 tapReleaseMs() const { return m_tapReleaseMs; }
    // The stamp of the press being followed (or of the last one), and
    // whether the platform counted it as a double click's second press.
    qint64 pressMs() const { return m_pressMs; }
    bool isDoubleClickPress() const { return m_pressClickCount > 1; }
    // A press held longer than this is no tap (a list row takes a hold as a
    // tap, as the toolkit's lists do; a view standing for a tap gesture does
    // not). Negative: no limit.
    void setTapMaximumPressDuration(int milliseconds) { m_tapMaxPressMs = milliseconds; }
    // A drag that this view cannot scroll (for instance a horizontal swipe
    // over a vertical list): return true to take it over as a swipe; later
    // moves and the release then come to swipeMoved/swipeEnded.
    virtual bool beginSwipe(QWidget* target, const QPointF& pressContentPoint, const QPointF& delta);
    virtual void swipeMoved(const QPointF& delta) { Q_UNUSED(delta); }
    virtual void swipeEnded(const QPointF& delta) { Q_UNUSED(delta); }
    // Called when a press lands while nothing moves; a subclass may end a
    // transient state (a shown delete button). Return true to keep the
    // press from the content.
    virtual bool pressLanded(QWidget* target, const QPointF& contentPoint);

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Press pointerPressed(const PointerEvent& event) override;
    bool pointerMoved(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void pointerCancelled() override;

private:
    enum class MotionKind { None, Physics, Tween };
    struct Motion {
        MotionKind kind = MotionKind::None;
        bool decelerating = false; // tell the delegate will-begin / did-end decelerating
        bool zoom = false;         // tell the delegate did-end-zooming at the end
        // Physics
        qreal simulated = 0;
        qreal vx = 0, vy = 0;
        bool xSettled = true, ySettled = true;
        // Tween
        QPointF from, to;
        qreal fromScale = 1, toScale = 1;
        qreal duration = 0;
        QEasingCurve curve { QEasingCurve::OutCubic };
        qreal leadMs = 0; // counted as already run when it starts
    };

    // Whether two places are the same, to the last bit (see ScrollView.cpp).
    static bool samePlace(const QPointF& a, const QPointF& b);
    void applyOffset(const QPointF& offset, bool force = false);
    void placeContent();
    void notifyScroll();
    QPointF clampedOffset(const QPointF& offset) const;
    QPointF clampedOffset(const QPointF& offset, const QSizeF& contentSize) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    QPointF dragOffsetFor(const QPointF& delta) const;
    QPointF releaseVelocity() const;
    QPointF pageTarget(const QPointF& velocity) const;
    void endDrag(const QPointF& velocity);
    void startPhysics(const QPointF& velocity, bool decelerating);
    void startTween(const QPointF& to, qreal scale, qreal seconds, bool decelerating, bool zoom);
    // Stops any motion and tells a deceleration's start; false when the
    // owner's answer or a new drag leaves no motion to start. Else the
    // motion is reset to the kind, for the caller to fill in and run.
    bool beginMotion(MotionKind kind, bool decelerating);
    void runMotion();
    void stopMotion();
    void motionTick();
    void finishMotion();
    void stepPageBy(int dx, int dy);
    // Slides to a page boundary, told to the delegate as a page snap.
    void slideToPage(const QPointF& target);
    // A press that stopped a motion has ended without a drag: the content
    // still comes to rest on a page, or in range.
    void settleCaught();

    QWidget* zoomView();
    // Resizes the view for zooming (and places its children) for `scale`;
    // the content size follows. The offset is the caller's business.
    void resizeForZoom(qreal scale);
    void zoomAround(qreal scale, const QPointF& anchorInView);
    void scaleZoomChildren(QWidget* view, qreal oldScale, qreal newScale);
    void endZoomGesture();

    void flashIndicators();
    QPointF rawForOffset(const QPointF& offset) const;
    // Calls `fn` with the delegate (when there is one); false when this view
    // was destroyed by the call.
    template <typename Fn>
    bool tell(Fn&& fn)
    {
        QPointer<ScrollView> self(this);
        if (ScrollViewDelegate* d = delegate())
            fn(d);
        return !self.isNull();
    }

    DelegatePointer<ScrollViewDelegate> m_delegate;

    QWidget* m_content = nullptr;
    ScrollIndicators* m_indicators = nullptr;
    QSizeF m_contentSize;
    QPointF m_offset;
    QMarginsF m_inset;

    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceV = false;
    bool m_alwaysBounceH = false;
    bool m_scrollEnabled = true;
    bool m_directionalLock = false;
    bool m_showsH = true;
    bool m_showsV = true;
    qreal m_deceleration;

    // The press being followed.
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_swiping = false;
    bool m_gaveUp = false;
    bool m_caught = false; // the press stopped a motion
    bool m_lockX = false, m_lockY = false;
    QPointF m_pressGlobal;
    qint64 m_pressMs = 0;
    int m_pressClickCount = 1;
    qint64 m_tapReleaseMs = 0;
    int m_tapMaxPressMs = -1;
    QPointF m_dragStartRaw; // offset at the drag's origin, before rubber-banding
    QPointF m_pressContentPoint;
    QPointer<QWidget> m_pressTarget;
    struct Sample {
        qint64 msecs;
        QPointF pos;
    };
    QList<Sample> m_samples;

    Motion m_motion;
    QTimer m_motionTimer;
    int m_slideFrameMs = 16;
    double m_motionStartMs = 0;

    // Zoom
    qreal m_zoomScale = 1;
    qreal m_minZoom = 1;
    qreal m_maxZoom = 1;
    bool m_zooming = false;
    bool m_applyingZoom = false;
    QPointer<QWidget> m_zoomTarget;
    QSizeF m_zoomBase;
    struct ChildFrame {
        QRectF base;
        QRect applied;
    };
    QHash<QWidget*, ChildFrame> m_zoomChildren;
    QTimer m_zoomEndTimer;

    // Edge views
    struct EdgeView {
        QPointer<QWidget> view;
        QRectF frame;
        bool flexibleWidth = false;
    };
    QList<EdgeView> m_edgeViews;

    int m_wheelPageAccumulator = 0;
};

} // namespace platform
