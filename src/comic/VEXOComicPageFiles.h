#pragma once

#include <functional>

// The comic page's file work that need not hold up the screen: reading and
// writing the comic-record cache and rewriting a downloaded comic's
// "comicInfo.txt" after a load. Jobs run on one background thread in the
// order they were posted, so a later write of a file always wins. Jobs must
// not touch widgets or the global state; results go back to the main thread
// by a queued call to a guarded receiver.
namespace VEXOComicPageFiles {

void post(std::function<void()> job);
// Blocks until every posted job has run (tests and benchmarks).
void waitForDone();

} // namespace VEXOComicPageFiles
