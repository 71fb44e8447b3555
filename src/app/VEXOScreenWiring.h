#pragma once

// Registers each screen folder's makers with the shared openers of
// common/VEXOScreenMakers.h, so that screens open one another without
// knowing each other's classes. Idempotent; the root screen calls it.
namespace VEXOScreenWiring {
void wireScreens();
}
