#pragma once

namespace platform {

// One of the app's own limits in real time (a request's time-out, a
// reachability probe's, the time a notice stays up) as this build keeps it.
// A build under a sanitizer runs the app several times slower, and so the
// stand-in site its tests talk to and the tests that act within the limit:
// there the test environment gives the factor by which the limits grow
// (INKFOX_SANITIZER_TIME_SCALE, as large as the suites' own waits grow), so
// that what a plain build does in time is not cut off by real time alone.
// Any other build ignores the variable and keeps `ms`.
int scaledTimeOut(int ms);

} // namespace platform
