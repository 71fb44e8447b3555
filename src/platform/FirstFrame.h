#pragma once

#include <functional>

namespace platform {

// Work that can wait until the app's first frame is on the screen, such as
// a write that syncs a file to the disk for a later start. The start-up
// holds it from its first step until its window has drawn the first frame;
// while nothing holds it (any later time, tools, tests) work runs at once.
// Main thread only.
class FirstFrame {
public:
    FirstFrame() = delete;

    static void hold();
    // Runs the work held so far, in the order it came, and lets later work
    // run at once.
    static void release();
    static bool isHeld();

    // Runs `work` now, or when the hold is released.
    static void whenShown(std::function<void()> work);
};

} // namespace platform
