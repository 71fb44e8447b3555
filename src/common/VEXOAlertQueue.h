#pragma once

namespace platform {
class AlertView;
}

// Alerts one at a time behind a notice that must be read first. What
// start-up found of the local records (and a loss found later) is told
// ahead of anything else; an alert that wants a word meanwhile (the shelf
// sync's result, the rating prompt, an update offer ...) waits, in the
// order it came, and shows when the one before it is answered. With no
// such notice on screen alerts show at once, as always. Main thread.
class VEXOAlertQueue {
public:
    VEXOAlertQueue() = delete;

    // Shows `notice` at once and holds back every alert given to show()
    // until it (and any other notice shown so) is answered.
    static void showFirst(platform::AlertView* notice);
    // Shows `alert` now, or, while notices are being read one at a time,
    // when its turn comes.
    static void show(platform::AlertView* alert);
    // Alerts waiting for their turn.
    static int waitingCount();
};
