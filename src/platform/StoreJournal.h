#pragma once

#include <QString>

namespace platform {

// How the write-ahead log beside a store file reads. SQLite replays a log
// only up to its first frame that does not check out, and drops a log whose
// header does not: committed rows after the damage are then lost without a
// word. This reads the log the way SQLite does, to tell the user and keep a
// copy before that happens.
enum class StoreJournalState {
    None,    // no log, or an empty one
    Whole,   // every byte belongs to a frame that checks out
    Damaged, // a bad header, a frame that does not check out before the end, or a cut frame
};

StoreJournalState checkStoreJournal(const QString& walPath);

} // namespace platform
