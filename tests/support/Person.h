#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <source_location>

class QWidget;

// Acts on the app the way a person does: through the top-level window, at a
// point on the screen. Presses, moves and releases go to the window, so they
// take the same route as a real pointer (the window finds the widget under
// the point, the pointer router and the gesture recognisers see them); keys
// go to the window, so whatever has focus gets them.
//
// Before a tap, a drag or a long press the helper asks the window what a
// finger at that point would hit. The target must be shown, have a size, lie
// inside the window at that point and not be covered there by another widget
// (the window's childAt must be the target or one of its children). When it
// is not, the test fails with the reason and the name of the widget that
// would have been hit, and the call returns false: the caller returns too
// (the macros below do it for void test functions).
//
// A control that only appears after something else (a tap shows a menu) is
// reached by doing that something first, never by showing it from the test.
namespace person {

using Where = std::source_location;

// Why a finger at `localPos` of `target` would not reach it, or an empty
// text when it would. A null `localPos` means the target's centre.
QString whyNotReachable(QWidget* target, QPoint localPos = {});

// Presses and releases at the target's centre (or at `localPos` in the
// target's coordinates), `holdMs` apart (a short tap by default).
[[nodiscard]] bool tap(QWidget* target, Where where = Where::current());
[[nodiscard]] bool tapAt(QWidget* target, QPoint localPos, Where where = Where::current());
// Two taps close together, as a person's double tap (the second may land a
// little off the first). Taps made one after another are never that close.
[[nodiscard]] bool doubleTapAt(QWidget* target, QPoint localPos, Where where = Where::current());
[[nodiscard]] bool doubleTapAt(QWidget* target, QPoint firstLocal, QPoint secondLocal, Where where = Where::current());
// Holds the press still for `holdMs`, then lifts.
[[nodiscard]] bool longPressAt(QWidget* target, QPoint localPos, int holdMs, Where where = Where::current());
[[nodiscard]] bool longPress(QWidget* target, int holdMs, Where where = Where::current());
// Presses at `fromLocal` and moves in `steps` even steps to `toLocal`, one
// step every `stepMs`, then lifts there. Only the start must be reachable:
// the finger may leave the target on its way.
[[nodiscard]] bool drag(QWidget* target, QPoint fromLocal, QPoint toLocal, int steps = 12, int stepMs = 16,
    Where where = Where::current());
// As drag, but keeps the finger down at the end; release() lifts it.
[[nodiscard]] bool press(QWidget* target, QPoint localPos, Where where = Where::current());
// A move or the lift after press(), stamped `gapMs` after the finger's last
// event, or as long after it as really passed when `gapMs` is negative: a
// finger goes on at its own pace while the app is busy.
void moveTo(QWidget* target, QPoint localPos, int gapMs = -1);
void release(QWidget* target, QPoint localPos, int gapMs = -1);
// A finger that presses `target` at `from` (in `frame`'s coordinates), moves
// slowly to `to`, then rests before it lifts: a swipe, not a flick (a table
// row's swipe to show its delete button).
[[nodiscard]] bool swipe(QWidget* frame, QWidget* target, QPoint from, QPoint to, Where where = Where::current());

// A key pressed and released on the window of `anyWidgetOfWindow`: it goes
// to whatever has focus there, as a real key would.
void key(QWidget* anyWidgetOfWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key into whatever has focus on that window.
void type(QWidget* anyWidgetOfWindow, const QString& text);

} // namespace person

// Shorthands for void test functions: on failure the test has failed and the
// function returns.
#define PERSON_TAP(widget) do { if (!::person::tap(widget)) return; } while (false)
#define PERSON_TAP_AT(widget, pos) do { if (!::person::tapAt(widget, pos)) return; } while (false)
#define PERSON_DRAG(widget, from, to) do { if (!::person::drag(widget, from, to)) return; } while (false)
#define PERSON_LONG_PRESS(widget, pos, ms) do { if (!::person::longPressAt(widget, pos, ms)) return; } while (false)
