#pragma once

class VEXODatabaseManager;

// Download rows rebuilt from the comic-book folder. When the object store is
// lost, emptied or damaged, the rows of downloaded chapters go with it while
// their files stay: unlisted, unreadable in the app and impossible to delete
// there. Each chapter folder keeps what its row held: the comic folder's
// "comicInfo.txt" names the chapter (name, position, size) and the comic
// (name, cover, author ...), the chapter's "chapterInfo.txt" lists its pages,
// and the page images and comment files say which pages are stored.
//
// A chapter folder without a row gets one again (finished when every page
// image and comment list is there, else paused where it stopped), its comic
// gets its row when it has none, and the comic's counters are set from its
// chapter rows. A chapter folder that cannot be rebuilt (no readable comic
// record naming the chapter, no readable page list) is removed: it could
// never be listed, read or deleted. Folders not named by a usable id are
// left alone: the app never makes them.
//
// Start-up runs this once, before the engine or any screen reads the rows.
class VEXODownloadRebuild {
public:
    VEXODownloadRebuild() = delete;

    struct Result {
        int rebuilt = 0; // chapters listed again
        int removed = 0; // chapter folders removed
    };
    static Result rebuildRowsFromDisk(VEXODatabaseManager& db);
};
