#pragma once

#include <QEvent>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWindow>

#include <optional>
#include <source_location>

class QWidget;

// A finger's events as the window system hands them to an app that was held
// up (a loaded machine, a stopped process): each is stamped with when the
// finger did it, all wait in the window's input queue, and the app handles
// them one after the other once its event loop runs again, after the timers
// that fell due meanwhile (as queued X11 input is).
//
// Qt's X11 connection merges queued moves: a move is dropped when a later
// move waits behind it, so a quick stroke reaches the app as its press, one
// move at the point the finger lifted and the release. This queue does the
// same to the moves added to it.
//
// Times are the finger's, in milliseconds from the first event added. They
// follow the person helper's finger clock (the first press comes well after
// the last gesture, so it is no double tap with it), and the helper's next
// gesture follows these. Targets are checked as person::tap checks them.
class QueuedInput {
public:
    using Where = std::source_location;

    // A new gesture, or one under way: times then count from the finger's
    // last event (a press already handled).
    enum Start { NewGesture, SameGesture };
    explicit QueuedInput(QWidget* anyWidgetOfWindow, Start start = NewGesture);
    // Times count from `fingerStamp`, a reading of a window system's clock
    // of the test's own (StandInWindowSystem), not from the helpers' clock.
    QueuedInput(QWidget* anyWidgetOfWindow, qint64 fingerStamp);

    [[nodiscard]] bool press(QWidget* target, QPoint localPos, int atMs, Where where = Where::current());
    void move(QWidget* target, QPoint localPos, int atMs);
    void release(QWidget* target, QPoint localPos, int atMs);
    // A press and a release `holdMs` later.
    [[nodiscard]] bool tap(QWidget* target, QPoint localPos, int atMs, int holdMs = 50, Where where = Where::current());

    // The app has been held up `stallMs` since the events were made (its
    // timers fell due meanwhile); the events then wait in the window's queue
    // and the event loop runs until it has handled them.
    void deliverAfterStall(int stallMs);
    // The finger makes the events at their times (by a stand-in window
    // system's clock when there is one, else from now on); each reaches the
    // app `lateMs` after it was made (the window system's queue on a loaded
    // machine), while the event loop runs. The app is not held up.
    void deliverAsMade(int lateMs);

    // The stamp of the earliest event made and still on its way to the app
    // (deliverAsMade), if any.
    static std::optional<qint64> earliestWaitingStamp();

private:
    struct Event {
        QEvent::Type type;
        QPoint windowPos;
        int atMs;
    };
    void add(QEvent::Type type, QWidget* target, QPoint localPos, int atMs);
    // Hands one event to the window, as the window system does; `down`
    // follows the button.
    void handOver(const Event& e, bool& down);
    // The helpers' clock goes on after these events.
    void finish(qint64 lastStamp);

    QPointer<QWindow> m_window;
    QWidget* m_windowWidget = nullptr;
    QList<Event> m_events;
    qint64 m_base = 0;
};
