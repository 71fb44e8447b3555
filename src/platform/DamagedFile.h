#pragma once

#include <QString>

namespace platform {

// Moves a file that could not be read out of the way, to
// "<path>.broken-<yyyyMMdd-hhmmss>" beside it (with "-2", "-3" ... when that
// name is taken), so that nothing overwrites what may still be recovered by
// hand. Logs one line naming both files (`what` says what the file holds).
// Returns the new path; empty when the file could not be moved (also
// logged), in which case the caller must not write over it.
QString keepDamagedFileAside(const QString& path, const QString& what);

} // namespace platform
