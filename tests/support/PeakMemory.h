#pragma once

#include <QtGlobal>

// The process's resident memory, read from /proc (Linux): what a step costs
// at its peak, without a profiler. Main thread or any.
namespace testsupport::PeakMemory {

// Under ThreadSanitizer every byte the process touches has four bytes of
// shadow beside it, resident too: a step costs about five times what it
// costs in a plain build, and a bound given for a plain build grows so.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kResidentScale = 5;
#else
inline constexpr int kResidentScale = 1;
#endif

// Resident bytes now; 0 where /proc cannot be read.
qint64 residentBytes();
// Sets the peak back to what is resident now (so a later peak is the peak
// of what runs after); false where the kernel does not allow it.
bool resetPeak();
// The highest resident bytes since the last reset (or since the start).
qint64 peakBytes();

} // namespace testsupport::PeakMemory
