/*
 * Keeps the process-wide download engine in a function-local static; shared returns it, or null
 * until setShared is called.
 */
#include "common/VEXODownloadEngine.h"

namespace {

VEXODownloadEngine*& registered()
{
    static VEXODownloadEngine* engine = nullptr;
    return engine;
}

} // namespace

VEXODownloadEngine* VEXODownloadEngine::shared()
{
    return registered();
}

void VEXODownloadEngine::setShared(VEXODownloadEngine* engine)
{
    registered() = engine;
}
