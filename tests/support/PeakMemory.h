#pragma once

#include <QtGlobal>

// The process's resident memory, read from /proc (Linux): what a step costs
// at its peak, without a profiler. Main thread or any.
namespace testsupport::PeakMemory {

// Resident bytes now; 0 where /proc cannot be read.
qint64 residentBytes();
// Sets the peak back to what is resident now (so a later peak is the peak
// of what runs after); false where the kernel does not allow it.
bool resetPeak();
// The highest resident bytes since the last reset (or since the start).
qint64 peakBytes();

} // namespace testsupport::PeakMemory
