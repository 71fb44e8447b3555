#include "platform/ProcessEnd.h"

#include "platform/TimeOutScale.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace platform {

namespace {

// Enough for the saves on the way out on a slow disk; short enough that
// the app is gone when the window is.
constexpr int kQuitMs = 700;
// What the clean-up after the event loop takes when nothing holds it up.
constexpr int kCleanUpMs = 300;

} // namespace

QDeadlineTimer quitDeadline()
{
    static const QDeadlineTimer deadline(scaledTimeOut(kQuitMs));
    return deadline;
}

int quitTimeLeftMs()
{
    return int(std::max<qint64>(quitDeadline().remainingTime(), 0));
}

void endProcessSoon(int code)
{
    const auto end = quitDeadline().deadline<std::chrono::steady_clock>()
        + std::chrono::milliseconds(scaledTimeOut(kCleanUpMs));
    // Touches nothing of the app: it only waits, and ends the process as a
    // kill would if the clean-up has not ended it by then.
    std::thread([end, code] {
        std::this_thread::sleep_until(end);
        ::_exit(code);
    }).detach();
}

} // namespace platform
