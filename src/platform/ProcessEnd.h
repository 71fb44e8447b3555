#pragma once

#include <QDeadlineTimer>

namespace platform {

// The app's end once its window is closed. What is saved on the way out
// (the download rows, the settings, the files the disk writer still holds)
// shares one short time, counted from the first of those saves. Then the
// process cleans up as usual (the store's last checkpoint, ...), but ends
// a moment later whatever still runs: a sync of a downloaded chapter's
// files beside another program's heavy writing, for one, is left as a kill
// would leave it (nothing that matters waits for it: a chapter is finished
// only after its syncs, a file is replaced only once it is whole) instead
// of an invisible process living on for as long as the disk takes.

// The end of the time the saves on the way out may take; it starts with
// the first call.
QDeadlineTimer quitDeadline();
// What is left of it in milliseconds, at least 0.
int quitTimeLeftMs();

// From now on the process ends with `code` at the latest a moment after
// quitDeadline(), wherever its clean-up is by then. Called once the event
// loop has ended and the window is gone.
void endProcessSoon(int code);

} // namespace platform
