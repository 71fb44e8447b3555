#pragma once

#include <QEvent>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWindow>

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

    [[nodiscard]] bool press(QWidget* target, QPoint localPos, int atMs, Where where = Where::current());
    void move(QWidget* target, QPoint localPos, int atMs);
    void release(QWidget* target, QPoint localPos, int atMs);
    // A press and a release `holdMs` later.
    [[nodiscard]] bool tap(QWidget* target, QPoint localPos, int atMs, int holdMs = 50, Where where = Where::current());

    // The app has been held up `stallMs` since the events were made (its
    // timers fell due meanwhile); the events then wait in the window's queue
    // and the event loop runs until it has handled them.
    void deliverAfterStall(int stallMs);

private:
    struct Event {
        QEvent::Type type;
        QPoint windowPos;
        int atMs;
    };
    void add(QEvent::Type type, QWidget* target, QPoint localPos, int atMs);

    QPointer<QWindow> m_window;
    QWidget* m_windowWidget = nullptr;
    QList<Event> m_events;
    qint64 m_base = 0;
};
