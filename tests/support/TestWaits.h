#pragma once

// Included before every suite's own code (tests/CMakeLists.txt). A wait for
// something that takes time is given as the time it may take in a plain
// build; a build under a sanitizer runs everything several times slower
// (ThreadSanitizer five to fifteen times), so its waits are that much
// longer, and a suite that still runs out of time there points at a fault,
// not at the sanitizer. QtTest's QTRY_ macros scale by themselves; a wait
// given to anything else (QSignalSpy::wait, QTest::qWaitFor) goes through
// testsupport::waitMs.
#include <QtTest/qtestcase.h>

#ifndef INKFOX_TEST_WAIT_SCALE
#define INKFOX_TEST_WAIT_SCALE 1
#endif

namespace testsupport {

inline constexpr int kWaitScale = INKFOX_TEST_WAIT_SCALE;

// The time a wait of `ms` in a plain build may take in this build.
constexpr int waitMs(int ms) { return ms * kWaitScale; }

} // namespace testsupport

#if INKFOX_TEST_WAIT_SCALE != 1
// Qt's own definition with the timeout scaled; everything that waits
// through QTRY_VERIFY, QTRY_COMPARE and their _WITH_TIMEOUT forms comes
// here.
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_timeoutValue = testsupport::waitMs(timeout); \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
#endif
