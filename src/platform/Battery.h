#pragma once

namespace platform {

// The battery charge from 0 to 1, or -1 when the system does not know it
// (no battery). Read from the kernel's power-supply folder.
double batteryLevel();

} // namespace platform
