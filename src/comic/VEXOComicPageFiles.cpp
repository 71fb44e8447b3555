#include "comic/VEXOComicPageFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// One thread, so jobs keep their order; it belongs to the application and
// ends with it, after its last job.
QThreadPool* pool()
{
    static QPointer<QThreadPool> shared;
    if (!shared) {
        shared = new QThreadPool(QCoreApplication::instance());
        shared->setMaxThreadCount(1);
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
