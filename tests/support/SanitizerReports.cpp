#include "support/SanitizerReports.h"

#include "platform/ThreadHandOff.h"

#include <atomic>

namespace {

std::atomic<int> g_reports { 0 };

} // namespace

#ifdef INKFOX_THREAD_SANITIZER
// Called by the sanitizer for every report it makes (its own is empty and
// weak, so this one takes its place).
extern "C" void __tsan_on_report(const void*)
{
    g_reports.fetch_add(1, std::memory_order_relaxed);
}
#endif

namespace testsupport {

bool threadSanitizerRuns()
{
#ifdef INKFOX_THREAD_SANITIZER
    return true;
#else
    return false;
#endif
}

int threadSanitizerReports()
{
    return g_reports.load(std::memory_order_relaxed);
}

} // namespace testsupport
