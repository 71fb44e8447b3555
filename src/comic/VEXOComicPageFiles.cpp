#include "comic/VEXOComicPageFiles.h"

#include "platform/PoolEnd.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

namespace {

// One thread, so jobs keep their order. Ended as the application object
// goes, after its last job (made again should a job come later): Qt would
// end a pool that was the application's child inside its own destructor,
// where ThreadSanitizer cannot see the pool's thread finish before the
// pool's lists go.
std::unique_ptr<QThreadPool>& pool()
{
    static std::unique_ptr<QThreadPool> shared;
    if (!shared) {
        shared = std::make_unique<QThreadPool>();
        shared->setMaxThreadCount(1);
        qAddPostRoutine([] { platform::endPool(pool()); });
    }
    return shared;
}

} // namespace

namespace VEXOComicPageFiles {

void post(std::function<void()> job)
{
    pool()->start(std::move(job));
}

void waitForDone()
{
    pool()->waitForDone();
}

} // namespace VEXOComicPageFiles
