#pragma once

namespace testsupport {

// Whether this build runs under ThreadSanitizer.
bool threadSanitizerRuns();

// The reports ThreadSanitizer has made in this process so far, counted
// through its report hook: a suite that shows a hand-off the sanitizer
// must not take for a race compares the count before and after. Always 0
// in other builds.
int threadSanitizerReports();

} // namespace testsupport
