#pragma once

#include <QObject>

#include <functional>

namespace platform {

// The window system's own clock: the one it stamps input events with
// (QInputEvent::timestamp()). The app's clock cannot tell when a finger did
// something: a busy app reads its input late, and the window system's queue
// may still hold input the app has not read. So this clock is asked, not
// read, and its answer comes back through the window system's event queue,
// behind everything the window system sent before it: once the answer is
// there, every press made up to the time it gives has reached the app (a
// widget may not have had it yet) and pressHandedOver() knows of it.
//
// Under X11 the X server is asked through Qt's own connection. Where the
// window system cannot be asked (the offscreen platform, other window
// systems) canAsk() is false and callers judge by what they have; a test
// stands in for a window system with setStandIn(). Main thread only.
class WindowClock {
public:
    WindowClock() = delete;

    // A window system of a test's own: it answers ask() by calling
    // answer(), after handing over (handOverPress()) the presses it made
    // before the time it answers with.
    class StandIn {
    public:
        virtual ~StandIn() = default;
        virtual void ask() = 0;
    };

    static bool canAsk();
    // Asks the window system what its clock reads. `answer` is called with
    // the reading (a stamp, comparable with the input events' stamps) unless
    // `context` is gone by then. It is called from the window system's
    // event handling: it must be quick and must not run an event loop. False
    // when the window system cannot be asked (no answer will come).
    static bool ask(QObject* context, std::function<void(qint64 stamp)> answer);

    // Whether the window system has handed the app a press of the left
    // button (or a touch's beginning) stamped after `after` and no later
    // than `upTo`, among its last few presses.
    static bool pressHandedOver(qint64 after, qint64 upTo);

    // For stand-ins: null goes back to the real window system.
    static void setStandIn(StandIn* standIn);
    static void handOverPress(qint64 stamp);
    static void answer(qint64 stamp);
};

} // namespace platform
