#include "platform/Gestures.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <cmath>

namespace platform {

namespace {

constexpr qreal kTapSlop = 10;            // a tap may wander this far
constexpr qreal kDoubleTapDistance = 40;  // the second tap lands this close
constexpr qreal kSwipeDistance = 50;
constexpr qint64 kSwipeTimeMs = 500;

qreal distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

GestureRecognizer::GestureRecognizer(QWidget* view)
    : QObject(view)
    , m_view(view)
{
    attachPointerHandler(view);
}

GestureRecognizer::~GestureRecognizer()
{
    detachPointerHandler();
}

QPointF GestureRecognizer::locationOf(const PointerEvent& event) const
{
    return m_view ? m_view->mapFromGlobal(event.globalPos) : QPointF();
}

bool GestureRecognizer::landsOnControl(QWidget* target) const
{
    for (QWidget* w = target; w && w != m_view; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w))
            return true;
    }
    return false;
}

// --- tap ------------------------------------------------------------------

TapGestureRecognizer::TapGestureRecognizer(QWidget* view)
    : GestureRecognizer(view)
{
    // A second tap that waited while the app was held up still makes a
    // double tap (see InputTimer).
    connect(&m_singleTimer, &InputTimer::timeout, this, &TapGestureRecognizer::flushPendingTap);
}

PointerHandler::Press TapGestureRecognizer::pointerPressed(const PointerEvent& event)
{
    if (!isEnabled() || !view() || !view()->isVisible() || landsOnControl(event.target))
        return Press::Ignore;
    // A tap held back whose double-tap interval has passed by this press's
    // stamp is a single tap (both may have waited while the app was held
    // up): it is told now, before this press can count against it.
    if (m_pending) {
        const qint64 since = elapsedBetween(m_lastTapMs, event.msecs);
        QPointer<TapGestureRecognizer> self(this);
        if (since < 0 || since > m_doubleIntervalMs)
            flushPendingTap();
        if (!self)
            return Press::Ignore;
    }
    m_failed = false;
    m_pressGlobal = event.globalPos;
    m_pressMs = event.msecs;
    return Press::Follow;
}

void TapGestureRecognizer::flushPendingTap()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_singleTimer.stop();
    m_haveLastTap = false;
    emit tapped(m_pendingLocation);
}

bool TapGestureRecognizer::pointerMoved(const PointerEvent& event)
{
    if (distance(event.globalPos, m_pressGlobal) > kTapSlop)
        m_failed = true;
    return false;
}

void TapGestureRecognizer::pointerReleased(const PointerEvent& event)
{
    if (m_failed || distance(event.globalPos, m_pressGlobal) > kTapSlop)
        return;
    const qint64 held = elapsedBetween(m_pressMs, event.msecs);
    if (held < 0 || held > m_maxPressMs)
        return; // held: a hold opens nothing
    const QPointF location = locationOf(event);
    if (!m_doubleTaps) {
        emit tapped(location);
        return;
    }
    const qint64 sinceLastTap = elapsedBetween(m_lastTapMs, event.msecs);
    if (m_haveLastTap && sinceLastTap >= 0 && sinceLastTap <= m_doubleIntervalMs
        && distance(event.globalPos, m_lastTapGlobal) <= kDoubleTapDistance) {
        m_singleTimer.stop();
        m_pending = false;
        m_haveLastTap = false;
        emit doubleTapped(location);
        return;
    }
    // Each single tap acts once: one still held back is told before this
    // one is held back in its place.
    QPointer<TapGestureRecognizer> self(this);
    flushPendingTap();
    if (!self)
        return;
    m_haveLastTap = true;
    m_lastTapMs = event.msecs;
    m_lastTapGlobal = event.globalPos;
    m_pendingLocation = location;
    m_pending = true;
    m_singleTimer.start(m_singleDelayMs);
}

void TapGestureRecognizer::pointerCancelled()
{
    m_failed = true;
}

// --- long press -------------------------------------------------------------

LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget* view)
    : GestureRecognizer(view)
{
    connect(&m_timer, &InputTimer::timeout, this, &LongPressGestureRecognizer::fire);
}

PointerHandler::Press LongPressGestureRecognizer::pointerPressed(const PointerEvent& event)
{
    if (!isEnabled() || !view() || !view()->isVisible() || landsOnControl(event.target))
        return Press::Ignore;
    m_recognized = false;
    m_following = true;
    m_pressGlobal = event.globalPos;
    m_lastGlobal = event.globalPos;
    m_pressMs = event.msecs;
    m_timer.start(m_durationMs);
    return Press::Follow;
}

void LongPressGestureRecognizer::fire()
{
    // The timer runs on the app's time; a release that waited while the
    // app was held up has been handled by now and decided by its stamp
    // (pointerReleased), so a press still followed here is a hold.
    if (!m_following || m_recognized || !claimPointer())
        return;
    m_recognized = true;
    emit began(view() ? view()->mapFromGlobal(m_lastGlobal) : QPointF());
}

bool LongPressGestureRecognizer::pointerMoved(const PointerEvent& event)
{
    m_lastGlobal = event.globalPos;
    if (m_recognized) {
        emit changed(locationOf(event));
        return true;
    }
    if (distance(event.globalPos, m_pressGlobal) > m_allowance) {
        m_timer.stop();
        m_following = false;
    }
    return false;
}

void LongPressGestureRecognizer::pointerReleased(const PointerEvent& event)
{
    const bool wasFollowing = m_following;
    m_timer.stop();
    m_following = false;
    if (!m_recognized) {
        // A release that waited while the app was held up, stamped past
        // the duration after a press held still: that was a long press.
        const qint64 held = elapsedBetween(m_pressMs, event.msecs);
        if (!wasFollowing || held < m_durationMs || distance(event.globalPos, m_pressGlobal) > m_allowance)
            return;
        QPointer<LongPressGestureRecognizer> self(this);
        emit began(locationOf(event));
        if (!self)
            return;
        emit ended(locationOf(event));
        return;
    }
    m_recognized = false;
    emit ended(locationOf(event));
}

void LongPressGestureRecognizer::pointerCancelled()
{
    m_timer.stop();
    m_following = false;
    if (!m_recognized)
        return;
    m_recognized = false;
    emit cancelled();
}

// --- swipe ------------------------------------------------------------------

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget* view, Directions directions)
    : GestureRecognizer(view)
    , m_directions(directions)
{
}

PointerHandler::Press SwipeGestureRecognizer::pointerPressed(const PointerEvent& event)
{
    if (!isEnabled() || !view() || !view()->isVisible())
        return Press::Ignore;
    m_failed = false;
    m_done = false;
    m_pressGlobal = event.globalPos;
    m_pressMs = event.msecs;
    return Press::Follow;
}

bool SwipeGestureRecognizer::pointerMoved(const PointerEvent& event)
{
    if (m_done)
        return true;
    if (m_failed)
        return false;
    const qint64 elapsed = elapsedBetween(m_pressMs, event.msecs);
    if (elapsed < 0 || elapsed > kSwipeTimeMs) {
        m_failed = true; // too slow for a swipe
        return false;
    }
    const QPointF d = event.globalPos - m_pressGlobal;
    const qreal ax = std::abs(d.x());
    const qreal ay = std::abs(d.y());
    if (qMax(ax, ay) < kSwipeDistance)
        return false;
    Direction direction;
    if (ax >= 2 * ay)
        direction = d.x() > 0 ? Right : Left;
    else if (ay >= 2 * ax)
        direction = d.y() > 0 ? Down : Up;
    else {
        m_failed = true;
        return false;
    }
    if (!m_directions.testFlag(direction)) {
        m_failed = true;
        return false;
    }
    m_done = true;
    emit swiped(direction);
    return true;
}

void SwipeGestureRecognizer::pointerReleased(const PointerEvent& event)
{
    Q_UNUSED(event);
}

void SwipeGestureRecognizer::pointerCancelled()
{
    m_failed = true;
}

} // namespace platform
