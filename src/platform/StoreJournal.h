#pragma once

#include <QString>

namespace platform {

// How the write-ahead log beside a store file reads. SQLite replays a log
// only up to its first frame that does not check out, and drops a log whose
// header does not: committed rows after the damage are then lost without a
// word. This reads the log the way SQLite does, to tell the user and keep a
// copy before that happens.
//
// A log that ends inside a frame, every frame before it checking out, is
// not damage: SQLite writes a save's frames in order and calls the save
// done only once its last frame is written whole, so such an end is a save
// that never finished (the disk filled up under it, or the app stopped in
// mid-write). SQLite drops it, and nothing that was saved goes with it.
enum class StoreJournalState {
    None,       // no log, or an empty one
    Whole,      // every byte belongs to a frame that checks out
    Unfinished, // whole frames, then the start of one that was never finished
    Damaged,    // a bad header, or a frame that does not check out
};

StoreJournalState checkStoreJournal(const QString& walPath);

} // namespace platform
