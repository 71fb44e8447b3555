#pragma once

#include "platform/InputTimer.h"
#include "platform/PointerRouter.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace platform {

// Base of the gesture helpers. A recogniser is a child of its view (it dies
// with it) and sees presses on the view and on everything inside it, after
// the scroll views inside and before those outside. Taps and long presses
// that land on a control inside the view (a button, a slider, a text field)
// are the control's, not the view's.
class GestureRecognizer : public QObject, protected PointerHandler {
    Q_OBJECT
public:
    explicit GestureRecognizer(QWidget* view);
    ~GestureRecognizer() override;

    QWidget* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

protected:
    QPointF locationOf(const PointerEvent& event) const;
    bool landsOnControl(QWidget* target) const;

private:
    QPointer<QWidget> m_view;
    bool m_enabled = true;
};

// Taps. A press held longer than the maximum press duration (0.75 s, as
// the tablet toolkit's tap) is a hold, not a tap, and reports nothing. With
// double taps on, a single tap is held back for the single-tap delay and
// dropped when a second tap follows within the double-tap interval; that
// second tap is reported as a double tap. Intervals are the stamps': taps
// that waited together while the app was held up count as the finger made
// them, and each single tap is told once.
// A press held longer than this is a hold, never a tap, as on the platform.
inline constexpr int kTapMaximumPressMs = 750;

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget* view);

    void setDoubleTapEnabled(bool on) { m_doubleTaps = on; }
    bool isDoubleTapEnabled() const { return m_doubleTaps; }
    void setSingleTapDelay(qreal seconds) { m_singleDelayMs = qRound(seconds * 1000); }
    void setDoubleTapInterval(qreal seconds) { m_doubleIntervalMs = qRound(seconds * 1000); }
    void setMaximumPressDuration(qreal seconds) { m_maxPressMs = qRound(seconds * 1000); }
    qreal maximumPressDuration() const { return m_maxPressMs / 1000.0; }
    // Drops a single tap that is still held back.
    void cancelPendingTap()
    {
        m_singleTimer.stop();
        m_pending = false;
    }

signals:
    void tapped(const QPointF& location);
    void doubleTapped(const QPointF& location);

protected:
    Press pointerPressed(const PointerEvent& event) override;
    bool pointerMoved(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void pointerCancelled() override;

private:
    // Tells the single tap held back now, if any.
    void flushPendingTap();

    bool m_doubleTaps = false;
    int m_singleDelayMs = 300;
    int m_doubleIntervalMs = 350;
    int m_maxPressMs = kTapMaximumPressMs;
    bool m_failed = false;
    QPointF m_pressGlobal;
    qint64 m_pressMs = 0;
    bool m_haveLastTap = false;
    qint64 m_lastTapMs = 0;
    QPointF m_lastTapGlobal;
    QPointF m_pendingLocation;
    bool m_pending = false; // a single tap is held back
    InputTimer m_singleTimer;
};

// A press held still (within the allowable movement) for the minimum
// duration. It then takes the press over: the controls under it and the
// scroll views around it let go. Judged by the stamps: a release that
// waited while the app was held up ends a short press as a short one
// however late it is handled, and one stamped past the duration makes a
// long press that begins and ends at once.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QWidget* view);

    void setMinimumPressDuration(qreal seconds) { m_durationMs = qRound(seconds * 1000); }
    qreal minimumPressDuration() const { return m_durationMs / 1000.0; }
    void setAllowableMovement(qreal points) { m_allowance = points; }
    qreal allowableMovement() const { return m_allowance; }
    bool isRecognized() const { return m_recognized; }

signals:
    void began(const QPointF& location);
    void changed(const QPointF& location);
    void ended(const QPointF& location);
    void cancelled();

protected:
    Press pointerPressed(const PointerEvent& event) override;
    bool pointerMoved(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void pointerCancelled() override;

private:
    void fire();

    int m_durationMs = 500;
    qreal m_allowance = 10;
    bool m_recognized = false;
    bool m_following = false; // a press held still is under way
    QPointF m_pressGlobal;
    qint64 m_pressMs = 0;
    QPointF m_lastGlobal;
    InputTimer m_timer;
};

// A quick stroke in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    Q_ENUM(Direction)
    Q_DECLARE_FLAGS(Directions, Direction)

    explicit SwipeGestureRecognizer(QWidget* view, Directions directions = Right);
    void setDirections(Directions directions) { m_directions = directions; }
    Directions directions() const { return m_directions; }

signals:
    void swiped(platform::SwipeGestureRecognizer::Direction direction);

protected:
    Press pointerPressed(const PointerEvent& event) override;
    bool pointerMoved(const PointerEvent& event) override;
    void pointerReleased(const PointerEvent& event) override;
    void pointerCancelled() override;

private:
    Directions m_directions;
    bool m_failed = false;
    bool m_done = false;
    QPointF m_pressGlobal;
    qint64 m_pressMs = 0;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::SwipeGestureRecognizer::Directions)
